/*
 * Turns script characters into text the caller owns: quoted strings with escapes and references,
 * and bare file names. Each reader builds its result in a shared buffer and returns a copy.
 * Looking up a reference can run a built-in whose arguments use the same buffers, so the text so
 * far is pushed on the argument save area first and popped afterwards. Pushes and pops must pair
 * up in last-in, first-out order. With evaluate off, the characters are consumed but no variable
 * is looked up.
 */
#include "script/strings.h"

#include "files/drive_table.h"
#include "files/file_ops.h"
#include "runtime/alloc.h"
#include "runtime/check_mode.h"
#include "script/arguments.h"
#include "script/lexer.h"
#include "script/reader.h"
#include "script/variables.h"
#include "ui/reports.h"

#include <cstdio>
#include <cstring>

ArgSaveArea arg_save_area;
StringBuffers string_buffers;

namespace {

// These are references to the members, so an allocation made through them is recorded in
// string_buffers, and clearing that record makes the next read allocate again.
char*& string_buffer = string_buffers.string;
char*& name_buffer = string_buffers.name;

// The save area's top may rise this far while a string or a file name is being read.
constexpr uint16_t kStringSaveLimit = 1500;
// Equal to the whole save area, whereas strings stop at 1500; a file name read inside nested
// strings thus still has 500 bytes to use.
constexpr uint16_t kNameSaveLimit = 2000;

// Letters are listed in lower case because legal_fname_char folds its argument. The @ has to be
// here: get_fname tests a character for legality before it looks for a reference.
constexpr char kLegalNameChars[] = ".:\\/0123456789abcdefghijklmnopqrstuvwxyz$&#@!%'`()-{}_*?~^";

// The caller has already checked for a hex digit; f gives 'F' - 'A' + 10 = 15.
int hex_value(int c) {
    return is_digit(c) ? c - '0' : to_upper(c) - 'A' + 10;
}

// The string being built in string_buffer.
struct StringBuild {
    uint32_t start_line;
    uint16_t length = 0;
    bool after_dir = false; // the last thing stored was a directory reference

