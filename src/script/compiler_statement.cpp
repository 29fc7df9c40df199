/*
 * Carries out the single statements a script may use at top level and inside a display, and writes
 * text, numbers and variables to the current window. general_statement is the entrance: 1 means
 * the token was dealt with, 0 leaves it to the caller. With display set, plain words, numbers and
 * strings are written out too. In a check the statements that change or remove a directory or
 * change the drive read their arguments but stop short of the DOS call.
 */
#include "files/drive_table.h"
#include "files/file_ops.h"
#include "runtime/alloc.h"
#include "runtime/check_mode.h"
#include "runtime/run_failure.h"
#include "script/arguments.h"
#include "script/blocks.h"
#include "script/compiler.h"
#include "script/keywords.h"
#include "script/lexer.h"
#include "script/reader.h"
#include "script/strings.h"
#include "script/variables.h"
#include "ui/prompts.h"
#include "ui/reports.h"
#include "ui/screen.h"
#include "ui/window.h"

#include <cstdio>
#include <cstring>

namespace {

// Text into the current window; a line feed starts the line afresh, as the console output did.
void write_text(const char* text) {
    for (const char* p = text; *p; ++p) {
        wputc(static_cast<unsigned char>(*p));
        if (*p == '\n') wputc('\r');
    }
}

void write_number(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%ld", long(value));
    write_text(text);
}

void write_char(uint8_t c) {
    // A code of 0 makes the text empty, so nothing is written.
    char text[2] = {char(c), 0};
    write_text(text);
}

void write_value(const Variable& var) {
    switch (var.type) {
    case kVarInteger: write_number(var.int_value); break;
    case kVarQString:
        if (var.text) write_text(var.text);
        break;
    case kVarDir:
        if (var.text) {
            // Shown without its closing backslash, unless it is the root alone.
            std::string dir = var.text;
            if (dir.size() > 1 && dir.back() == '\\') dir.pop_back();
            write_text(dir.c_str());
        }
        break;
    case kVarDrive:
    case kVarByte: write_char(var.char_value); break;
    default: break;
    }
}

// A path in upper case, without one closing backslash unless it is a single character.
std::string dos_dir_form(const char* text) {
    std::string path;
    for (const char* p = text; *p; ++p) path += char(to_upper(static_cast<unsigned char>(*p)));
    if (path.size() > 1 && path.back() == '\\') path.pop_back();
    return path;
}

// "(" string expression ")" or a quoted string; null when neither follows.
char* read_path_argument(DosHandle handle, Project& project, bool quoted_allowed) {
    // The character is read and put back, since get_args and get_str expect to meet the opening
    // mark themselves. The text returned belongs to the caller, who frees it.
    int c = next_nonblank(handle);
    unreadch(c);
    char* text = nullptr;
    if (c == '(') {
        get_args(project, handle, {arg_text(text)});
    } else if (c == '"' && quoted_allowed) {
        text = get_str(handle, project, 1);
    }
    return text;
}

void change_dir(DosHandle handle, Project& project) {
    char* path = read_path_argument(handle, project, true);
    if (!path) syntax_expected("a directory");
    // The argument is read before this test, so a check still meets the problems in it; an empty
    // path is accepted and does nothing.
    if (*path && !check_state.active) dos_chdir(dos_dir_form(path).c_str()); // a failure is ignored
    EMemFree(&path);
}

void remove_dir(DosHandle handle, Project& project) {
    // A quoted string is not taken here, unlike in change_dir: only the form in parentheses is.
    char* path = read_path_argument(handle, project, false);
    if (!path) syntax_expected("a directory");
    if (*path && !check_state.active) dos_rmdir(dos_dir_form(path).c_str()); // a failure is ignored
    EMemFree(&path);
}

void change_drive(DosHandle handle, Project& project) {
    int c = next_nonblank(handle);
    // Stays 0 in each form that yields no letter, so the one test at the end reports them all.
    uint8_t letter = 0;
    if (c == '(') {
        // Any expression: (D), ('d'), (68) and (@DRV) all give the letter's code.
        unreadch(c);
        int32_t value = 0;
        get_args(project, handle, {arg_long(value)});
        // Values outside 1 to 255 become 0 instead of being cut to a byte: 324 would otherwise
        // turn into 68, the letter D.
        letter = value > 0 && value < 256 ? uint8_t(value) : 0;
    } else if (c == '@') {
        unreadch(c);
        if (get_token(handle, project, 1) == kTokName) {
            Variable* var = lookup_var(project, handle, lexer.token_text, 1);
            if (var && var->type == kVarDrive) letter = var->char_value;
        }
    } else if (is_letter(c)) {
        letter = uint8_t(c);
    } else {
        unreadch(c);
    }
    if (!is_letter(letter)) syntax_expected("a drive letter");
    if (check_state.active) return;
    // DOS counts drives from 0: d becomes D, and 68 - 65 gives 3.
    dos_select_drive(uint8_t(to_upper(letter) - 'A'));
}

// @GetCwd in a display: the current directory of the current drive, or of the drive in parentheses.
void write_current_dir(DosHandle handle, Project& project) {
    int c = peekch(handle);
    // Kept because a drive in parentheses is made current for the query and must be put back. Both
    // errors below come before the switch, so they leave the drive alone.
    uint8_t old_drive = dos_get_drive();
    if (c == '(') {
        int32_t drive = 0;
        int given = get_args(project, handle, {arg_optional(), arg_long(drive)});
        // Empty parentheses give no argument, and the current drive is used.
        if (given > 0) {
            if (!is_letter(drive)) script_error("Drive specified in @GetCwd() is not a valid drive");
            char letter = char(to_upper(drive));
            if (!drive_is_present(letter)) script_error("Drive specified in @GetCwd() is not available");
            dos_select_drive(uint8_t(letter - 'A'));
        }
    }
    char dir[256] = {};
    char* out = dir;
    EGetCWD(&out, dir, sizeof dir, "@GetCwd");
    dos_select_drive(old_drive);
    write_text(dir);
}

// An @-name: a variable reference or a built-in call; in a display its value is written.
int reference(DosHandle handle, Project& project, int display) {
    if (std::strcmp(lexer.token_text, "@") == 0) {
        write_text("@");
        return 1;
    }
    Variable* var = lookup_var(project, handle, lexer.token_text, 1);
    if (!var) return 0;
    if (display) write_value(*var);
    return 1;
}

} // namespace

