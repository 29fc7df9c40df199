// Ending the run: the exit code, the immediate end, the restart of the PC; and the assignment statement.
#include "builtins/action_functions.h"

#include "builtins/builtin_args.h"
#include "platform/bios/bios_restart.h"
#include "runtime/exit_hooks.h"
#include "runtime/restart.h"
#include "script/arguments.h"
#include "script/assign.h"
#include "script/lexer.h"
#include "ui/prompts.h"
#include "ui/reports.h"
#include "ui/window.h"

// Only the low 16 bits are kept: -1 becomes 65535 and 65536 becomes 0.
void b_returnvalue(Project& project, DosHandle handle, Variable&) {
    int32_t code = 0;
    get_args(project, handle, {arg_long(code)});
    set_exit_code(static_cast<uint16_t>(code & 0xFFFF));
}

void b_exit(Project&, DosHandle, Variable&) {
    end_process(255);
}

// An omitted message leaves the pointer null and brings the default text; an empty one skips the
// box, so the restart follows without a question.
void b_reboot(Project& project, DosHandle handle, Variable&) {
    char* message = nullptr;
    uint16_t warm = kWarmBootFlag;
    get_args(project, handle, {arg_optional(), arg_text(message), arg_word(warm)});
    const char* text = message ? message : "PAKVERO will now reboot your machine.";
    if (*text) {
        // Passed through %s so that a percent sign in the script's text is not read as a format.
        wputs(error_box, "%s", text);
        wputs(error_box, nullptr);
        wputs(error_box, "Press ESC to exit to DOS");
        wputs(error_box, "Press any other key to reboot your system");
        show_and_wait(error_box);
    }
    // text may point into message, so the release waits until the box is done.
    release_text(message);
    restart_machine(warm != 0);
    script_error("PAKVERO could not reboot your system!");
}

// assign takes a token that has already been read, so the statement's first one is fetched here.
void b_assign(Project& project, DosHandle handle, Variable&) {
    int code = get_token(handle, project, 0);
    assign(handle, project, code);
}
