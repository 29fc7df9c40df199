/*
 * Reads the script one top-level token at a time and acts on each: a row of the block table names
 * a handler, @Goto moves the reader, @Finish ends the loop, and the rest goes to assignments,
 * statements and conditionals in turn. compile and check_compile are two loops over the same
 * dispatch; the second catches each CheckProblem and reads on. Progress is kept in compiler_state,
 * whose finish fields are filled when @Finish ends a loop and must be there before
 * resume_after_finish puts the reader back.
 */
#include "script/compiler.h"

#include "files/drive_table.h"
#include "files/file_ops.h"
#include "runtime/alloc.h"
#include "runtime/check_mode.h"
#include "script/assign.h"
#include "script/blocks.h"
#include "script/check_script.h"
#include "script/expressions.h"
#include "script/keywords.h"
#include "script/lexer.h"
#include "script/reader.h"
#include "script/script_file.h"
#include "script/variables.h"
#include "ui/prompts.h"
#include "ui/reports.h"
#include "ui/screen.h"

#include <cstdio>

namespace {
constexpr CompilerState initial_state() {
    CompilerState c{};
    c.save_screen_on_launch = true;
    c.project_first = true;
    return c;
}
} // namespace

CompilerState compiler_state = initial_state();

namespace {

struct BlockRow {
    int code;
    BlockHandler handler;
};

// Every opening keyword the main loop hands to a block handler.
constexpr BlockRow kBlockRows[] = {
    {kTokDefineProject, define_project}, {kTokDefineDisk, define_disk},   {kTokGetOutDrive, get_out_drive},
    {kTokGetSubdir, get_subdir},         {kTokGetDir, get_subdir},        {kTokGetString, get_string},
    {kTokGetQString, get_string},        {kTokGetInteger, get_integer},   {kTokGetGroups, get_groups},
    {kTokGetOption, get_option},         {kTokDefineVars, declare_block}, {kTokDisplay, display_block},
    {kTokWelcome, display_block},        {kTokSimulate, simulate_block},  {kTokSetAutoexec, set_autoexec},
    {kTokSetConfig, set_config},
};
// The 16 rows above leave 8 free for codes that set_block_handler adds; default_blocks counts on
// at least as many places here as kBlockRows has rows.
constexpr int kMaxBlockRows = 24;

struct BlockTable {
    BlockRow rows[kMaxBlockRows];
    int count;
};

BlockTable default_blocks() {
    BlockTable table{};
    for (const BlockRow& row : kBlockRows) table.rows[table.count++] = row;
    return table;
}

BlockTable block_table = default_blocks();

// The letter of @OUTDRIVE, 0 while unset.
uint8_t outdrive_letter(Project& project) {
    return project.outdrive_var ? project.outdrive_var->char_value : 0;
}

// compile dereferences outdrive_var right after this, so it relies on script_error not returning.
void demand_outdrive(Project& project) {
    if (!outdrive_letter(project)) script_error("The output drive letter was not specified");
}

// The tokens no dispatch row names: an assignment, a statement, a conditional, or a mistake.
void default_path(DosHandle handle, Project& project, int code) {
    // These tokens stand outside a block; a label recorded below must therefore carry 0, or a
    // later @Goto to it would push back a block keyword.
    compiler_state.open_block = 0;
    // assign must come first: general_statement takes an @-name it can look up as a mere
    // reference, and the assignment after it would be left unread.
    if (assign(handle, project, code)) return;
    if (general_statement(handle, project, code, 0)) return;
    if (conditional(handle, project, code)) return;
    report_unexpected(code);
}

void go_to(DosHandle handle, Project& project);

// One top-level token; false at @Finish.
bool dispatch(DosHandle handle, Project& project, int code, bool& first_disk) {
    CompilerState& c = compiler_state;
    BlockHandler handler = block_handler(code);
    if (handler) {
        if (code == kTokDefineDisk) {
            if (!c.install_notice_shown && get_var(project, "@IMMEDIATE")->int_value != 0) {
                show_installing_notice(project, uint8_t(screen().attr | 0x80));
                c.install_notice_shown = true;
            }
            if (first_disk) demand_outdrive(project);
        }
        // True means the next token is the @Goto the handler pushed back, and compile then leaves
        // open_block naming this block.
        c.goto_from_block = handler(handle, project);
        if (code == kTokDefineDisk) first_disk = false;
        if (code == kTokDisplay || code == kTokWelcome) clear_window();
        return true;
    }
    switch (code) {
    case kTokFinish:
        c.finish_pending = 1;
        c.save_screen_on_launch = false;
        return false;
    case kTokGoto:
        if (check_state.active)
            check_goto(handle);
        else
            go_to(handle, project);
        break;
    case kTokChain: syntax_unexpected("Use of @Chain in a combined script");
    default: default_path(handle, project, code); break;
    }
    return true;
}

void go_to(DosHandle handle, Project& project) {
    std::string written;
    std::string name = read_goto_name(handle, written);
    Variable* label = find_var(name.c_str());
    // A label already passed is known by name; one further on is found by reading ahead from here.
    if (!label) label = scan_for_label(handle, project, name, written);
    jump_to_label(handle, *label, true);
    // A label inside a block carries that block's opening keyword. Pushed back, it makes the main
    // loop call the block's handler again, which reads on from the label; 0 marks a label at top
    // level.
    if (label->char_value) unget_token(label->char_value);
}

// After a problem inside a block: blocks that read their items from the start take up reading again
// where the line after the problem begins; the others are passed over to their closing keyword.
void resume_block(DosHandle handle, Project& project, int code) {
    int closing = closing_keyword(code);
    if (lexer.last_code == closing || (closing == kTokEndDisplay && lexer.last_code == kTokEndWelcome))
        return; // the problem came with the block's end
    switch (code) {
    case kTokDefineProject:
    case kTokDefineDisk:
    case kTokDefineVars:
    case kTokDisplay:
    case kTokWelcome:
    case kTokSimulate:
        // Each round starts the handler afresh on the next line, until it returns normally,
        // another block's keyword cuts the block or the input ends.
        for (;;) {
            try {
                block_handler(code)(handle, project);
                return;
            } catch (const CheckProblem&) {
                if (check_block_was_cut() || !check_resume(handle)) return;
            }
        }
    default:
        if (closing) check_skip_to(handle, project, closing);
    }
}

// A check reads to the end of the script whatever it meets; each problem is noted on the way.
void check_compile(DosHandle handle, Project& project) {
    CompilerState& c = compiler_state;
    bool first_disk = true;
    for (;;) {
        // Declared outside the try so that the catch knows how far the round came: if get_token
        // itself fails, in_block is false and only the rest of the line is passed over.
        int code = kTokEnd;
        bool in_block = false;
        try {
            code = get_token(handle, project, 1);
            if (code == kTokEnd) break;
            c.open_block = uint16_t(code & 0xFF);
            in_block = block_handler(code) != nullptr;
            if (in_block) check_block_opened(code);
            const bool going_on = dispatch(handle, project, code, first_disk);
            check_block_ended();
            if (!going_on) {
                c.finish_position = reader_tell(handle);
                c.finish_line = script_reader.line;
                c.finish_allowance = script_reader.allowance + script_reader.pushed;
                break;
            }
        } catch (const CheckProblem&) {
            if (check_block_was_cut()) continue; // the keyword that cut the block is read next
            if (!check_resume(handle)) break;
            if (in_block) resume_block(handle, project, code);
            // Called for its effect: it takes back a cut reported while resume_block read on, so
            // that a later problem is not mistaken for one.
            check_block_was_cut();
            check_block_ended();
        }
    }
    try {
        demand_outdrive(project);
    } catch (const CheckProblem&) {
    }
    uint32_t at = 0;
    dos_seek(handle, int32_t(c.script_end), kSeekSet, at);
}

} // namespace

