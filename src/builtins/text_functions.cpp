/*
 * Computes text and number results for scripts. Each handler has get_args read its arguments,
 * works on its own copy of the text, often in place, and leaves the answer in self. Since those
 * copies belong to the handler, each path ends by releasing them, through give_text when the
 * result is a text. Counts and positions are signed words, and most out-of-range values are pulled
 * back to the text's bounds instead of being refused.
 */
#include "builtins/text_functions.h"

#include "runtime/alloc.h"
#include "script/arguments.h"
#include "script/reader.h"
#include "ui/reports.h"

#include <cstring>

namespace {

// Word arguments arrive as 0-65,535 and count as signed: 65,535 is -1.
int32_t signed_word(uint16_t w) {
    return static_cast<int16_t>(w);
}

int32_t clamp(int32_t v, int32_t low, int32_t high) {
    return v < low ? low : v > high ? high : v;
}

int32_t length(const char* s) {
    return static_cast<int32_t>(std::strlen(s));
}

// The record takes a copy of the result; the argument copy it was cut from is released.
void give_text(Variable& self, char*& arg, const char* result) {
    set_var_text(self, result);
    EMemFree(&arg);
}

// The caller owns the returned text and must release it, with EMemFree or through give_text.
char* text_argument(Project& project, DosHandle handle) {
    char* s = nullptr;
    get_args(project, handle, {arg_text(s)});
    return s;
}

// A text and one word argument (a count or a position), the word clamped into 0..length.
char* text_and_place(Project& project, DosHandle handle, int32_t& place) {
    char* s = nullptr;
    uint16_t w = 0;
    get_args(project, handle, {arg_text(s), arg_word(w)});
    // For ABC, 65,535 becomes -1 and then 0, while 9 becomes 3. A place equal to the length is
    // allowed and indexes the terminator.
    place = clamp(signed_word(w), 0, length(s));
    return s;
}

void change_case(Project& project, DosHandle handle, Variable& self, int (*change)(int)) {
    char* s = text_argument(project, handle);
    // The cast keeps bytes from 80h up positive when they are passed to change.
    for (char* p = s; *p; ++p) *p = static_cast<char>(change(static_cast<unsigned char>(*p)));
    give_text(self, s, s);
}

} // namespace

void b_strlen(Project& project, DosHandle handle, Variable& self) {
    char* s = text_argument(project, handle);
    self.int_value = length(s);
    EMemFree(&s);
}

void b_strupr(Project& project, DosHandle handle, Variable& self) {
    change_case(project, handle, self, [](int c) { return to_upper(c); });
}

void b_strlwr(Project& project, DosHandle handle, Variable& self) {
    change_case(project, handle, self, [](int c) { return to_lower(c); });
}

void b_strhead(Project& project, DosHandle handle, Variable& self) {
    int32_t count = 0;
    char* s = text_and_place(project, handle, count);
    // Place is at most the length, so this write stays within the text; at the length it merely
    // rewrites the terminator.
    s[count] = 0;
    give_text(self, s, s);
}

void b_strtail(Project& project, DosHandle handle, Variable& self) {
    int32_t count = 0;
    char* s = text_and_place(project, handle, count);
    // For ABCDE and 2 the result starts at 5 - 2 = 3, which gives DE.
    give_text(self, s, s + length(s) - count);
}

void b_strmid(Project& project, DosHandle handle, Variable& self) {
    char* s = nullptr;
    uint16_t w_start = 0, w_count = 0;
    get_args(project, handle, {arg_text(s), arg_word(w_start), arg_word(w_count)});
    int32_t len = length(s), start = signed_word(w_start), count = signed_word(w_count);
    if (start < 0) script_error("In @StrMid() 2nd parm must >= 0");
    if (start > len) start = len;
    // A negative count, or one reaching past the end, cuts nothing and yields the whole rest.
    // ABCDEF with 2 and 3 ends at index 5 and gives CDE; with 2 and -1 it gives CDEF.
    if (count >= 0 && start + count <= len) s[start + count] = 0;
    give_text(self, s, s + start);
}

void b_strdel(Project& project, DosHandle handle, Variable& self) {
    char* s = nullptr;
    uint16_t w_start = 0, w_count = 0;
    get_args(project, handle, {arg_text(s), arg_word(w_start), arg_word(w_count)});
    int32_t len = length(s);
    int32_t start = clamp(signed_word(w_start), 0, len), count = signed_word(w_count);
    // ABCDEF with start 4 and count -3 becomes start 1 and count 3, which removes BCD and leaves
    // AEF.
    if (count < 0) { // backwards from start, no further than the text's beginning
        int32_t from = start + count < 0 ? 0 : start + count;
        count = start - from;
        start = from;
    }
    if (start + count > len) count = len - start;
    // Source and destination can overlap, hence memmove; the extra byte carries the terminator
    // along.
    std::memmove(s + start, s + start + count, static_cast<size_t>(len - start - count + 1));
    give_text(self, s, s);
}

