// Test support for the file operations and everything above them: a machine whose drives are scratch
// directories, a fresh screen with the boxes recorded at every key wait, and the end of the run trapped.
#pragma once

#include "platform/dos/dos.h"
#include "platform/machine/machine.h"
#include "platform/temp_dir.h"
#include "runtime/critical_error.h"
#include "ui/ui_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

// Keys of the answers.
namespace answer_keys {
constexpr uint16_t kR = 0x1352, kA = 0x1E41, kI = 0x1749, kY = 0x1559, kN = 0x314E, kEsc = 0x011B,
                   kEnter = 0x1C0D;
}

struct FilesTest : ::testing::Test {
    TempDir dir;

    // drives: TOML tables after [drives.X] headers; "@" in a path stands for the scratch directory.
    void boot(const std::string& drives, const std::string& extra = "") {
        // What the program makes is on the host at once.
        std::string text =
            "[dos]\nstart = \"C:\\\\\"\n" + extra + "\n" + drives + "\n[drives]\nwrite_behind = false\n";
        for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, dir.path);
        std::string error;
        ASSERT_TRUE(machine_load_from_text(text.c_str(), "pc.toml", error)) << error;
        start_ui();
        dos_set_critical_handler(critical_error_handler);
        last_error_text(nullptr);
    }

    // A scratch folder for a drive, made on demand.
    std::string folder(const std::string& name) {
        std::filesystem::create_directories(dir.sub(name));
        return dir.sub(name);
    }
    void host_file(const std::string& relative, const std::string& content) {
        std::filesystem::path p = dir.sub(relative);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }
    std::string host_read(const std::string& relative) {
        std::ifstream in(dir.sub(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    void TearDown() override {
        bios_set_key_wait_hook(nullptr);
        machine_reset();
    }
};

// The lines of the given box at each key wait where it was shown.
inline std::vector<std::vector<std::string>> shown_lines(int slot) {
    std::vector<std::vector<std::string>> all;
    for (const KeyWait& w : key_waits()) {
        for (const ShownBox& b : w.boxes)
            if (b.slot == slot) all.push_back(b.lines);
    }
    return all;
}

inline const std::vector<std::string> kTerminatedLines = {
    "Execution terminated.", "Press any key to return to the operating system ..."};