    void store(int c) {
        string_buffer[length++] = char(c);
        // Stopping as soon as the length reaches 1500 means a finished string has at most 1499
        // characters, which leaves a byte for the terminator.
        if (length >= kStringMax)
            script_error("String starting on line %lu exceeds maximum length of %d bytes",
                         static_cast<unsigned long>(start_line), kStringMax);
    }
    void store_text(const char* text, size_t count) {
        for (size_t i = 0; i < count; ++i) store(static_cast<unsigned char>(text[i]));
    }
    bool ends_in_backslash() const { return length > 0 && string_buffer[length - 1] == '\\'; }
};

// "@!" inside a string or a name separates and stands for nothing.
bool take_separator(DosHandle handle) {
    // The caller has already read the @. On false the character after it is put back here, and the
    // caller then puts back the @, so the two are read again in their old order.
    int d = readch(handle, 0);
    if (d == '!') return true;
    unreadch(d);
    return false;
}

// The current directory of a drive, read by changing to it and back.
void insert_current_dir(Project& project, DosHandle handle, StringBuild& s, int evaluate) {
    int32_t drive = 0;
    uint16_t place = arg_save_push(string_buffer, s.length, kStringSaveLimit);
    // The arguments are read even with evaluate off, to move past them in the script.
    int given = get_args(project, handle, {arg_optional(), arg_long(drive)});
    arg_save_pop(place, string_buffer, s.length);
    if (!evaluate) return;
    // Remembered because selecting another drive changes the state of the whole process; it is
    // selected again once the directory is known.
    uint8_t old_drive = dos_get_drive();
    if (given > 0) {
        if (!is_letter(drive)) script_error("Drive specified in @GetCwd() is not a valid drive");
        char letter = char(to_upper(drive));
        if (!drive_is_present(letter)) script_error("Drive specified in @GetCwd() is not available");
        dos_select_drive(uint8_t(letter - 'A'));
    }
    char dir[kFileNameMax] = {};
    char* out = dir;
    EGetCWD(&out, dir, sizeof dir, "get_str");
    dos_select_drive(old_drive);
    // Without its drive; a backslash already at the end of the text is shared with it.
    const char* path = dir[0] && dir[1] == ':' ? dir + 2 : dir;
    if (s.length > 1 && s.ends_in_backslash() && path[0] == '\\') ++path;
    s.store_text(path, std::strlen(path));
}

void insert_variable(const Variable& var, StringBuild& s) {
    switch (var.type) {
    case kVarInteger: {
        char number[16];
        int n = std::snprintf(number, sizeof number, "%ld", long(var.int_value));
        s.store_text(number, size_t(n));
        break;
    }
    case kVarQString:
        if (var.text) s.store_text(var.text, std::strlen(var.text));
        break;
    case kVarDir: {
        // Written over a backslash that ends the text, and without its own closing backslash, so
        // that "C:\@SUBDIR\\X.EXE" gives one backslash at each joint.
        if (s.ends_in_backslash()) --s.length;
        size_t n = var.text ? std::strlen(var.text) : 0;
        // Drops the closing backslash but keeps a value of one character. For the value "\" the
        // text then still ends in a backslash, and after_dir makes get_str swallow an escaped one
        // that follows, so \\X.EXE adds just X.EXE.
        if (n > 1) --n;
        s.store_text(var.text ? var.text : "", n);
        s.after_dir = true;
        return;
    }
    case kVarDrive:
        if (var.char_value) s.store(var.char_value);
        break;
    default:
        s.store(0); // no text for this type: the string's text ends here
        break;
    }
    s.after_dir = false;
}

// Expects the @ to be unread, since the lexer needs it to recognise the reference. Keywords other
// than @GetCwd go into the string as their own text.
void read_reference(DosHandle handle, Project& project, StringBuild& s, int evaluate) {
    int code = get_token(handle, project, evaluate);
    if (code == kTokAtAt) {
        s.store('@');
    } else if (code == kTokGetCwd) {
        insert_current_dir(project, handle, s, evaluate);
    } else if (code != kTokName) {
        const char* text = keyword_text(code);
        s.store_text(text, std::strlen(text));
    } else {
        uint16_t place = arg_save_push(string_buffer, s.length, kStringSaveLimit);
        Variable* var = evaluate ? lookup_var(project, handle, lexer.token_text, evaluate) : nullptr;
        arg_save_pop(place, string_buffer, s.length);
        if (!evaluate) return;
        // A null result means that no handler ran, so token_text still holds the name that was
        // looked up.
        if (!var) syntax_unexpected("%s", lexer.token_text);
        insert_variable(*var, s);
        // Leaves early because insert_variable has set after_dir itself, and the line below would
        // undo it for a directory.
        return;
    }
    s.after_dir = false;
}

int escape_value(int e) {
    switch (e) {
    case 'a': return 7;
    case 'b': return 8;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case '"':
    case '@':
    case '\\': return e;
    default: syntax_unexpected("character following \\");
    }
}

} // namespace

void init_arg_save_area() {
    if (!arg_save_area.base) EMemCalloc(&arg_save_area.base, 1, kArgSaveSize, "init");
    arg_save_area.top = 0;
}

// Returns an offset into the area, to be handed to arg_save_pop. Ten characters pushed at top 0
// give place 0 and a new top of 12: the text, its terminator and one spare byte.
uint16_t arg_save_push(const char* text, uint16_t length, uint16_t limit) {
    if (!arg_save_area.base) init_arg_save_area();
    // Added up in 32 bits, so that a large length cannot wrap round and pass the test.
    if (uint32_t(arg_save_area.top) + length + 2 > limit)
        script_error("Exceeded maximum recursion space for argument processing");
    uint16_t place = arg_save_area.top;
    std::memcpy(arg_save_area.base + place, text, length);
    arg_save_area.base[place + length] = 0;
    arg_save_area.top = uint16_t(place + length + 2);
    return place;
}

// length must be the one given to the matching push. Setting top back to place also releases
// whatever was pushed above it.
void arg_save_pop(uint16_t place, char* out, uint16_t length) {
    std::memcpy(out, arg_save_area.base + place, length);
    arg_save_area.top = place;
}

