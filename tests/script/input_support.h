// Test support for the question blocks: a machine with drives of chosen kinds, the central variables
// the blocks default to, and a block run on a small script with keys pushed.
#pragma once

#include "script/blocks.h"
#include "script/input_subdir.h"
#include "script_support.h"

#include <string>
#include <vector>

struct DriveSetup {
    char letter;
    DriveKind kind = DriveKind::Fixed;
    bool no_disk = false;
};

class InputTest : public ScriptTest {
  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        trim_dir_reset();
        project.outdrive_var = insert_var(project, "@OUTDRIVE", kVarDrive, 0);
        project.subdir_var = insert_var(project, "@SUBDIR", kVarDir, 0);
        insert_var(project, "@ASSUMEHARDDISK", kVarInteger, 0);
        set_text_window(1, 1, 23, 78); // inside the installation screen's frame
        set_cursor(1, 1);
    }

    void start_pc(const std::vector<DriveSetup>& drives) {
        MachineProfile m = machine_default();
        for (auto& d : m.drives) d = DriveProfile{};
        m.cdrom.drives.clear();
        for (const DriveSetup& s : drives) {
            DriveProfile& d = m.drives[s.letter - 'A'];
            d.present = true;
            d.kind = s.kind;
            d.no_disk = s.no_disk;
            if (!s.no_disk) {
                d.host_dir = s.letter == 'C' ? dir.path : dir.sub(std::string(1, s.letter));
                std::filesystem::create_directories(d.host_dir);
            }
            if (s.kind == DriveKind::CdRom) m.cdrom.drives.push_back(s.letter);
        }
        m.cdrom.present = !m.cdrom.drives.empty();
        m.start_drive = 'C';
        m.write_behind = false; // what the script makes is on the host at once
        std::string error;
        ASSERT_TRUE(machine_install(m, error)) << error;
        scan_drives();
    }

    // Runs the block handler on the script (the text after the opening keyword) with the keys queued.
    // The exit status, or -1 when the handler returned (then left_by_goto says how).
    template <class Handler>
    int run_block(Handler handler, const std::string& script, std::initializer_list<uint16_t> keys = {}) {
        open_script(script);
        push_keys(keys);
        return run_to_exit([&] { left_by_goto = handler(handle, project); });
    }

    // The report of a block that stops the run, as the error box shows it.
    template <class Handler> Stop stop_block(Handler handler, const std::string& script) {
        open_script(script);
        return stop_of([&] { handler(handle, project); });
    }

    // The texts of a list's rows at a key wait, from row 5, each cut to width characters at col.
    static std::vector<std::string> list_rows(const KeyWait& wait, int col, int width, int rows) {
        std::vector<std::string> out;
        for (int r = 0; r < rows; ++r) {
            std::string text = wait.rows[5 + r].substr(col, width);
            text.erase(text.find_last_not_of(' ') + 1);
            out.push_back(text);
        }
        return out;
    }
    // The row (from 0) of the highlighted item of a list at a key wait.
    static int highlighted(const KeyWait& wait, int col) {
        for (int r = 5; r < kVideoRows; ++r)
            if (static_cast<uint8_t>(wait.attrs[r][col]) == 0xF0) return r - 5;
        return -1;
    }

    bool left_by_goto = false;
};

namespace input_keys {
using namespace ui_keys;
constexpr uint16_t kSpace = 0x3920;
} // namespace input_keys
