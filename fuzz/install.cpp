// The whole installer on a mutated combined file (header line, script and library): the run starts as
// a process would, from A:\SETUP.EXE onto a scratch C: with little free space, answered by a fixed key
// script. Programs that the script starts run as /bin/true, and none takes the installer's place. A run that
// outlives its time gets Ctrl-Break again and again, so that a script looping for ever ends at the terminate
// question like any other.
#include "install/install.h"
#include "driver/run.h"
#include "files/dir_stack.h"
#include "files/env_store.h"
#include "platform/dos/dos.h"
#include "platform/dos/process.h"
#include "press/codec_state.h"
#include "runtime/alloc.h"
#include "runtime/exit_hooks.h"
#include "runtime/image_slots.h"
#include "script/finish.h"
#include "script/script_state.h"
#include "ui/key_reader.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxInput = 256 * 1024;
constexpr auto kRunTime = std::chrono::milliseconds(1500);
constexpr auto kBreakEvery = std::chrono::milliseconds(20);

const char kKeys[] = "Enter Enter y Enter Down Space Enter Tab Enter n Enter Esc n Enter Space Enter "
                     "Up Enter Esc y Enter Enter Esc y";

std::string g_dir;

// The watchdog: between start and stop of one input it raises the break once the input's time is up.
struct Watchdog {
    std::mutex lock;
    std::condition_variable changed;
    bool active = false;
    std::chrono::steady_clock::time_point deadline;
};
// Never destroyed: the thread waits on it until the process is gone.
Watchdog& g_watch = *new Watchdog;

void watch() {
    std::unique_lock<std::mutex> hold(g_watch.lock);
    for (;;) {
        if (!g_watch.active) {
            g_watch.changed.wait(hold);
            continue;
        }
        if (std::chrono::steady_clock::now() >= g_watch.deadline) dos_raise_break();
        g_watch.changed.wait_for(hold, kBreakEvery);
    }
}

void watch_input(bool on) {
    std::lock_guard<std::mutex> hold(g_watch.lock);
    g_watch.active = on;
    g_watch.deadline = std::chrono::steady_clock::now() + kRunTime;
    g_watch.changed.notify_all();
}

// A program that would take the installer's place ends the run instead: nothing the input installed
// runs on the host.
void replace_ends_run(const char*, const char*, const char*) {
    throw HostExit{0};
}

void empty_drive(const fs::path& dir) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/pakvero-fuzz-install-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) std::abort();
    g_dir = made;
    fs::create_directories(g_dir + "/a");
    fs::create_directories(g_dir + "/c");
    // COMSPEC on a drive the PC does not have: @Spawn and @System start nothing, so that no program a
    // fuzzed script writes onto the drive runs on the host.
    std::ofstream(g_dir + "/pc.toml") << "[dos]\nclock = \"1995-06-15 13:05:09\"\n"
                                         "environment = [\"COMSPEC=Q:\\\\COMMAND.COM\"]\n";
    setenv("PAKVERO_MACHINE", (g_dir + "/pc.toml").c_str(), 1);
    const std::string drives = "A=" + g_dir + "/a:removable,C=" + g_dir + "/c:free=2097152:capacity=8388608";
    setenv("PAKVERO_DRIVES", drives.c_str(), 1);
    setenv("PAKVERO_KEYS", kKeys, 1);
    unsetenv("PAKVERO_SCREEN");
    // The input is the whole combined file: no executable image in front of the header line.
    std::strcpy(image_length_slot.digits, "0");
    std::snprintf(self_name_format, std::strlen(self_name_format) + 1, "%%s\\SETUP.EXE");
    dos_set_program_image((g_dir + "/a/SETUP.EXE").c_str());
    set_exit_trap(true);
    std::thread(watch).detach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    {
        std::ofstream out(g_dir + "/a/SETUP.EXE", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    empty_drive(g_dir + "/c");
    // Each run begins as a new process would: the last run's records went with its blocks.
    reset_codec_state();
    install_forget();
    dir_stack_forget();
    putenv_store_forget();
    reset_script_state();
    get_key_reset();
    clear_exit_hooks();
    EMemFreeAll();
    set_exit_code(0);
    set_exec_replace(replace_ends_run);
    char name[] = "SETUP.EXE";
    char* argv[] = {name, nullptr};
    watch_input(true);
    try {
        pakvero_main(1, argv);
    } catch (const HostExit&) {
    }
    watch_input(false);
    return 0;
}