char* get_str(DosHandle handle, Project& project, int evaluate) {
    StringBuild s;
    s.start_line = script_reader.line;
    if (!string_buffer) EMemCalloc(&string_buffer, 1, kStringMax, "get_str");
    expect_text(handle, "\"");
    for (;;) {
        int c = readch(handle, 0);
        if (c == '"') break;
        if (c == -1) {
            unsigned long line = s.start_line;
            if (check_state.active) {
                // The check names the line where the string opened, in the publisher's count.
                script_reader.token_line = s.start_line;
                check_hint(s.start_line,
                           "a closing quote is missing: the string runs to the end of the script");
                line = publisher_line(line);
            }
            syntax_unexpected("Unterminated quoted string starting on line %lu", line);
        }
        if (c == '\\') {
            int e = readch(handle, 0);
            if (e == 'x' || e == 'X') {
                // Each digit shifts the byte left by four: only the last two count.
                unsigned value = 0;
                int d;
                // \x141 passes through 01h and 14h to 41h and stores "A"; with no digit at all a
                // zero byte is stored.
                while (is_hex_digit(d = readch(handle, 0)))
                    value = ((value << 4) + unsigned(hex_value(d))) & 0xFF;
                // The character that ended the digits belongs to the string and may be its closing
                // quote.
                unreadch(d);
                s.store(int(value));
            } else if (e == '\\' && s.after_dir && s.ends_in_backslash()) {
                // the directory reference before it already ends the text in a backslash
            } else {
                s.store(escape_value(e));
            }
            s.after_dir = false;
            continue;
        }
        if (c == '@') {
            // after_dir is left alone, so a separator between a directory and an escaped backslash
            // does not change how they join.
            if (take_separator(handle)) continue;
            unreadch('@');
            read_reference(handle, project, s, evaluate);
            continue;
        }
        s.store(c);
        s.after_dir = false;
    }
    string_buffer[s.length] = 0;
    char* copy = nullptr;
    // The copy frees the shared buffer for the next string; the caller keeps or frees it.
    __EMemPerm(&copy, string_buffer);
    return copy;
}

char* get_fname(Project& project, DosHandle handle, int evaluate) {
    if (!name_buffer) EMemCalloc(&name_buffer, 1, kFileNameMax + 1, "get_fname");
    std::memset(name_buffer, 0, kFileNameMax + 1);
    skip_white(handle);
    uint16_t n = 0;
    // Stops at 260 characters and leaves the rest of the script unread; the buffer's extra byte
    // takes the terminator.
    while (n < kFileNameMax) {
        int c = readch(handle, 1);
        if (c == -1 || !legal_fname_char(c)) {
            unreadch(c);
            break;
        }
        if (c != '@') {
            name_buffer[n++] = char(c);
            continue;
        }
        if (take_separator(handle)) continue;
        unreadch('@');
        int code = get_token(handle, project, evaluate);
        if (code == kTokAtAt) {
            name_buffer[n++] = '@';
            continue;
        }
        if (code != kTokName) syntax_unexpected("%s", lexer.token_text);
        uint16_t place = arg_save_push(name_buffer, n, kNameSaveLimit);
        Variable* var = evaluate ? lookup_var(project, handle, lexer.token_text, evaluate) : nullptr;
        arg_save_pop(place, name_buffer, n);
        if (!evaluate) continue;
        if (!var) syntax_unexpected("%s", lexer.token_text);
        // Numbers and drives are refused in a file name, though a quoted string accepts them.
        if (var->type != kVarDir && var->type != kVarQString) syntax_unexpected("%s", var->name);
        size_t length = var->text ? std::strlen(var->text) : 0;
        if (n + length > size_t(kFileNameMax)) script_error("filename too long");
        // A directory goes in whole, with any closing backslash, where insert_variable would cut
        // it off.
        std::memcpy(name_buffer + n, var->text ? var->text : "", length);
        n = uint16_t(n + length);
    }
    name_buffer[n] = 0;
    // Also reached when the first character is not legal in a file name.
    if (n == 0) syntax_unexpected("%s", "");
    char* copy = nullptr;
    __EMemPerm(&copy, name_buffer);
    return copy;
}

void expect_text(DosHandle handle, const char* text) {
    skip_white(handle);
    for (const char* p = text; *p; ++p)
        if (readch(handle, 1) != static_cast<unsigned char>(*p)) syntax_expected("%s", text);
}

bool legal_fname_char(int c) {
    // Zero must be refused first, because strchr would match it against the list's terminator.
    if (c <= 0 || c > 127) return false;
    return std::strchr(kLegalNameChars, to_lower(c)) != nullptr;
}
