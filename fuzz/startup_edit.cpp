// The start-up file editors on any AUTOEXEC.BAT and CONFIG.SYS: both files changed directly with a few
// wishes of each kind, every box answered by Esc or by the keys after it. Whatever the file holds, the
// edit ends with the file whole and no scratch file left behind.
#include "files/drive_table.h"
#include "fuzz_machine.h"
#include "platform/bios/video.h"
#include "records/sysfile_changes.h"
#include "script/keywords.h"
#include "script/path_pieces.h"
#include "script/variables.h"
#include "sysfiles/edit_state.h"
#include "sysfiles/startup_editors.h"

#include <filesystem>

namespace {

// Copies a literal into an allocator block, as the change records hold plain char pointers; no
// caller here frees it.
char* kept(const char* text) {
    char* copy = nullptr;
    __EMemPerm(&copy, text);
    return copy;
}

SysFileChanges* autoexec_wishes() {
    SysFileChanges* c = nullptr;
    EMemCalloc(&c, 1, sizeof(SysFileChanges), "fuzz");
    c->path_nodes[0] = kept("C:\\TOOLS");
    c->path_nodes[1] = kept("D:\\BIN");
    c->verbatim[0] = kept("@ECHO OFF");
    c->set_vars = build_node_list("C:\\LIB;C:\\X");
    // build_node_list gets only the directories, so the kind and the variable name are filled in
    // afterwards. The text must yield at least one node, as the head is used without a null check.
    c->set_vars->kind = kTokSetAppend;
    c->set_vars->name = kept("LIB");
    c->mode = kTokOverwrite;
    c->flags = kChangesVerbose;
    return c;
}

SysFileChanges* config_wishes() {
    SysFileChanges* c = nullptr;
    EMemCalloc(&c, 1, sizeof(SysFileChanges), "fuzz");
    c->files = 40;
    c->buffers = 30;
    c->lastdrive = 'Q';
    c->devices[0] = kept("C:\\DOS\\HIMEM.SYS");
    c->mode = kTokOverwrite;
    c->flags = kChangesVerbose;
    return c;
}

// An empty input still leaves an empty file, since fopen creates it before the size is tested; the
// existence check at the end relies on that.
void put(const std::string& host, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(host.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// Each editor gets its own 16 keys, eight Esc and then eight Enter, as fuzz_keys empties the queue
// first.
void run(void (*editor)(Project&), Project& project) {
    try {
        fuzz_keys();
        for (int i = 0; i < 8; ++i) bios_push_key(0x1C0D);
        editor(project);
    } catch (const HostExit&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = fuzz_drive();
    // The drive is installed once per process, so what an earlier input left in memory, on the
    // screen and on disk is cleared here, before new records are allocated.
    EMemFreeAll();
    clear_exit_hooks();
    video_reset();
    vinit(nullptr);
    scan_drives();
    for (const char* name : {"AUTOEXEC.BAT", "AUTOEXEC.BAK", "CONFIG.SYS", "CONFIG.BAK"})
        std::filesystem::remove(dir + "/" + name);
    put(dir + "/AUTOEXEC.BAT", data, size);
    put(dir + "/CONFIG.SYS", data, size);
    Variable outdrive{}, subdir{};
    outdrive.type = kVarDrive;
    outdrive.char_value = 'C';
    subdir.type = kVarDir;
    // Points at a literal, so nothing may write to this text or free it.
    subdir.text = const_cast<char*>("\\APP\\");
    Project project{};
    project.outdrive_var = &outdrive;
    project.subdir_var = &subdir;
    forget_boot_floppy();
    project.autoexec_changes = autoexec_wishes();
    run(edit_autoexec, project);
    project.config_changes = config_wishes();
    run(edit_config, project);
    // These checks are reached even when an editor stopped with HostExit, because run catches it.
    for (const char* name : {"AUTOEXEC.BAT", "CONFIG.SYS"})
        if (!std::filesystem::exists(dir + "/" + name)) __builtin_trap();
    for (const char* name : {"AUTOEXEC.$$$", "AUTOEXEC.$BK", "CONFIG.$$$", "CONFIG.$BK"})
        if (std::filesystem::exists(dir + "/" + name)) __builtin_trap();
    return 0;
}
