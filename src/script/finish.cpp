/*
 * Interprets the closing block one item at a time: plain text goes to the screen, labels are
 * recorded and statements are carried out, until @EndFinish clears the window. run_finish drives
 * the loop and finish_item handles one character, word or statement per call. @Goto can go back to
 * a recorded label or read ahead for one, but must stay inside the block. @Execute hands over to
 * another program and comes back only on failure, when the reason is shown and the block goes on.
 * While a script is being checked, pauses, jumps and program starts are left out.
 */
#include "script/finish.h"

#include "files/file_ops.h"
#include "platform/bios/video.h"
#include "platform/front/frontend.h"
#include "platform/machine/run_options.h"
#include "platform/shell/emulator.h"
#include "platform/shell/host_start.h"
#include "platform/shell/program_search.h"
#include "runtime/alloc.h"
#include "runtime/check_mode.h"
#include "runtime/critical_error.h"
#include "runtime/run_record.h"
#include "script/arguments.h"
#include "script/blocks.h"
#include "script/check_script.h"
#include "script/compiler.h"
#include "script/expressions.h"
#include "script/keywords.h"
#include "script/lexer.h"
#include "script/reader.h"
#include "script/strings.h"
#include "script/variables.h"
#include "ui/answers.h"
#include "ui/break_handler.h"
#include "ui/key_reader.h"
#include "ui/prompts.h"
#include "ui/reports.h"
#include "ui/screen.h"

#include <cstring>
#include <string>

