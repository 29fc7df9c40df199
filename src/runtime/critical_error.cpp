#include "runtime/critical_error.h"

#include "platform/dos/dos.h"
#include "runtime/error_tables.h"

#include <cstdio>
#include <cstring>

namespace {

// What the handler saw, kept until last_error_text reads it.
struct CriticalRecord {
    uint16_t status_word; // low byte the drive (0 = A:), high byte DOS's status bits
    uint16_t code;        // 0-12
    bool recorded;
    int library_error; // the run-time library's own error number; 0 for none
};

CriticalRecord critical;
char sentence[96]; // the last sentence handed out

constexpr uint16_t kFailedCritical = 83;
constexpr uint16_t kNotDiskError = 0x8000; // bit 7 of the status word's high byte
constexpr uint16_t kNoRowFlags = 0x0110;   // a code beyond the table reads as a row without text

const char* dos_row_text(uint16_t code, uint16_t& flags) {
    if (code >= kDosErrorRows) {
        flags = kNoRowFlags;
    } else {
        const ErrorRow& row = kDosErrors[code];
        flags = row.flags;
        if (!(row.flags & kErrorNoText)) return row.text;
    }
    std::snprintf(sentence, sizeof sentence, "Unknown DOS error %d", code);
    return sentence;
}

} // namespace

uint8_t critical_error_handler(uint16_t status_word, uint16_t error_code, const void* device_header) {
    (void)device_header;
    critical.status_word = status_word;
    critical.code = error_code & 0xFF;
    critical.recorded = true;
    dos_set_last_error(kFailedCritical);
    return 3; // fail: the DOS call returns 83 instead of asking the user
}

void set_library_error(int number) {
    critical.library_error = number;
}

const char* last_error_text(uint16_t* flags) {
    uint16_t row_flags = 0;
    const char* text = nullptr;
    uint16_t dos_code = dos_last_error();

    if (critical.recorded) {
        if (dos_code == kFailedCritical) {
            // Codes beyond the table are not DOS's; say so rather than read past it.
            const ErrorRow* row =
                critical.code < kCriticalErrorRows ? &kCriticalErrors[critical.code] : nullptr;
            const char* what = row ? row->text : "Unknown critical error";
            row_flags = row ? row->flags : 0;
            if (critical.status_word & kNotDiskError)
                std::snprintf(sentence, sizeof sentence, "Device Error: %s", what);
            else
                std::snprintf(sentence, sizeof sentence, "Disk Error on Drive %c: %s",
                              static_cast<char>((critical.status_word & 0xFF) + 65), what);
            text = sentence;
        } else if (dos_code <= 88) {
            text = dos_row_text(dos_code, row_flags);
        }
        critical.recorded = false;
        dos_set_last_error(0);
    } else if (dos_code != 0) {
        text = dos_row_text(dos_code, row_flags);
        dos_set_last_error(0);
    } else if (critical.library_error != 0) {
        // Left standing: the library keeps its number until it sets another.
        std::snprintf(sentence, sizeof sentence, "%s", std::strerror(critical.library_error));
        text = sentence;
        row_flags = 0x10;
    }

    if (flags) *flags = row_flags;
    return text;
}