void report_unexpected(int code) {
    if (code == kTokEnd) syntax_unexpected("end of file");
    if (code == kTokNumber && !lexer.token_text[0]) syntax_unexpected("%ld", long(lexer.token_number));
    if (lexer.token_text[0]) syntax_unexpected("%s", lexer.token_text);
    syntax_unexpected("%s", keyword_text(code));
}

char* compile_temp_text() {
    if (!compiler_state.temp_text)
        EMemCalloc(&compiler_state.temp_text, 1, kTempTextSize, "compile: temp str");
    return compiler_state.temp_text;
}

// temp_text is overwritten, not freed, so its block must have been released before;
// compile_temp_text then allocates a new one at its next call.
void reset_compiler_state() {
    compiler_state = initial_state();
    block_table = default_blocks();
}

void resume_after_finish(DosHandle& handle) {
    CompilerState& c = compiler_state;
    // The installation closes the combined file once its library is read: open it again.
    uint32_t at = 0;
    // A seek by 0 from the current place moves nothing and fails on a closed handle, which makes
    // it a test of whether the handle can still be used.
    if (handle == kNoHandle || dos_seek(handle, 0, kSeekCur, at) != DosError::None) {
        handle = kNoHandle;
        if (open_data_state.path) dos_open(open_data_state.path, kOpenRead, handle);
        if (handle == kNoHandle) script_error("Unable to open the PAKVERO script again for @Finish");
    }
    s_seek(handle, int32_t(c.finish_position), kSeekSet, "The PAKVERO script", "@Finish");
    reader_reset();
    script_reader.line = c.finish_line;
    script_reader.line_start = 0;
    script_reader.allowance = c.finish_allowance;
}

