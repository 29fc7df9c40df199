#include "runtime/swap_launch.h"

#include "platform/bios/heap.h"
#include "platform/bios/video.h"
#include "platform/dos/dos.h"
#include "platform/dos/exec_why.h"
#include "platform/machine/machine.h"
#include "platform/machine/run_options.h"
#include "platform/shell/shell.h"
#include "runtime/memory_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kTailLength = 123;

enum class SwapMedium { None, Xms, Ems, File };

struct LaunchState {
    uint16_t exit_code = kNoExitCode;
};

LaunchState& launch() {
    static LaunchState s;
    return s;
}

// During the launch a critical error fails the call, and Ctrl-Break waits for the child's end.
uint8_t fail_critical(uint16_t, uint16_t, const void*) {
    return 3;
}
void ignore_break() {}

struct SavedHandlers {
    CriticalHandler critical = dos_get_critical_handler();
    BreakHandler on_break = dos_get_break_handler();
    SavedHandlers() {
        dos_set_critical_handler(fail_critical);
        dos_set_break_handler(ignore_break);
    }
    ~SavedHandlers() {
        dos_set_critical_handler(critical);
        dos_set_break_handler(on_break);
    }
    SavedHandlers(const SavedHandlers&) = delete;
    SavedHandlers& operator=(const SavedHandlers&) = delete;
};

struct SavedVideo {
    uint8_t mode = bios_get_mode();
    uint16_t shape = bios_get_cursor_shape();
    uint8_t row = 0, col = 0;
    std::vector<uint8_t> cells; // the command interpreter writes on the screen too
    SavedVideo() {
        bios_get_cursor(row, col);
        if (const uint8_t* memory = video_memory(video_display_segment()))
            cells.assign(memory, memory + kVideoBytes);
        // The child starts with an underline cursor in the text modes.
        if (mode < 4) bios_set_cursor_shape(0x0607);
        if (mode == 7) bios_set_cursor_shape(0x0C0D);
    }
    ~SavedVideo() {
        if (bios_get_mode() != mode) bios_set_mode(mode);
        if (uint8_t* memory = video_memory(video_display_segment()); memory && !cells.empty())
            std::copy(cells.begin(), cells.end(), memory);
        bios_set_cursor_shape(shape);
        bios_set_cursor(row, col);
    }
    SavedVideo(const SavedVideo&) = delete;
    SavedVideo& operator=(const SavedVideo&) = delete;
};

// COMSPEC as the environment block the installer was started with holds it.
std::string interpreter_path() {
    for (const std::string& entry : machine().environment)
        if (entry.size() > 8 && entry.compare(0, 8, "COMSPEC=") == 0) return entry.substr(8);
    return "C:\\COMMAND.COM";
}

bool interpreter_present() {
    DosFindRecord record{};
    return dos_find_first(interpreter_path().c_str(), 0x27, record) == DosError::None;
}

// XMS takes the memory when the driver is 2.00 or later and a block of that many kilobytes is free;
// EMS when the manager is 3.2 or later with that many 16 KB pages free.
SwapMedium choose_medium(size_t bytes) {
    size_t paragraphs = (bytes + 15) / 16;
    const MachineProfile& m = machine();
    if (m.xms.present && m.xms.version >= 0x0200 && m.xms.largest_kb >= paragraphs / 64 + 1)
        return SwapMedium::Xms;
    if (m.ems.present && m.ems.version >= 0x32 && m.ems.free_pages >= paragraphs / 1024 + 1)
        return SwapMedium::Ems;
    return SwapMedium::File;
}

} // namespace

std::string command_tail(const char* command, bool& interactive) {
    std::string tail;
    interactive = !command || !*command;
    for (const char* p = command; p && *p && *p != '\r' && tail.size() < kTailLength; ++p)
        if (*p != '\n') tail += *p;
    return tail;
}

uint16_t swap_launch(const char* places, uint16_t memory_kb, const char* command) {
    LaunchState& s = launch();
    s.exit_code = kNoExitCode;
    (void)memory_kb; // the callers ask for all: the whole heap goes
    SavedHandlers handlers;
    if (!interpreter_present()) {
        exec_note_why("the command interpreter named by COMSPEC is not on the drives");
        return kLaunchNoInterpreter;
    }
    // A dry run starts nothing and takes every program to end well; the interpreter must be there all
    // the same, as a launch without it fails for real too.
    if (run_options.dry_run) {
        s.exit_code = 0;
        return kLaunchDone;
    }
    bool interactive = false;
    std::string tail = command_tail(command, interactive);

    std::vector<uint8_t> image;
    MemoryFile file;
    size_t used = heap_used_bytes();
    // XMS and EMS keep what they are given: only the memory file can be lost meanwhile.
    SwapMedium medium = used > 0 ? choose_medium(used) : SwapMedium::None;
    if (medium == SwapMedium::File) {
        image = heap_image();
        uint16_t status = write_memory_file(places, image, file);
        if (status != 0) {
            exec_note_why("no fixed disk has room for the memory file");
            return status;
        }
    }
    {
        SavedVideo video;
        uint16_t code = interactive ? shell_interactive() : shell_command(tail.c_str());
        s.exit_code = code;
        if (medium == SwapMedium::File) read_memory_file(file, image.size());
    }
    return kLaunchDone;
}

uint16_t launch_exit_code() {
    return launch().exit_code;
}