int general_statement(DosHandle handle, Project& project, int code, int display) {
    switch (code) {
    case kTokChDir: change_dir(handle, project); return 1;
    case kTokChDrive: change_drive(handle, project); return 1;
    case kTokRmDir: remove_dir(handle, project); return 1;
    case kTokAbort:
        // A check passes over @Abort, so that the rest of the script is still read.
        if (check_state.active) return 1;
        note_failure("The script ended the installation with @Abort.", failure_script_line());
        // terminate_run does not return, so this case does not run on into kTokLabel.
        terminate_run(1);
    case kTokLabel: record_label(handle, project, lexer.token_text); return 1;
    case kTokName:
        if (lexer.token_text[0] == '@') return reference(handle, project, display);
        // At top level default_path has already offered the name to assign; 0 lets it go on to
        // conditional and then to its report.
        if (!display) return 0;
        write_text(lexer.token_text);
        return 1;
    default: break;
    }
    // The tokens below are text or actions that only a display accepts.
    if (!display) return 0;
    switch (code) {
    case kTokAtAt: write_text("@"); return 1;
    case kTokWord:
    case kTokByte: write_text(lexer.token_text); return 1;
    // Written from its value, so leading zeros in the script are not shown.
    case kTokNumber: write_number(lexer.token_number); return 1;
    case kTokQString:
        write_text("\"");
        write_text(lexer.token_text);
        write_text("\"");
        return 1;
    case kTokCls: clear_window(); return 1;
    case kTokPause: pause_prompt(); return 1;
    case kTokGetCwd: write_current_dir(handle, project); return 1;
    default: return 0;
    }
}
