/*
 * Runs the blocks that do their work while they are read. Display text is copied to the window a
 * character at a time, except that an @ or a word at the start of a line goes through the lexer; a
 * simulate block takes assignments and conditionals with SIMULATE set to 1. Both return true when
 * left by a @Goto. The installing notice and the screen saving before a launch are here as well.
 */
#include "script/assign.h"
#include "script/blocks.h"
#include "script/check_script.h"
#include "script/compiler.h"
#include "script/expressions.h"
#include "script/keywords.h"
#include "script/lexer.h"
#include "script/reader.h"
#include "script/variables.h"
#include "ui/reports.h"
#include "ui/save_stack.h"
#include "ui/screen.h"

#include <string>

bool display_block(DosHandle handle, Project& project) {
    for (;;) {
        dos_check_break();
        // Taken before readch, which moves the reader past the start of the line.
        bool line_start = script_reader.line_start != 0;
        int c = readch(handle, 1);
        if (c == -1) syntax_unexpected("end of file");
        if (c == '@') {
            unreadch(c);
            int code = get_token(handle, project, 1);
            if (code == kTokEndDisplay || code == kTokEndWelcome) return false;
            if (code == kTokGoto) {
                // In a check block_goto has noted the label and the block reads on.
                if (block_goto(handle)) return true;
                continue;
            }
            if (general_statement(handle, project, code, 1)) continue;
            if (conditional(handle, project, code)) continue;
            report_unexpected(code);
        }
        if (line_start && is_letter(c)) {
            // A word at the start of a line may be a label; any other word is text.
            unreadch(c);
            if (get_token(handle, project, 1) == kTokLabel)
                record_label(handle, project, lexer.token_text);
            else
                for (const char* p = lexer.token_text; *p; ++p) wputc(static_cast<unsigned char>(*p));
            continue;
        }
        wputc(c);
    }
}

bool simulate_block(DosHandle handle, Project& project) {
    Variable* simulate = get_var(project, "SIMULATE");
    simulate->int_value = 1;
    bool left_by_goto = false;
    for (;;) {
        dos_check_break();
        int code = get_token(handle, project, 1);
        if (code == kTokEndSimulate) break;
        if (code == kTokGoto) {
            left_by_goto = block_goto(handle);
            if (left_by_goto) break;
            continue;
        }
        if (code == kTokEnd) syntax_unexpected("End of file");
        if (assign(handle, project, code)) continue;
        if (conditional(handle, project, code)) continue;
        report_unexpected(code);
    }
    // Both ways out of the loop, the closing keyword and a @Goto, come through here, so SIMULATE
    // is 0 again outside the block.
    simulate->int_value = 0;
    return left_by_goto;
}

void show_installing_notice(Project& project, uint8_t terse_attr) {
    if (project.flags & kProjectTerse) {
        clear_window();
        write_at(10, 17, "Installing Files - ", terse_attr);
        // The first text has 19 characters from column 17, so this one follows it directly at 36.
        write_at(10, 36, "Please Wait ...", terse_attr);
        set_cursor(2, 1);
        hide_cursor();
        return;
    }
    const char* name = project.name_var && project.name_var->text ? project.name_var->text : "";
    std::string line = std::string("\nInstalling ") + name + " - Please Wait . . .\n";
    for (char c : line) {
        wputc(static_cast<unsigned char>(c));
        if (c == '\n') wputc('\r');
    }
}

bool prepare_launch() {
    // With the save stack full the program is started all the same; its screen is then not kept.
    return compiler_state.save_screen_on_launch && scr_push(0, 0, 24, 79);
}
