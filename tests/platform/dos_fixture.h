// A virtual PC whose drives C: and D: are fresh host directories; A: has no disk.
#pragma once

#include "platform/dos/dos.h"
#include "platform/machine/machine.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

struct DosMachine : ::testing::Test {
    TempDir c, d;

    void SetUp() override {
        install([](MachineProfile&) {});
    }
    // Runs before the fixture's members are destroyed, so the machine is reset while both TempDir
    // objects still exist.
    void TearDown() override { machine_reset(); }

    // Each call starts from the default profile, so edits of earlier calls do not add up. The edit
    // runs after the settings here and may override them; drives are indexed from 0 = A:. A failed
    // ASSERT_TRUE leaves only this function, and the test itself goes on.
    template <class Edit> void install(Edit edit) {
        MachineProfile m = machine_default();
        m.drives = {};
        m.drives[0].present = true;
        m.drives[0].kind = DriveKind::Removable;
        m.drives[0].no_disk = true;
        m.drives[2].present = true;
        m.drives[2].host_dir = c.path;
        m.drives[3].present = true;
        m.drives[3].host_dir = d.path;
        m.write_behind = false; // what the program makes is on the host at once
        edit(m);
        std::string error;
        ASSERT_TRUE(machine_install(m, error)) << error;
    }

    static void put(const std::string& host, const std::string& text) { std::ofstream(host) << text; }
    // A missing file reads as an empty string, just as an empty one does.
    static std::string get(const std::string& host) {
        std::ifstream in(host);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    // The whole content of a DOS file, or "<error N>".
    static std::string read_dos(const char* path) {
        DosHandle h = kNoHandle;
        DosError e = dos_open(path, kOpenRead, h);
        if (e != DosError::None) return "<error " + std::to_string(static_cast<int>(e)) + ">";
        std::string out;
        char buffer[512];
        uint16_t done = 0;
        while (dos_read(h, buffer, sizeof buffer, done) == DosError::None && done) out.append(buffer, done);
        dos_close(h);
        return out;
    }
    // A short write returns None too, so pass written to see it; if the create fails, written is
    // left alone. The count is 16 bits wide, so the text may have at most 65535 bytes.
    static DosError write_dos(const char* path, const std::string& text, uint16_t* written = nullptr) {
        DosHandle h = kNoHandle;
        DosError e = dos_create(path, 0, h);
        if (e != DosError::None) return e;
        uint16_t done = 0;
        e = dos_write(h, text.data(), static_cast<uint16_t>(text.size()), done);
        if (written) *written = done;
        dos_close(h);
        return e;
    }
};
