// The layout of a combined file: the installer's image (with its length and the combined name written
// into its slots), the header line "@ScriptSize NNNNN" with LF CR, the script, and the library. The
// script's size N counts the header line, so the library begins N bytes after its "@".
#pragma once

#include "runtime/image_slots.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace combined {

constexpr size_t kHeaderLine = 19;
constexpr uint32_t kMaxScriptSize = 99999; // five digits
// As many digits as the slot holds besides its NUL (seven in an 8-byte slot).
constexpr uint64_t kMaxImageLength = [] {
    uint64_t v = 1;
    for (int i = 0; i + 1 < kImageLengthSlotSize; ++i) v *= 10;
    return v - 1;
}();

constexpr char kNameTexts[3][64] = {"%s\\12345678.EXE", "Unable to find the executable file %c:12345678.EXE",
                                    "original name of 12345678.EXE"};

inline std::vector<size_t> find_all(const uint8_t* data, size_t size, const char* text, size_t length) {
    std::vector<size_t> found;
    for (size_t i = 0; length > 0 && i + length <= size;) {
        const void* hit = std::memchr(data + i, text[0], size - length + 1 - i);
        if (!hit) break;
        const size_t at = static_cast<size_t>(static_cast<const uint8_t*>(hit) - data);
        if (std::memcmp(data + at, text, length) == 0) found.push_back(at);
        i = at + 1;
    }
    return found;
}
inline std::vector<size_t> find_all(const std::vector<uint8_t>& data, const char* text, size_t length) {
    return find_all(data.data(), data.size(), text, length);
}

// The offset of the length slot's digits: after the marker and its NUL, a decimal text with NUL padding.
// Any other place where the marker appears (the constant itself) does not qualify. -1 when none or more
// than one qualify.
inline long find_length_slot(const std::vector<uint8_t>& image) {
    long found = -1;
    for (size_t at : find_all(image, kImageLengthMarker, sizeof kImageLengthMarker)) {
        const size_t digits = at + sizeof kImageLengthMarker;
        if (digits + kImageLengthSlotSize > image.size()) continue;
        size_t n = 0;
        while (n < kImageLengthSlotSize && image[digits + n] >= '0' && image[digits + n] <= '9') ++n;
        bool padded = n > 0 && n < kImageLengthSlotSize;
        for (size_t k = n; padded && k < kImageLengthSlotSize; ++k) padded = image[digits + k] == 0;
        if (!padded) continue;
        if (found >= 0) return -1;
        found = static_cast<long>(digits);
    }
    return found;
}

inline uint32_t slot_value(const uint8_t* image, size_t digits) {
    uint32_t v = 0;
    for (size_t k = 0; k < kImageLengthSlotSize && image[digits + k] >= '0' && image[digits + k] <= '9'; ++k)
        v = v * 10 + static_cast<uint32_t>(image[digits + k] - '0');
    return v;
}
inline uint32_t slot_value(const std::vector<uint8_t>& image, size_t digits) {
    return slot_value(image.data(), digits);
}

// The header line for a script of script_bytes bytes (N = script_bytes + 19).
inline std::string header_line(uint32_t total) {
    char line[32];
    std::snprintf(line, sizeof line, "@ScriptSize %05u\n\r", total);
    return line;
}

// Where the library of a combined file begins: the image length from the slot, then the header line's
// size. The first slot whose length leads to a valid header line counts: the image comes first, and a
// member of the library may well hold another copy of the marker. 0 when data is not a combined file.
inline size_t library_offset(const uint8_t* data, size_t size) {
    for (size_t at : find_all(data, size, kImageLengthMarker, sizeof kImageLengthMarker)) {
        const size_t digits = at + sizeof kImageLengthMarker;
        if (digits + kImageLengthSlotSize > size || data[digits] < '0' || data[digits] > '9') continue;
        const uint32_t image = slot_value(data, digits);
        if (image <= digits || image + kHeaderLine > size) continue;
        const char* line = reinterpret_cast<const char*>(data + image);
        if (std::memcmp(line, "@ScriptSize ", 12) != 0 || line[17] != '\n' || line[18] != '\r') continue;
        uint32_t n = 0;
        bool digits_ok = true;
        for (int i = 12; i < 17; ++i) {
            digits_ok = digits_ok && line[i] >= '0' && line[i] <= '9';
            n = n * 10 + static_cast<uint32_t>(line[i] - '0');
        }
        if (!digits_ok || n < kHeaderLine || image + static_cast<size_t>(n) > size) continue;
        return image + n;
    }
    return 0;
}

} // namespace combined
