// The two tables behind the DOS error sentences: one row per DOS error code 0-89 and one per critical
// error code 0-12.
#pragma once

#include <cstdint>

struct ErrorRow {
    const char* text;
    uint16_t flags;
    uint16_t serial;      // code + 1
    uint16_t dos_version; // major * 256 + minor of the DOS that brought the code; not consulted
};

// Bits of ErrorRow::flags; the others are carried along unread.
constexpr uint16_t kErrorRetry = 0x0001;  // repeating the operation may succeed
constexpr uint16_t kErrorNoText = 0x0100; // the row has no sentence

constexpr int kDosErrorRows = 90;
constexpr int kCriticalErrorRows = 13;
extern const ErrorRow kDosErrors[kDosErrorRows];
extern const ErrorRow kCriticalErrors[kCriticalErrorRows];
