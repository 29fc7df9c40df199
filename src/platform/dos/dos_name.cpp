// One path component as DOS reads it: 8.3 parsing, host names DOS can see, the directory form and
// wildcard matching.
#include "platform/dos/dos_name.h"

#include <array>
#include <cctype>
#include <cstring>

namespace {

unsigned char upper(char c) {
    return static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
}

// dos_name_char for every byte, worked out once: names are checked on every DOS call.
const std::array<bool, 256>& name_chars() {
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> t{};
        for (size_t b = 0; b < t.size(); ++b) t[b] = dos_name_char(static_cast<unsigned char>(b));
        return t;
    }();
    return table;
}

// Writes the upper-case form of part's first `most` characters at out, checking every character.
bool upper_part(std::string_view part, bool wildcards, size_t most, char*& out) {
    const std::array<bool, 256>& name_char = name_chars(); // once a part, not once a character
    for (size_t i = 0; i < part.size(); ++i) {
        unsigned char u = upper(part[i]);
        if (!(wildcards && (u == '*' || u == '?')) && !name_char[u]) return false;
        if (i < most) *out++ = static_cast<char>(u);
    }
    return true;
}

} // namespace

bool dos_parse_name(std::string_view component, bool wildcards, std::string& name) {
    size_t dot = component.find('.');
    std::string_view base = component.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : component.substr(dot + 1);
    if (base.empty() || ext.find('.') != std::string_view::npos) return false;
    char text[12]; // "NAME1234.EXT"
    char* end = text;
    if (!upper_part(base, wildcards, 8, end)) return false;
    if (!ext.empty()) {
        *end++ = '.';
        if (!upper_part(ext, wildcards, 3, end)) return false;
    }
    name.assign(text, end);
    return true;
}

bool dos_name_from_host(std::string_view host, std::string& name) {
    size_t dot = host.find('.');
    std::string_view base = host.substr(0, dot);
    if (dot != std::string_view::npos && dot + 1 == host.size()) return false; // "NAME." is not 8.3
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : host.substr(dot + 1);
    if (base.size() > 8 || ext.size() > 3) return false;
    return dos_parse_name(host, false, name);
}

std::string dos_fcb_form(std::string_view name) {
    std::string out(11, ' ');
    if (name == "." || name == "..") { // the dots stand in the name part of a directory entry
        out.replace(0, name.size(), name);
        return out;
    }
    size_t dot = name.find('.');
    std::string_view parts[2] = {name.substr(0, dot),
                                 dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1)};
    size_t starts[2] = {0, 8}, sizes[2] = {8, 3};
    for (int p = 0; p < 2; ++p) {
        for (size_t i = 0; i < parts[p].size() && i < sizes[p]; ++i) {
            if (parts[p][i] == '*') {
                for (size_t j = i; j < sizes[p]; ++j) out[starts[p] + j] = '?';
                break;
            }
            out[starts[p] + i] = parts[p][i];
        }
    }
    return out;
}

bool dos_name_matches(std::string_view pattern, std::string_view name) {
    std::string p = dos_fcb_form(pattern), n = dos_fcb_form(name);
    for (size_t i = 0; i < 11; ++i)
        if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
}

bool dos_has_wildcards(std::string_view name) {
    return name.find_first_of("*?") != std::string_view::npos;
}

bool dos_is_device_name(std::string_view name) {
    static const std::string_view devices[] = {"CON",  "NUL",  "AUX",  "PRN",  "COM1", "COM2",
                                               "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
    // Asked on every DOS call that names a file: the name is folded once, into a small buffer, and no
    // device is longer than six characters.
    const std::string_view base = name.substr(0, name.find('.'));
    if (base.size() < 3 || base.size() > 6) return false;
    char folded[6];
    for (size_t i = 0; i < base.size(); ++i) folded[i] = static_cast<char>(upper(base[i]));
    const std::string_view text(folded, base.size());
    for (std::string_view d : devices)
        if (text == d) return true;
    return false;
}