namespace {

void replace_through_dos(const char* program, const char* name, const char* arguments) {
    // The front end is suspended only for the attempt; it must be resumed on failure because
    // execute then writes the reason to the screen.
    frontend_suspend();
    emulator_take_message(); // only this program's reason is shown
    dos_exec_program(program, name, arguments);
    frontend_resume();
}

ExecReplace exec_replace = replace_through_dos;

void write_text(const char* text) {
    for (const char* p = text; *p; ++p) {
        wputc(static_cast<unsigned char>(*p));
        // A line feed is followed by a carriage return, so the next line starts at the left edge.
        if (*p == '\n') wputc('\r');
    }
}

void pause_for_key() {
    if (check_state.active) return;
    write_text("\nPress any key to continue ...");
    // When the wait is passed over, Enter stands in for the key, so neither the second read nor
    // the Esc test below applies.
    int key = pass_key_wait("pause") ? '\r' : get_key();
    if (key == 0) get_key(); // the scan code of a key without a character
    // Esc ends the whole run with code 0 rather than just the pause.
    if (key == 27) terminate_run(0);
    write_text("\n");
}

// The program and its argument text: ("program arguments"), ("program", "arguments") or
// "program", "arguments".
void read_execute(DosHandle handle, Project& project, std::string& program, std::string& arguments) {
    // The first character is only looked at and put back; it decides between the bracketed form
    // and the two quoted strings.
    int c = next_nonblank(handle);
    unreadch(c);
    char* first = nullptr;
    char* second = nullptr;
    if (c == '(') {
        int given = get_args(project, handle, {arg_text(first), arg_optional(), arg_text(second)});
        std::string line = first ? first : "";
        // With one argument the line is split at its first blank after leading blanks are removed:
        // "  EDIT README.TXT /R" gives the program "EDIT" and the arguments "README.TXT /R". A
        // line without a blank gives empty arguments, and an empty line an empty program.
        if (given >= 2) {
            program = line;
            arguments = second ? second : "";
        } else {
            size_t start = line.find_first_not_of(' ');
            line = start == std::string::npos ? "" : line.substr(start);
            size_t blank = line.find(' ');
            program = line.substr(0, blank);
            arguments = blank == std::string::npos ? "" : line.substr(blank + 1);
        }
    } else {
        if (c != '"') syntax_expected("an operating system command string");
        first = get_str(handle, project, 1);
        if (next_nonblank(handle) != ',') syntax_expected(",");
        int d = next_nonblank(handle);
        unreadch(d);
        if (d != '"') syntax_expected("an operating system command string");
        second = get_str(handle, project, 1);
        program = first;
        arguments = second;
    }
    // The std::string copies outlive these buffers, so both can be freed whichever form was read.
    if (first) EMemFree(&first);
    if (second) EMemFree(&second);
}

void execute(DosHandle handle, Project& project) {
    std::string program, arguments;
    read_execute(handle, project, program, arguments);
    if (check_state.active) return; // a check starts nothing
    prepare_launch();
    // The vectors are given back before the program is searched for, so a program that is not
    // found also has to reach install_handlers below.
    restore_vectors();
    std::string file = find_program(program, false);
    if (!file.empty()) {
        // The program takes the installer's place: its exit code is the run's, which no record sees.
        const std::string command = program + " " + arguments;
        // The event is recorded before the launch because nothing after a successful exec_replace
        // runs.
        if (run_options.dry_run)
            record_event("program", {dos_field("command", command.c_str()),
                                     flag_field("replaces_installer", true), flag_field("started", false)});
        else
            record_event("program",
                         {dos_field("command", command.c_str()), flag_field("replaces_installer", true)});
        exec_replace(file.c_str(), program.c_str(), arguments.c_str());
    }
    // Still here: the program could not be started.
    std::string why = emulator_take_message();
    // Two sources can explain the failure, the emulator's message and the DOS error text; either
    // may be absent, and the closing line is written in any case.
    if (!why.empty()) {
        write_text(why.c_str());
        write_text("\n");
    }
    if (const char* text = last_error_text(nullptr)) {
        write_text(text);
        write_text("\n");
    }
    write_text("Unable to execute @Execute command");
    // Waits so that the message can be read. Unlike in pause_for_key, Esc does not end the run
    // here.
    int key = pass_key_wait("message") ? '\r' : get_key();
    if (key == 0) get_key();
    install_handlers();
    ++script_reader.allowance;
}

// A label already recorded is jumped to at once. Otherwise tokens are read forward, recording each
// label on the way, until the name matches; statements passed over are not carried out. Reaching
// @EndFinish or the end of the input stops the script with an error.
void finish_goto(DosHandle handle, Project& project) {
    std::string written;
    std::string name = read_goto_name(handle, written);
    Variable* label = find_var(name.c_str());
    while (!label) {
        int code = get_token(handle, project, 0);
        if (code == kTokEnd) script_error("@Goto() label \"%s\" not found", written.c_str());
        if (code == kTokEndFinish) script_error("No destination for local @Goto inside @Finish block");
        if (code == kTokLabel) {
            Variable* found = record_label(handle, project, lexer.token_text);
            if (name == found->name) label = found;
        }
    }
    // A name can also be found that was recorded outside this block; only a label marked with
    // kTokFinish may be a target.
    if (label->char_value != kTokFinish) script_error("Cannot use @Goto to exit the @Finish block");
    jump_to_label(handle, *label, false);
}

// One item of the closing block: a character of text, a label or a statement; true at @EndFinish.
bool finish_item(DosHandle handle, Project& project) {
    // Sampled before readch, because the question is whether the character about to be read opens
    // a line.
    bool line_start = script_reader.line_start != 0;
    int ch = readch(handle, 1);
    if (ch == -1) syntax_unexpected("end of file");
    if (ch != '@') {
        // A word that opens a line may be a label, so it is read as a token; if it is none, its
        // text is written out as it stands.
        if (line_start && is_letter(ch)) {
            unreadch(ch);
            if (get_token(handle, project, 1) == kTokLabel)
                record_label(handle, project, lexer.token_text);
            else
                write_text(lexer.token_text);
            return false;
        }
        wputc(ch);
        return false;
    }
    unreadch(ch);
    int code = get_token(handle, project, 1);
    switch (code) {
    case kTokEndFinish: clear_window(); return true;
    case kTokPause: pause_for_key(); break;
    case kTokExecute: execute(handle, project); break;
    case kTokGoto:
        // A check does not follow the jump, so reading goes on with the text after the @Goto.
        if (check_state.active)
            check_goto(handle);
        else
            finish_goto(handle, project);
        break;
    default:
        if (general_statement(handle, project, code, 1)) break;
        if (conditional(handle, project, code)) break;
        report_unexpected(code);
    }
    return false;
}

} // namespace

void set_exec_replace(ExecReplace replace) {
    exec_replace = replace ? replace : replace_through_dos;
}

void run_finish(DosHandle& handle, Project& project, void (*close_codec)()) {
    CompilerState& c = compiler_state;
    if (c.finish_pending == 0) return;
    restore_start_screen();
    if (close_codec) close_codec();
    resume_after_finish(handle);
    ++script_reader.allowance;
    for (;;) {
        // Runs before each item, so a block that loops through @Goto can still be broken off.
        dos_check_break();
        try {
            if (finish_item(handle, project)) return;
        } catch (const CheckProblem&) {
            // A reported problem costs one item: reading goes on if check_resume finds a place to
            // continue, otherwise the block ends here.
            if (!check_resume(handle)) return;
        }
    }
}
