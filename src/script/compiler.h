// The compiler: the main loop that reads the script token by token, runs each block as it is met and
// records in the Project what the later phases need; its labels and @Goto.
#pragma once

#include "platform/dos/dos.h"
#include "records/project.h"

#include <cstdint>
#include <string>

// One record for the run. Most of it outlives compile: the @Finish runner reads the labels, the open
// block and the reader where compilation left them.
struct CompilerState {
    uint16_t open_block;        // keyword code of the block opened last at top level; 0 for none
    bool goto_from_block;       // a block handler stopped at @Goto and pushed it back
    bool install_notice_shown;  // the installing notice came at the first @DefineDisk
    uint32_t finish_pending;    // 1 once @Finish has been met
    bool save_screen_on_launch; // cleared at @Finish: the closing page starts no saved screen
    bool project_first;         // the first block must be @DefineProject
    char* temp_text;            // kTempTextSize bytes, tag "compile: temp str"
    uint32_t script_start;      // the header line
    uint32_t script_end;        // the first byte after the script
    // Where the reader stood after @Finish: the closing block is read on from there, whatever the
    // installation did with the handle meanwhile.
    uint32_t finish_position;
    uint32_t finish_line;
    int32_t finish_allowance;
};
extern CompilerState compiler_state;

// A block handler (script/blocks.h): true when it stopped at a @Goto it pushed back.
using BlockHandler = bool (*)(DosHandle handle, Project& project);
// The handler of a block's opening keyword, null when the keyword opens no block here.
BlockHandler block_handler(int code);
// Puts another handler in the dispatch (tests that drive one block on its own); reset_compiler_state
// restores the program's own.
void set_block_handler(int code, BlockHandler handler);

// Reads and runs the whole script; returns at @Finish or at the end of the script, with the handle at
// the first byte after the script.
void compile(DosHandle handle, Project& project);

// Puts the reader back where compilation stopped after @Finish; opens the combined file again when
// the installation has closed the handle (kNoHandle), and gives the new handle back.
void resume_after_finish(DosHandle& handle);

// The state of a run that has not compiled yet (the allocator has released the old blocks).
void reset_compiler_state();

// Records a label (its name in token_text) at the reader's position, unless the name exists already.
// The variable's record, new or old.
struct Variable;
Variable* record_label(DosHandle handle, Project& project, const char* name);
// Reads the name after @Goto: blanks, then letters, digits and underscores. Returns the variable name
// ("LABEL_" + the name in upper case) and leaves the name as written in written.
std::string read_goto_name(DosHandle handle, std::string& written);
// Reads on without executing anything until the label full_name is recorded; the opening and closing
// keywords met on the way must pair up with the open block. At the end of input the run stops.
Variable* scan_for_label(DosHandle handle, Project& project, const std::string& full_name,
                         const std::string& written);
// Moves the reader to the label; restores its line and, with allowance set, its byte allowance.
void jump_to_label(DosHandle handle, const Variable& label, bool allowance);
// The closing keyword of a block that opens with code, 0 for a code that opens none.
int closing_keyword(int code);
// Whether code closes one of those blocks.
bool is_closing(int code);

// Stops the run with the token's text reported as not expected.
[[noreturn]] void report_unexpected(int code);

// The "Installing ... Please Wait" notice: with @Terse two texts in terse_attr on row 10, otherwise
// a line in the current window.
void show_installing_notice(Project& project, uint8_t terse_attr);

// Before a program is started (@Execute, and the launching built-ins): while save_screen_on_launch is
// set the whole screen, the cursor and the attribute are saved. True when they were: the caller puts
// them back (scr_pop) when the program has ended.
bool prepare_launch();
