// Codec tests on the virtual PC: C: is a scratch directory and the codec's buffers are fresh.
#pragma once

#include "platform/dos/dos.h"
#include "platform/machine/machine.h"
#include "platform/temp_dir.h"
#include "press/codec_state.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class DriveC : public ::testing::Test {
  protected:
    // As a member it outlives TearDown, so the machine is reset before the directory is deleted.
    TempDir c;

    void SetUp() override {
        reset_codec_state();
        MachineProfile m = machine_default();
        // Every drive of the default profile is cleared, so that the only one set up is index 2,
        // which is C:, on the scratch directory.
        for (auto& d : m.drives) d = DriveProfile{};
        m.drives[2].present = true;
        m.drives[2].host_dir = c.path;
        m.start_drive = 'C';
        std::string error;
        ASSERT_TRUE(machine_install(m, error)) << error;
    }
    void TearDown() override { machine_reset(); }

    // Writes on the host side, past DOS, and replaces a file of the same name.
    void put(const std::string& name, const std::vector<uint8_t>& data) {
        std::ofstream out(c.sub(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    std::vector<uint8_t> get(const std::string& name) {
        std::ifstream in(c.sub(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // A failed open is reported but does not stop the test; the caller closes the handle.
    static DosHandle open_read(const char* path) {
        DosHandle h = kNoHandle;
        EXPECT_EQ(dos_open(path, kOpenRead, h), DosError::None) << path;
        return h;
    }
    // A seek of 0 from the current place reports the position without moving it.
    static uint32_t position(DosHandle h) {
        uint32_t at = 0;
        dos_seek(h, 0, kSeekCur, at);
        return at;
    }
};
