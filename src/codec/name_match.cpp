/*
 * Turns each pattern field into a fixed-width mask and compares the candidate with it character by
 * character; base name and extension must both match. The width bounds the comparison, since a
 * full mask has no zero at its end.
 */
#include "codec/name_match.h"

#include <cctype>
#include <cstring>

namespace {

inline char upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// The pattern's field, filled with "?" beyond what the pattern gives; the pattern's end is copied as a
// zero so that a short pattern ends the field there.
void fill_field(const char* pattern, int width, char* field) {
    std::memset(field, '?', static_cast<size_t>(width));
    // Whatever follows a * in the field is ignored: A*B gives the same mask as A*.
    for (int i = 0; i < width && pattern[i] != '*'; ++i) {
        field[i] = upper(pattern[i]);
        if (pattern[i] == '\0') break;
    }
}

bool match_field(const char* field, const char* candidate, int width) {
    for (int i = 0; i < width; ++i) {
        if (candidate[i] == '\0') {
            if (field[i] == '\0') return true;
            for (int k = i; k < width; ++k)
                if (field[k] != '?') return false;
            return true;
        }
        if (field[i] != '?' && field[i] != upper(candidate[i])) return false;
    }
    return true;
}

} // namespace

bool match_83(const char* pattern_base, const char* pattern_ext, const char* base, const char* ext) {
    char base_field[10], ext_field[6];
    fill_field(pattern_base, 8, base_field);
    fill_field(pattern_ext, 3, ext_field);
    return match_field(base_field, base, 8) && match_field(ext_field, ext, 3);
}

void split_83(const char* name, char base[9], char ext[4]) {
    int i = 0, b = 0, e = 0;
    // Runs on past eight characters to find the period: LONGFILENAME.TEXT gives LONGFILE and TEX.
    for (; name[i] && name[i] != '.'; ++i)
        if (b < 8) base[b++] = name[i];
    base[b] = '\0';
    if (name[i] == '.')
        for (++i; name[i]; ++i)
            if (e < 3) ext[e++] = name[i];
    ext[e] = '\0';
}
