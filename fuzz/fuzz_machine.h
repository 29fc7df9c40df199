// The virtual PC of the fuzz targets: C: in a scratch directory, the screen up, Esc keys waiting for any
// box, and the end of the run thrown instead of taken.
#pragma once

#include "platform/bios/keyboard.h"
#include "platform/dos/dos.h"
#include "platform/dos/process.h"
#include "platform/machine/machine.h"
#include "press/codec_state.h"
#include "runtime/alloc.h"
#include "runtime/exit_hooks.h"
#include "ui/screen.h"

#include <cstdio>
#include <cstdlib>
#include <string>

inline std::string fuzz_drive() {
    static std::string dir = [] {
        char pattern[] = "/tmp/pakvero-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) std::abort();
        MachineProfile m = machine_default();
        for (auto& d : m.drives) d = DriveProfile{};
        m.drives[2].present = true;
        m.drives[2].host_dir = made;
        m.start_drive = 'C';
        std::string error;
        if (!machine_install(m, error)) std::abort();
        set_exit_trap(true);
        clear_exit_hooks();
        vinit(nullptr);
        return std::string(made);
    }();
    return dir;
}

// Puts data in the file C:\FUZZ.DAT and opens it.
inline DosHandle fuzz_file(const uint8_t* data, size_t size) {
    const std::string host = fuzz_drive() + "/FUZZ.DAT";
    FILE* f = std::fopen(host.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    DosHandle h = kNoHandle;
    if (dos_open("C:\\FUZZ.DAT", kOpenRead, h) != DosError::None) std::abort();
    return h;
}

inline void fuzz_keys() {
    bios_clear_keys();
    for (int i = 0; i < 8; ++i) bios_push_key(0x011B);
}
