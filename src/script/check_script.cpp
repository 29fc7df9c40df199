/*
 * Does the bookkeeping of a script check, which reads straight on where a run would jump. Gotos,
 * open @If blocks and libraries are collected in script_check as they are met, and
 * check_script_end must come last, because a label may be defined after the @Goto that names it.
 * While a block is open, a hook in check_state can find that it was never closed; it marks the
 * block as cut, and the loop reading the block learns this from check_block_was_cut.
 */
#include "script/check_script.h"

#include "runtime/check_mode.h"
#include "script/compiler.h"
#include "script/keywords.h"
#include "script/lexer.h"
#include "script/reader.h"
#include "script/variables.h"
#include "ui/reports.h"

#include <cstdio>
#include <string>

ScriptCheck script_check{};

void check_goto(DosHandle handle) {
    ScriptCheck& s = script_check;
    uint32_t line = script_reader.token_line;
    std::string written;
    std::string name = read_goto_name(handle, written);
    // The name has been read by now, so a full table loses only the label test, not the place in
    // the script.
    if (s.goto_count >= kCheckGotos) return;
    CheckGoto& g = s.gotos[s.goto_count++];
    std::snprintf(g.name, sizeof g.name, "%s", name.c_str());
    std::snprintf(g.written, sizeof g.written, "%s", written.c_str());
    g.line = line;
}

// A run pushes the @Goto back and leaves the block; a check notes it and returns false, so that
// the block is read on.
bool block_goto(DosHandle handle) {
    if (!check_state.active) {
        unget_token(kTokGoto);
        return true;
    }
    check_goto(handle);
    return false;
}

bool check_resume(DosHandle handle) {
    // A pending token belongs to the line being given up and must not be read after it.
    lexer.pending = false;
    for (;;) {
        int c = readch(handle, 1);
        if (c == -1) return false;
        if (c == '\n') return true;
    }
}

void check_skip_to(DosHandle handle, Project& project, int closing) {
    for (;;) {
        try {
            int code = get_token(handle, project, 0);
            if (code == kTokEnd || code == closing) return;
            // This works one way only: a caller passing kTokEndWelcome does not stop at
            // kTokEndDisplay.
            if (closing == kTokEndDisplay && code == kTokEndWelcome) return;
        } catch (const CheckProblem&) {
            // A cut block has no closing keyword to wait for. After other problems the skipping
            // resumes on the next line.
            if (check_block_was_cut() || !check_resume(handle)) return;
        }
    }
}

// The depth counts on beyond the table so that each @EndIf still matches its @If. The running
// number in blocks tells apart two @If blocks at the same depth.
void check_if_opened() {
    ScriptCheck& s = script_check;
    if (s.if_depth < kCheckIfDepth) {
        s.if_lines[s.if_depth] = script_reader.token_line;
        s.branches.blocks[s.if_depth] = ++s.if_count;
        s.branches.branches[s.if_depth] = 0;
        s.branches.depth = s.if_depth + 1;
    }
    ++s.if_depth;
}

void check_if_branch() {
    ScriptCheck& s = script_check;
    if (s.if_depth > 0 && s.if_depth <= kCheckIfDepth) ++s.branches.branches[s.if_depth - 1];
}

void check_if_closed() {
    ScriptCheck& s = script_check;
    if (s.if_depth == 0) {
        check_warn(script_reader.token_line, "@EndIf without an open @If is passed over");
        return;
    }
    --s.if_depth;
    s.branches.depth = s.if_depth < kCheckIfDepth ? s.if_depth : kCheckIfDepth;
}

namespace {

// Two places that no run reaches both: they lie in different branches of one @If.
bool exclusive(const CheckBranches& a, const CheckBranches& b) {
    // Compares from the outermost @If inwards. Branches 0 and 1 of block 1 exclude each other;
    // blocks 1 and 2 end the loop, since one run can enter both.
    for (int i = 0; i < a.depth && i < b.depth && a.blocks[i] == b.blocks[i]; ++i)
        if (a.branches[i] != b.branches[i]) return true;
    return false;
}

} // namespace

