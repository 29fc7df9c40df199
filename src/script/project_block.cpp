/*
 * Reads the project section of a script token by token until its end keyword or a jump. Keywords
 * set project flags, default groups and the space requirement; other tokens are offered to the
 * general assignment and conditional handlers. At the end keyword the drive, directory, name and
 * version must have been given, whether in this section or before it.
 */
#include "script/assign.h"
#include "script/blocks.h"
#include "script/check_script.h"
#include "script/expressions.h"
#include "script/lexer.h"
#include "script/reader.h"
#include "script/selection.h"
#include "script/strings.h"
#include "script/variables.h"
#include "ui/reports.h"

#include "runtime/alloc.h"

namespace {

void set_flag_variable(const char* name) {
    // A variable that does not exist is skipped silently.
    if (Variable* var = find_var(name)) var->int_value = 1;
}

// @Group = "letters": the default groups replace whatever was selected.
void default_groups(DosHandle handle, Project& project) {
    expect_text(handle, "=");
    // skip_white pushes back the character it returns, so get_str still finds the opening quote.
    if (skip_white(handle) != '"') syntax_expected("the project default group(s)");
    char* letters = get_str(handle, project, 1);
    // The flush must precede the additions; an empty string therefore adds no group after it.
    f_setgroups(project, 0, kSelFlush);
    for (const char* p = letters; *p; ++p) f_setgroups(project, static_cast<unsigned char>(*p), kSelAdd);
    EMemFree(&letters);
}

void space_requirement(DosHandle handle, Project& project) {
    // The character is only looked at: the "@" or first digit remains for get_token or get_number
    // to read.
    int c = skip_white(handle);
    if (c == '@') {
        if (get_token(handle, project, 1) != kTokHardDisk) syntax_unexpected("%s", lexer.token_text);
        // Every output drive counts as a hard disk; no output disks are used.
        set_flag_variable("REQUIRES_HARDDISK");
        set_flag_variable("@ASSUMEHARDDISK");
        return;
    }
    // A minus sign starts a number too, which the range check then refuses with its own message.
    if (!is_digit(c) && c != '-') syntax_expected("a project file space requirement number");
    int32_t bytes = get_number(project, handle, "@Requires", 0, kNumberMax);
    if (bytes < 0) syntax_expected("a project file space requirement number"); // input ended in it
    project.required_bytes = uint32_t(bytes);
}

bool has_text(const Variable* var) {
    // A missing variable, a null text and an empty text all count as not given.
    return var && var->text && var->text[0];
}

void check_complete(const Project& project) {
    const Variable* drive = project.outdrive_var;
    // A drive value of 0, like any other non-letter, counts as missing.
    if (!drive || !is_letter(drive->char_value)) syntax_expected("@OUTDRIVE");
    if (!has_text(project.subdir_var)) syntax_expected("@SUBDIR");
    if (!has_text(project.name_var)) syntax_expected("@NAME");
    if (!has_text(project.version_var)) syntax_expected("@VERSION");
}

} // namespace

// Returns true when block_goto reports a jump, which skips the completeness check, and false once
// the section has ended normally.
bool define_project(DosHandle handle, Project& project) {
    for (;;) {
        int code = get_token(handle, project, 1);
        switch (code) {
        case kTokGroup: default_groups(handle, project); break;
        case kTokVerify: project.flags |= kProjectVerify; break;
        case kTokTerse: project.flags |= kProjectTerse; break;
        case kTokRequires: space_requirement(handle, project); break;
        case kTokGoto:
            if (block_goto(handle)) return true;
            break;
        case kTokEndProject: check_complete(project); return false;
        case kTokEnd: syntax_expected("@ENDPROJECT");
        default:
            // The order matters: conditional sees the token only if assign declined it, and a
            // token that both decline is a syntax error.
            if (assign(handle, project, code) || conditional(handle, project, code)) break;
            syntax_unexpected("%s", lexer.token_text);
        }
    }
}
