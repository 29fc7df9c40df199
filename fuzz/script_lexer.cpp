// Arbitrary bytes as a script, read by the lexer and run through the statements that the script layer
// serves: conditionals, assignments, declarations, variable references with built-in calls, quoted
// strings, file names and expressions. Nothing may crash or hang; every stop of the run must come with
// one of the program's own messages in a box, and with exit status 0 or 1.
#include "files/drive_table.h"
#include "platform/bios/keyboard.h"
#include "platform/machine/machine.h"
#include "platform/dos/process.h"
#include "platform/bios/video.h"
#include "runtime/alloc.h"
#include "runtime/exit_hooks.h"
#include "script/arguments.h"
#include "script/assign.h"
#include "script/expressions.h"
#include "script/lexer.h"
#include "script/reader.h"
#include "script/script_state.h"
#include "script/strings.h"
#include "script/variables.h"
#include "ui/key_reader.h"
#include "ui/screen.h"
#include "ui/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string g_dir;
bool g_box_shown = false;

void note_key_wait() {
    for (int slot = 1; slot < kWindowSlots; ++slot) {
        Window* w = window_record(slot);
        if (w && (w->flags & kBoxShown) && w->line_count > 0) g_box_shown = true;
    }
}

// @F(n [, w, s, ch]): every slot type; @T("text"): a text result; @G: a one-time value.
void f_handler(Project& project, DosHandle handle, Variable& self) {
    int32_t n = 0;
    uint16_t w = 0;
    char* s = nullptr;
    uint8_t ch = 0;
    get_args(project, handle, {arg_long(n), arg_optional(), arg_word(w), arg_text(s), arg_char(ch)});
    self.int_value = n + w + ch;
    if (s) EMemFree(&s);
}
void t_handler(Project& project, DosHandle handle, Variable& self) {
    char* s = nullptr;
    get_args(project, handle, {arg_text(s)});
    set_var_text(self, s);
    EMemFree(&s);
}
void g_handler(Project&, DosHandle, Variable& self) {
    self.char_value = 'C';
    self.flags &= uint8_t(~kVarFunction);
}
int group_query(Project&, uint8_t letter) {
    return letter == 'A';
}
int option_query(Project&, uint16_t number) {
    return number < 10;
}

void start_run(Project& project) {
    EMemFreeAll();
    reset_script_state();
    clear_exit_hooks();
    set_exit_code(0);
    bios_clear_keys();
    get_key_reset();
    video_reset();
    vinit(nullptr);
    set_selection_queries({group_query, option_query});
    project = Project{};
    set_var_text(*insert_var(project, "@SCRIPTFILE", kVarQString, kVarReadOnly), "C:\\F.TXT");
    insert_var(project, "SIMULATE", kVarInteger, 0);
    insert_var(project, "@N", kVarInteger, 0)->int_value = 5;
    set_var_text(*insert_var(project, "@STR", kVarQString, 0), "text");
    set_var_text(*insert_var(project, "@SUBDIR", kVarDir, 0), "\\TOOLS\\");
    insert_var(project, "@DRV", kVarDrive, 0)->char_value = 'C';
    insert_var(project, "@BY", kVarByte, 0);
    insert_var(project, "@RAMTOTAL", kVarInteger, kVarReadOnly | kVarSimSettable);
    project.outdrive_var = insert_var(project, "@OUTDRIVE", kVarDrive, 0);
    register_builtin(project, "@F", kVarInteger, f_handler);
    register_builtin(project, "@T", kVarQString, t_handler);
    register_builtin(project, "@G", kVarDrive, g_handler);
    // Enough keys for any report: Esc for the error box, then the termination notice.
    for (int i = 0; i < 4; ++i) bios_push_key(0x011B);
}

void run_statements(Project& project, DosHandle handle) {
    for (;;) {
        int code = get_token(handle, project, 1);
        if (code == kTokEnd) return;
        if (conditional(handle, project, code)) continue;
        if (assign(handle, project, code)) continue;
        switch (code) {
        case kTokName: lookup_var(project, handle, lexer.token_text, 1); break;
        case kTokDefineVars: declare_block(handle, project); break;
        case kTokLParen:
            int_expression(project, handle);
            get_token(handle, project, 1);
            break;
        default: break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/pakvero-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) std::abort();
    g_dir = made;
    MachineProfile m = machine_default();
    for (auto& d : m.drives) d = DriveProfile{};
    m.drives[2].present = true;
    m.drives[2].host_dir = g_dir;
    std::string error;
    if (!machine_install(m, error)) std::abort();
    set_exit_trap(true);
    video_reset();
    vinit(nullptr); // the drive scan shows a note while it asks DOS
    scan_drives();
    bios_set_key_source(nullptr);
    bios_set_key_wait_hook(note_key_wait);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    static Project project;
    start_run(project);
    std::string path = g_dir + "/F.TXT";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    DosHandle handle = kNoHandle;
    if (dos_open("C:\\F.TXT", kOpenRead, handle) != DosError::None) std::abort();
    reader_prepare();
    g_box_shown = false;
    try {
        // The first byte chooses the entry: the statement loop, or the readers called directly.
        uint8_t mode = size ? data[0] % 4 : 0;
        if (mode == 2) {
            char* s = get_str(handle, project, 1);
            EMemFree(&s);
        } else if (mode == 3) {
            char* s = get_fname(project, handle, 1);
            EMemFree(&s);
        }
        run_statements(project, handle);
    } catch (const HostExit& e) {
        if ((e.status != 0 && e.status != 1) || !g_box_shown) std::abort();
    }
    dos_close(handle);
    return 0;
}
