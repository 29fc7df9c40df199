/*
 * Parses the flat JSON lines of the run record into a field map, and turns the record's UTF-8
 * names back into DOS bytes. The parsing helpers share one position, which each moves past what it
 * has consumed, so read_record_line can call them in turn and stop at the first thing out of
 * place. Nested objects and arrays are not handled.
 */
#include "driver/record_reader.h"

#include "platform/front/cp437.h"

#include <cstdint>
#include <cstdlib>

namespace {

void skip_blanks(const std::string& s, size_t& at) {
    while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\r')) ++at;
}

void put_utf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Four characters must be there and strtoul must reach the end of them: "12G4" stops at the G and
// is refused.
bool hex4(const std::string& s, size_t at, uint32_t& value) {
    if (at + 4 > s.size()) return false;
    char* end = nullptr;
    const std::string digits = s.substr(at, 4);
    value = uint32_t(std::strtoul(digits.c_str(), &end, 16));
    return end && *end == 0;
}

// Expects the opening quote at the position and leaves it just after the closing one. The text is
// appended to out, which may hold a partial value on failure.
bool read_string(const std::string& s, size_t& at, std::string& out) {
    if (at >= s.size() || s[at] != '"') return false;
    for (++at; at < s.size(); ++at) {
        const char c = s[at];
        if (c == '"') {
            ++at;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++at >= s.size()) return false;
        switch (s[at]) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
            uint32_t code = 0;
            if (!hex4(s, at + 1, code)) return false;
            // Stops on the last hex digit; the loop's own step moves past it.
            at += 4;
            if (code >= 0xDC80 && code <= 0xDCFF) {
                out += char(code & 0xFF); // a host byte that was no part of UTF-8
            } else if (code >= 0xD800 && code <= 0xDBFF && s.compare(at + 1, 2, "\\u") == 0) {
                uint32_t low = 0;
                if (!hex4(s, at + 3, low)) return false;
                at += 6;
                // Joins a surrogate pair into one character: D83D and DE00 give 10000h + F400h +
                // 200h = 1F600h.
                put_utf8(out, 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
            } else {
                put_utf8(out, code);
            }
            break;
        }
        default: return false;
        }
    }
    return false;
}

} // namespace

bool read_record_line(const std::string& line, std::map<std::string, std::string>& fields) {
    size_t at = 0;
    skip_blanks(line, at);
    // At least one field must follow, so "{}" is refused.
    if (at >= line.size() || line[at++] != '{') return false;
    for (;;) {
        skip_blanks(line, at);
        std::string key, value;
        if (!read_string(line, at, key)) return false;
        skip_blanks(line, at);
        if (at >= line.size() || line[at++] != ':') return false;
        skip_blanks(line, at);
        if (at < line.size() && line[at] == '"') {
            if (!read_string(line, at, value)) return false;
        } else {
            while (at < line.size() && line[at] != ',' && line[at] != '}' && line[at] != ' ')
                value += line[at++];
            if (value.empty()) return false;
        }
        // A repeated key keeps its last value.
        fields[key] = value;
        skip_blanks(line, at);
        if (at >= line.size()) return false;
        if (line[at] == '}') return true;
        if (line[at++] != ',') return false;
    }
}

// On failure, dos holds the characters converted before the one that stopped it.
bool record_dos_text(const std::string& utf8, std::string& dos) {
    dos.clear();
    for (size_t at = 0; at < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[at]);
        if (c < 0x80) {
            dos += char(c);
            ++at;
            continue;
        }
        const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        if (at + length > utf8.size()) return false;
        // Keeps the payload bits of the lead byte: the mask is 1Fh, 0Fh or 07h for two, three or
        // four bytes. For C3h A9h that leaves 3, and the next byte makes it E9h, which the table
        // search finds at byte 82h.
        uint32_t code = c & (0x3F >> (length - 1));
        for (size_t i = 1; i < length; ++i)
            code = code << 6 | (static_cast<unsigned char>(utf8[at + i]) & 0x3F);
        int byte = -1;
        for (int b = 0x80; b < 256 && byte < 0; ++b)
            if (kCp437[size_t(b)] == code) byte = b;
        if (byte < 0) return false;
        dos += char(byte);
        at += length;
    }
    return true;
}