void b_strindex(Project& project, DosHandle handle, Variable& self) {
    int32_t position = 0;
    char* s = text_and_place(project, handle, position);
    // The answer goes into char_value, not int_value. A position at or past the end gives 0, a
    // negative one the first character.
    self.char_value = static_cast<uint8_t>(s[position]);
    EMemFree(&s);
}

void b_strfind(Project& project, DosHandle handle, Variable& self) {
    char *text = nullptr, *part = nullptr;
    get_args(project, handle, {arg_text(text), arg_text(part)});
    // An empty part is found at position 0.
    const char* hit = std::strstr(text, part);
    self.int_value = hit ? static_cast<int32_t>(hit - text) : -1;
    EMemFree(&text);
    EMemFree(&part);
}

void b_strrfind(Project& project, DosHandle handle, Variable& self) {
    char *text = nullptr, *part = nullptr;
    get_args(project, handle, {arg_text(text), arg_text(part)});
    // From the end backwards: an empty part is found at the very end.
    int32_t size = length(part), at = length(text) - size;
    while (at >= 0 && std::memcmp(text + at, part, static_cast<size_t>(size)) != 0) --at;
    // A part longer than the text makes the starting position negative, so the search is skipped
    // and -1 results. For ABCABC and BC it starts at 6 - 2 = 4 and matches there.
    self.int_value = at < 0 ? -1 : at;
    EMemFree(&text);
    EMemFree(&part);
}

// Tokens are counted from 0 and a run of separators counts as one, so no token is empty: in A, two
// blanks, B, index 1 gives B. An index past the last token gives an empty text, a negative one the
// first token.
void b_strtoken(Project& project, DosHandle handle, Variable& self) {
    char *s = nullptr, *separators = nullptr;
    uint16_t w_index = 0;
    get_args(project, handle, {arg_text(s), arg_word(w_index), arg_optional(), arg_text(separators)});
    const char* seps = separators ? separators : " \t";
    // strchr also finds the terminator, so callers must test for the end of the text first, or the
    // scan would run past it.
    auto is_sep = [&](char c) { return std::strchr(seps, c) != nullptr; };
    int32_t index = signed_word(w_index) < 0 ? 0 : signed_word(w_index);
    const char* token = "";
    char* p = s;
    for (int32_t n = 0;; ++n) {
        while (*p && is_sep(*p)) ++p;
        if (!*p) break;
        char* start = p;
        while (*p && !is_sep(*p)) ++p;
        if (n == index) {
            *p = 0;
            token = start;
            break;
        }
    }
    // Token may point into s, so it is copied before s is released.
    set_var_text(self, token);
    EMemFree(&s);
    if (separators) EMemFree(&separators);
}

// Takes the first run of digits wherever it stands; a minus counts just when a digit follows it
// directly. ABC-12X gives -12, A-B7 gives 7. A text without digits gives -1, which a script cannot
// tell from a real -1.
void b_strtoint(Project& project, DosHandle handle, Variable& self) {
    char* s = text_argument(project, handle);
    const char* p = s;
    while (*p && !is_digit(*p) && !(*p == '-' && is_digit(p[1]))) ++p;
    if (!*p) {
        self.int_value = -1;
    } else {
        bool negative = *p == '-';
        if (negative) ++p;
        uint32_t value = 0; // digits beyond 32 bits wrap
        for (; is_digit(*p); ++p) value = value * 10 + static_cast<uint32_t>(*p - '0');
        // Negating in unsigned arithmetic keeps wrapped values well defined.
        self.int_value = static_cast<int32_t>(negative ? 0u - value : value);
    }
    EMemFree(&s);
}

void b_min(Project& project, DosHandle handle, Variable& self) {
    int32_t a = 0, b = 0;
    get_args(project, handle, {arg_long(a), arg_long(b)});
    self.int_value = b <= a ? b : a;
}

void b_max(Project& project, DosHandle handle, Variable& self) {
    int32_t a = 0, b = 0;
    get_args(project, handle, {arg_long(a), arg_long(b)});
    self.int_value = b >= a ? b : a;
}

void b_eval(Project& project, DosHandle handle, Variable& self) {
    // The argument is read straight into the result.
    get_args(project, handle, {arg_long(self.int_value)});
}

void b_scriptline(Project&, DosHandle, Variable& self) {
    self.int_value = static_cast<int32_t>(script_reader.line);
}
