/*
 * Finds, records and jumps to the places @Goto names. A label is a variable named LABEL_ plus its
 * name in upper case; it holds the reader's position, line and allowance and the block it stands
 * in. Labels passed earlier are found by that name, and scan_for_label records those it passes
 * while looking further on. jump_to_label then puts the reader back to the recorded state.
 */
#include "files/file_ops.h"
#include "script/compiler.h"
#include "script/keywords.h"
#include "script/lexer.h"
#include "script/reader.h"
#include "script/variables.h"
#include "ui/reports.h"

namespace {

std::string label_variable_name(const char* name) {
    std::string full = "LABEL_";
    for (const char* p = name; *p; ++p) full += char(to_upper(static_cast<unsigned char>(*p)));
    return full;
}

bool closes(int closing, int open) {
    int wanted = closing_keyword(open);
    // closing_keyword gives kTokEndDisplay for both @Display and @Welcome, so either closing word
    // is accepted for either.
    if (wanted == kTokEndDisplay) return closing == kTokEndDisplay || closing == kTokEndWelcome;
    return wanted != 0 && closing == wanted;
}

} // namespace

bool is_closing(int code) {
    switch (code) {
    case kTokEndDisk:
    case kTokEndProject:
    case kTokEndGroups:
    case kTokEndOutDrive:
    case kTokEndSubdir:
    case kTokEndFinish:
    case kTokEndOption:
    case kTokEndAutoexec:
    case kTokEndConfig:
    case kTokEndDisplay:
    case kTokEndWelcome:
    case kTokEndVars:
    case kTokEndString:
    case kTokEndInteger:
    case kTokEndPatch:
    case kTokEndSimulate: return true;
    default: return false;
    }
}

// @Finish and @BeginPatch are listed although the default block table has no row for them, so a
// scan follows these pairs as well.
int closing_keyword(int code) {
    switch (code) {
    case kTokDefineDisk: return kTokEndDisk;
    case kTokDefineProject: return kTokEndProject;
    case kTokGetGroups: return kTokEndGroups;
    case kTokGetOutDrive: return kTokEndOutDrive;
    case kTokGetSubdir:
    case kTokGetDir: return kTokEndSubdir;
    case kTokFinish: return kTokEndFinish;
    case kTokGetOption: return kTokEndOption;
    case kTokSetAutoexec: return kTokEndAutoexec;
    case kTokSetConfig: return kTokEndConfig;
    case kTokDisplay:
    case kTokWelcome: return kTokEndDisplay;
    case kTokDefineVars: return kTokEndVars;
    case kTokGetString:
    case kTokGetQString: return kTokEndString;
    case kTokGetInteger: return kTokEndInteger;
    case kTokBeginPatch: return kTokEndPatch;
    case kTokSimulate: return kTokEndSimulate;
    default: return 0;
    }
}

Variable* record_label(DosHandle handle, Project& project, const char* name) {
    std::string full = label_variable_name(name);
    // The first record stands: a loop that reads the label again, or a second label of the same
    // name, does not move it.
    if (Variable* known = find_var(full.c_str())) return known;
    uint32_t position = reader_tell(handle);
    Variable* label = insert_var(project, full.c_str(), kVarLabel, 0);
    label->int_value = int32_t(position);
    label->char_value = uint8_t(compiler_state.open_block);
    label->line = script_reader.line;
    // Bytes pushed back have been counted off the allowance already; from the label on they come again.
    label->allowance = script_reader.allowance + script_reader.pushed;
    return label;
}

std::string read_goto_name(DosHandle handle, std::string& written) {
    skip_white(handle);
    written.clear();
    for (;;) {
        int c = readch(handle, 1);
        // The character that ends the name goes back to the reader: for "end_1)" written is end_1,
        // the ")" is read next and LABEL_END_1 is returned.
        if (c == -1 || !(is_alnum(c) || c == '_') || written.size() >= size_t(kTokenTextMax - 1)) {
            unreadch(c);
            break;
        }
        written += char(c);
    }
    return label_variable_name(written.c_str());
}

Variable* scan_for_label(DosHandle handle, Project& project, const std::string& full_name,
                         const std::string& written) {
    CompilerState& c = compiler_state;
    for (;;) {
        int code = get_token(handle, project, 0);
        if (code == kTokEnd) script_error("@Goto() label \"%s\" not found", written.c_str());
        // Keeps open_block in step with the text passed over, because record_label copies it into
        // each new label.
        if (closing_keyword(code)) {
            c.open_block = uint16_t(code);
        } else if (is_closing(code)) {
            // With no block open closes is false, so a stray closing keyword is reported too.
            if (!closes(code, c.open_block)) report_unexpected(code);
            c.open_block = 0;
        } else if (code == kTokLabel) {
            Variable* label = record_label(handle, project, lexer.token_text);
            if (full_name == label->name) return label;
        }
    }
}

void jump_to_label(DosHandle handle, const Variable& label, bool allowance) {
    s_seek(handle, label.int_value, kSeekSet, "The PAKVERO script", "@Goto");
    // The seek moves only the file; the reader's own state is reset before the label's line and
    // allowance are put in.
    reader_reset();
    script_reader.line = label.line;
    script_reader.line_start = 0;
    if (allowance) script_reader.allowance = label.allowance;
}
