// Parsing a settings file's text: first put in an ASCII form of the same meaning, then parsed with the
// library's checks turned into refusals.
#include "platform/machine/toml_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

// The code point of a UTF-8 sequence at text[at] (advancing at), or -1 when the bytes are not UTF-8.
int32_t next_code_point(const std::string& text, size_t& at) {
    const auto byte = [&](size_t i) { return i < text.size() ? static_cast<uint8_t>(text[i]) : uint8_t{0}; };
    const uint8_t lead = byte(at);
    int length = 0;
    int32_t c = 0;
    uint8_t low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        const uint8_t b = byte(at + static_cast<size_t>(i));
        if (i == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return -1;
        c = (c << 6) | (b & 0x3F);
    }
    at += static_cast<size_t>(length);
    return c;
}

void escaped(int32_t c, std::string& out) {
    char code[12];
    if (c <= 0xFFFF)
        std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned>(c));
    else
        std::snprintf(code, sizeof code, "\\U%08X", static_cast<unsigned>(c));
    out += code;
}

enum class Place { Bare, Comment, Basic, Literal, LongBasic, LongLiteral };

// TOML allows other characters than ASCII only in strings and comments. Inside strings each becomes its
// escape, and a literal string becomes the basic string of the same text; in comments each stands as
// "?". Lines stay where they were. False with the line of a character outside ASCII anywhere else, or of
// bytes that are not UTF-8 (problem says which).
bool toml_ascii_form(const std::string& text, std::string& out, uint32_t& line, const char*& problem) {
    out.clear();
    out.reserve(text.size());
    line = 1;
    Place place = Place::Bare;
    size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0; // a byte-order mark
    const auto quotes = [&](char q) {
        size_t n = 0;
        while (at + n < text.size() && text[at + n] == q) ++n;
        return n;
    };
    while (at < text.size()) {
        const char ch = text[at];
        if (static_cast<uint8_t>(ch) >= 0x80) {
            if (place == Place::Bare) {
                problem = "a character outside ASCII, which TOML allows only in strings and comments";
                return false;
            }
            const int32_t c = next_code_point(text, at);
            if (c < 0) {
                problem = "bytes that are not UTF-8 text";
                return false;
            }
            if (place == Place::Comment)
                out += '?';
            else
                escaped(c, out);
            continue;
        }
        if (ch == '\n') ++line;
        switch (place) {
        case Place::Bare:
            if (ch == '#') place = Place::Comment;
            if (ch == '"' || ch == '\'') {
                const bool is_long = quotes(ch) >= 3;
                place = ch == '"' ? (is_long ? Place::LongBasic : Place::Basic)
                                  : (is_long ? Place::LongLiteral : Place::Literal);
                out += is_long ? "\"\"\"" : "\"";
                at += is_long ? 3 : 1;
                continue;
            }
            break;
        case Place::Comment:
            if (ch == '\n') place = Place::Bare;
            break;
        case Place::Basic:
        case Place::LongBasic:
            if (ch == '\\') {
                // An escape keeps its next character, unless that is no ASCII: then no escape is valid.
                out += ch;
                ++at;
                if (at < text.size()) {
                    const char next = text[at];
                    if (static_cast<uint8_t>(next) >= 0x80) {
                        out += '?';
                        if (next_code_point(text, at) < 0) ++at;
                        continue;
                    }
                    if (next == '\n') ++line;
                    out += next;
                    ++at;
                }
                continue;
            }
            if (ch == '"' && place == Place::Basic) place = Place::Bare;
            if (ch == '"' && place == Place::LongBasic) {
                const size_t n = quotes('"');
                if (n >= 3) place = Place::Bare;
                out.append(n, '"');
                at += n;
                continue;
            }
            break;
        case Place::Literal:
        case Place::LongLiteral:
            if (ch == '\'') {
                const size_t n = place == Place::Literal ? 1 : quotes('\'');
                if (place == Place::Literal || n >= 3) {
                    // Up to two quotes before the closing ones are the text's own.
                    const size_t own = place == Place::Literal ? 0 : std::min<size_t>(n - 3, 2);
                    out.append(own, '\'');
                    out += place == Place::Literal ? "\"" : "\"\"\"";
                    out.append(place == Place::Literal ? 0 : n - 3 - own, '\'');
                    place = Place::Bare;
                    at += n;
                    continue;
                }
                out.append(n, '\'');
                at += n;
                continue;
            }
            if (ch == '\\' || ch == '"') out += '\\';
            break;
        }
        out += ch;
        ++at;
    }
    return true;
}

} // namespace

bool toml_read(const std::string& text, const std::string& name, const char* what, toml::table& out,
               std::string& error) {
    std::string ascii;
    uint32_t line = 0;
    const char* problem = "";
    if (!toml_ascii_form(text, ascii, line, problem)) {
        error = std::string(what) + " " + name + ":" + std::to_string(line) + ": " + problem;
        return false;
    }
    toml_check_failed() = false;
    try {
        out = toml::parse(std::string_view(ascii), std::string_view(name));
    } catch (const toml::parse_error& e) {
        error = std::string(what) + " " + name + ":" + std::to_string(e.source().begin.line) + ": " +
                std::string(e.description());
        return false;
    }
    if (!toml_check_failed()) return true;
    error = std::string(what) + " " + name + ": not a TOML text that can be read";
    return false;
}
