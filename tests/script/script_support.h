// Test support for the script layer: a machine whose C: is a scratch directory, a fresh screen and
// script state, scripts written to C: and opened through DOS, and the run's end captured with the
// lines of the box that was shown.
#pragma once

#include "files/drive_table.h"
#include "platform/machine/machine.h"
#include "platform/temp_dir.h"
#include "runtime/alloc.h"
#include "script/lexer.h"
#include "script/reader.h"
#include "script/script_state.h"
#include "script/strings.h"
#include "script/variables.h"
#include "ui/ui_capture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

constexpr uint16_t kEscKey = 0x011B;

// How a run ended: the exit status (-1 when it did not end) and the lines of the box at the first key
// wait (the error box, unless the test names another).
struct Stop {
    int status = -1;
    std::vector<std::string> lines;
};

class ScriptTest : public ::testing::Test {
  protected:
    TempDir dir;
    Project project{};
    DosHandle handle = kNoHandle;

    // drives: the letters to map (C: is the scratch directory, the others subdirectories of it).
    void start_machine(const std::string& drives = "C") {
        MachineProfile m = machine_default();
        for (auto& d : m.drives) d = DriveProfile{};
        for (char letter : drives) {
            DriveProfile& d = m.drives[letter - 'A'];
            d.present = true;
            d.host_dir = letter == 'C' ? dir.path : dir.sub(std::string(1, letter));
            std::filesystem::create_directories(d.host_dir);
        }
        m.start_drive = 'C';
        m.write_behind = false; // what the script makes is on the host at once
        std::string error;
        ASSERT_TRUE(machine_install(m, error)) << error;
        scan_drives();
    }

    void SetUp() override {
        start_ui(); // releases every block first
        reset_script_state();
        start_machine();
        insert_var(project, "@SCRIPTFILE", kVarQString, kVarReadOnly);
        set_var_text(*find_var("@SCRIPTFILE"), "C:\\S.TXT");
        insert_var(project, "SIMULATE", kVarInteger, 0);
    }

    void TearDown() override {
        if (handle != kNoHandle) dos_close(handle);
        EMemFreeAll();
        reset_script_state();
        machine_reset();
    }

    // A fresh start for the next case of a table: no keys, no waits, exit code 0. The screen and the
    // blocks stay (start_ui would release the test's variables).
    void next_case() {
        bios_clear_keys();
        key_waits().clear();
        set_exit_code(0);
    }

    void write_file(const std::string& name, const std::string& bytes) {
        std::ofstream(dir.sub(name), std::ios::binary) << bytes;
    }

    // The text as the script C:\S.TXT, opened and read from its first byte on line 1.
    DosHandle open_script(const std::string& text) {
        if (handle != kNoHandle) dos_close(handle);
        write_file("S.TXT", text);
        EXPECT_EQ(dos_open("C:\\S.TXT", kOpenRead, handle), DosError::None);
        reader_prepare();
        lexer.pending = false;
        arg_save_area.top = 0; // a run stopped inside a string leaves its saved texts
        return handle;
    }

    int token() { return get_token(handle, project, 1); }

    template <class F> Stop stop_of(F f, int box = -1) {
        push_keys({kEscKey, 0x1C0D, 0x1C0D});
        Stop s;
        s.status = run_to_exit(f);
        if (!key_waits().empty()) s.lines = lines_at_wait(key_waits()[0], box < 0 ? error_box : box);
        return s;
    }

    // The lines of a syntax error at a line, as the error box shows them.
    static std::vector<std::string> syntax_lines(unsigned long line, const std::string& text,
                                                 const char* verdict) {
        std::vector<std::string> lines = {
            "SCRIPT FILE: C:\\S.TXT LINE: " + std::to_string(line) + " SYNTAX ERROR:", ""};
        std::string quoted = "\"" + text + "\"";
        size_t start = 0;
        for (size_t nl; (nl = quoted.find('\n', start)) != std::string::npos; start = nl + 1)
            lines.push_back(quoted.substr(start, nl - start));
        lines.push_back(quoted.substr(start));
        lines.insert(lines.end(), {"", verdict, "", "Press the [Esc] key..."});
        return lines;
    }
    static std::vector<std::string> unexpected(unsigned long line, const std::string& text) {
        return syntax_lines(line, text, "was not expected");
    }
    static std::vector<std::string> expected(unsigned long line, const std::string& text) {
        return syntax_lines(line, text, "expected but not found");
    }
    static std::vector<std::string> error_lines(const std::string& text) {
        return {text, "Press the [Esc] key..."};
    }
};