void check_library_opened() {
    ScriptCheck& s = script_check;
    for (int i = 0; i < s.library_count; ++i) {
        // Libraries in exclusive branches may coexist; the first other one found is reported, and
        // the new one is then not recorded.
        if (exclusive(s.libraries[i].at, s.branches)) continue;
        char text[160];
        std::snprintf(text, sizeof text,
                      "a second library: a self-extracting installer holds one library, and line %lu "
                      "already opens it",
                      publisher_line(s.libraries[i].line));
        check_note(script_reader.token_line, text);
        return;
    }
    if (s.library_count < kCheckLibraries)
        s.libraries[s.library_count++] = {script_reader.token_line, s.branches};
}

namespace {

bool note_block_left_open() {
    ScriptCheck& s = script_check;
    const int code = lexer.last_code;
    // Only the end of the script or a keyword that has a closing keyword of its own shows that the
    // block was left open.
    if (!s.block || s.block_cut || (code != kTokEnd && closing_keyword(code) == 0)) return false;
    char text[96];
    std::snprintf(text, sizeof text, "%s is not closed by %s", keyword_text(s.block),
                  keyword_text(closing_keyword(s.block)));
    check_note(s.block_line, text);
    // The keyword goes back so that it can still open its own block.
    if (code != kTokEnd && !lexer.pending) unget_token(code);
    s.block = 0;
    s.block_cut = true;
    return true;
}

} // namespace

void check_block_opened(int code) {
    script_check.block = code;
    script_check.block_line = script_reader.token_line;
    script_check.block_cut = false;
    check_state.block_left_open = note_block_left_open;
}

void check_block_ended() {
    script_check.block = 0;
}

// Asking clears the mark, so each cut is reported to one caller only.
bool check_block_was_cut() {
    const bool cut = script_check.block_cut;
    script_check.block_cut = false;
    return cut;
}

void check_script_end() {
    ScriptCheck& s = script_check;
    for (int i = 0; i < s.goto_count; ++i) {
        const CheckGoto& g = s.gotos[i];
        Variable* label = find_var(g.name);
        // Labels are looked up among the variables, so a variable of another type with that name
        // does not count.
        if (!label || label->type != kVarLabel) {
            char text[96];
            std::snprintf(text, sizeof text, "@Goto label \"%s\" not found", g.written);
            check_note(g.line, text);
        }
    }
    // Only recorded levels have a line; they are reported innermost first.
    for (int i = s.if_depth > kCheckIfDepth ? kCheckIfDepth : s.if_depth; i-- > 0;)
        check_note(s.if_lines[i], "@If is not closed by @EndIf");
    s.if_depth = 0;
}

namespace {
CheckArgumentReader check_argument_reader = nullptr;
} // namespace

void set_check_argument_reader(CheckArgumentReader reader) {
    check_argument_reader = reader;
}

void check_builtin_arguments(Project& project, DosHandle handle, Variable& builtin) {
    if (check_argument_reader)
        check_argument_reader(project, handle, builtin);
    else
        check_skip_arguments(handle);
}

// Reads through the parenthesis that matches the first one, or nothing if none comes next. In
// ("a)",(b)) the quoted one is ignored and the depth goes 1, 2, 1, 0.
void check_skip_arguments(DosHandle handle) {
    int c = skip_white(handle);
    if (c != '(') return;
    int depth = 0;
    bool quoted = false;
    for (;;) {
        c = readch(handle, 0);
        if (c == -1 || (quoted && c == '\n')) syntax_expected(")");
        if (quoted) {
            // The character after a backslash is consumed unseen, so \" does not end the string.
            if (c == '\\')
                readch(handle, 0);
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            return;
        }
    }
}