BlockHandler block_handler(int code) {
    for (int i = 0; i < block_table.count; ++i)
        if (block_table.rows[i].code == code) return block_table.rows[i].handler;
    return nullptr;
}

void set_block_handler(int code, BlockHandler handler) {
    for (int i = 0; i < block_table.count; ++i)
        if (block_table.rows[i].code == code) {
            block_table.rows[i].handler = handler;
            return;
        }
    if (block_table.count < kMaxBlockRows) block_table.rows[block_table.count++] = {code, handler};
}

void compile(DosHandle handle, Project& project) {
    CompilerState& c = compiler_state;
    compile_temp_text();
    for (int i = 0; i < 26; ++i) {
        drive_table(i).output_disks = nullptr;
        drive_table(i).current_output_disk = nullptr;
    }
    ScriptExtent extent = check_script_header(handle, project);
    c.script_start = extent.start;
    c.script_end = extent.end;
    // The first token is only looked at: it goes back to the reader and is dispatched by the loop
    // that follows. In a run a wrong one stops here; in a check the catch lets reading go on.
    if (c.project_first) {
        c.project_first = false;
        int code = get_token(handle, project, 1);
        if (code != kTokDefineProject) {
            try {
                syntax_expected("@DEFINEPROJECT");
            } catch (const CheckProblem&) {
            }
        }
        unget_token(code);
    }
    if (check_state.active) return check_compile(handle, project);

    bool first_disk = true;
    for (;;) {
        // A script that loops must still hear Ctrl-C: the break is looked for at every statement.
        dos_check_break();
        int code = get_token(handle, project, 1);
        if (code == kTokEnd) break;
        // A @Goto that a handler pushed back keeps the block's code, since scan_for_label must
        // pair the closing keyword ahead with it: after a @DefineDisk left this way, @EndDisk is
        // accepted. A @Goto at top level has no block open, hence 0.
        if (code != kTokGoto)
            c.open_block = uint16_t(code & 0xFF);
        else if (!c.goto_from_block)
            c.open_block = 0;
        c.goto_from_block = false;
        if (!dispatch(handle, project, code, first_disk)) {
            c.finish_position = reader_tell(handle);
            c.finish_line = script_reader.line;
            c.finish_allowance = script_reader.allowance + script_reader.pushed;
            break;
        }
    }

    demand_outdrive(project);
    // A letter beyond the machine's last drive settles on the highest drive below it; below A: the
    // drive table's range check ends the run.
    Variable& out = *project.outdrive_var;
    // With F asked for and D the highest present drive below it, the letter goes F, E, D; the
    // variable itself is changed, so later readers of it get D.
    while (!drive_is_present(char(out.char_value))) {
        --out.char_value;
        drive_table(out.char_value - 'A');
    }
    uint32_t at = 0;
    dos_seek(handle, int32_t(c.script_end), kSeekSet, at);
}
