#include "builtins/launch_functions.h"

#include "files/drive_table.h"
#include "runtime/alloc.h"
#include "runtime/run_record.h"
#include "runtime/swap_launch.h"
#include "script/arguments.h"
#include "script/compiler.h"
#include "script/lexer.h"
#include "script/reader.h"
#include "script/strings.h"
#include "ui/save_stack.h"

#include <string>

namespace {

// The places a memory file may go: every fixed disk, "C:;D:;".
std::string fixed_disks() {
    std::string list;
    for (int i = 0; i < 26; ++i)
        if (drive_table(i).kind == kDriveFixed) list += std::string(1, static_cast<char>('A' + i)) + ":;";
    return list;
}

// Runs the command; the program's exit code, sign-extended, becomes the result. The screen as it was
// before comes back when it was saved.
void launch_command(char*& command, Variable& self) {
    bool saved = prepare_launch();
    swap_launch(fixed_disks().c_str(), 0, command);
    self.int_value = static_cast<int16_t>(launch_exit_code());
    record_program(command, launch_exit_code());
    if (saved) scr_pop();
    EMemFree(&command);
}

// ([s command, w, n, w]): the numbers are read and not used.
void launch_list(Project& project, DosHandle handle, Variable& self) {
    char* command = nullptr;
    uint16_t w1 = 0, w2 = 0;
    int32_t n = 0;
    int given = get_args(project, handle,
                         {arg_optional(), arg_text(command), arg_word(w1), arg_long(n), arg_word(w2)});
    if (given == 0 || !command) return;
    launch_command(command, self);
}

} // namespace

void b_system(Project& project, DosHandle handle, Variable& self) {
    int c = next_nonblank(handle);
    unreadch(c);
    if (c == '"') {
        char* command = get_str(handle, project, 1);
        if (command) launch_command(command, self);
    } else if (c == '(') {
        launch_list(project, handle, self);
    }
}

void b_spawn(Project& project, DosHandle handle, Variable& self) {
    launch_list(project, handle, self);
}
