#include "ui/break_handler.h"

#include "platform/dos/dos.h"
#include "runtime/critical_error.h"
#include "runtime/exit_hooks.h"
#include "ui/prompts.h"
#include "ui/window.h"

namespace {

struct SavedVectors {
    bool saved = false;
    CriticalHandler critical = nullptr;
    BreakHandler on_break = nullptr;
};

SavedVectors g_saved;

} // namespace

void on_break() {
    dos_set_break_handler(on_break);
    wputs(question_box, "Do you wish to terminate installation (Y/N)?");
    if (ask_yes_no(question_box, "yes_no.terminate")) exit_program();
}

void install_handlers() {
    g_saved.critical = dos_get_critical_handler();
    g_saved.on_break = dos_get_break_handler();
    g_saved.saved = true;
    dos_set_critical_handler(critical_error_handler);
    dos_set_break_handler(on_break);
    // The divide-error vector has no stand-in on the virtual PC: a division by zero ends the host
    // process through its own signal, which the terminal front end turns into a restored terminal.
}

void restore_vectors() {
    if (!g_saved.saved) return;
    dos_set_critical_handler(g_saved.critical);
    dos_set_break_handler(g_saved.on_break);
}
