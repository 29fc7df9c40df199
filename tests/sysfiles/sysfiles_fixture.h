// Test support for the start-up file editors: a boot drive C: in a scratch directory, the change
// records built as the blocks build them, and keys answered one wait at a time (Enter unless told,
// Esc for the error box that waits for it).
#pragma once

#include "files/drive_table.h"
#include "files/files_fixture.h"
#include "platform/dos/dos_faults.h"
#include "records/sysfile_changes.h"
#include "runtime/alloc.h"
#include "script/keywords.h"
#include "script/path_pieces.h"
#include "script/variables.h"
#include "sysfiles/edit_state.h"
#include "sysfiles/startup_editors.h"

#include <deque>
#include <string>
#include <vector>

namespace systest {

using namespace answer_keys;

struct SetWish {
    int kind;
    std::string name, value;
};

// What a script asks for; mode defaults to changing the file directly.
struct Wish {
    std::vector<std::string> path, verbatim, devices;
    std::vector<SetWish> sets;
    uint16_t mode = kTokOverwrite;
    bool terse = false;
    uint16_t files = 0, buffers = 0;
    char lastdrive = 0;
};

inline char* kept(const std::string& text) {
    char* copy = nullptr;
    __EMemPerm(&copy, text.c_str());
    return copy;
}

inline SysFileChanges* changes_of(const Wish& w) {
    SysFileChanges* c = nullptr;
    EMemCalloc(&c, 1, sizeof(SysFileChanges), "test");
    for (size_t i = 0; i < w.path.size(); ++i) c->path_nodes[i] = kept(w.path[i]);
    for (size_t i = 0; i < w.verbatim.size(); ++i) c->verbatim[i] = kept(w.verbatim[i]);
    for (size_t i = 0; i < w.devices.size(); ++i) c->devices[i] = kept(w.devices[i]);
    SetVar** tail = &c->set_vars;
    for (const SetWish& s : w.sets) {
        SetVar* v = nullptr;
        if (s.kind == kTokSetReplace) {
            EMemCalloc(&v, 1, sizeof(SetVar), "test");
            EMemCalloc(&v->first, 1, sizeof(ValueNode), "test");
            v->first->text = kept(s.value);
            v->last = v->first;
        } else {
            v = build_node_list(s.value.c_str());
        }
        v->kind = uint16_t(s.kind);
        v->name = kept(s.name);
        *tail = v;
        tail = &v->next;
    }
    c->mode = w.mode;
    c->flags = w.terse ? 0 : kChangesVerbose;
    c->files = w.files;
    c->buffers = w.buffers;
    c->lastdrive = uint8_t(w.lastdrive);
    return c;
}

struct SysTest : FilesTest {
    Variable outdrive{}, subdir{};
    Project project{};
    std::string drives = "[drives.A]\nkind = \"removable\"\nno_disk = true\n"
                         "[drives.C]\npath = \"@/c\"\ncapacity = 10000000\nfree = 5000000\n";
    std::string dos = "boot_drive = \"C\"\n";

    void SetUp() override { start(); }

    void start() {
        std::filesystem::remove_all(dir.sub("c"));
        folder("c");
        boot(drives, dos);
        set_text_window(1, 1, 23, 78); // inside the installation screen's frame
        scan_drives();
        forget_boot_floppy();
        outdrive.type = kVarDrive;
        outdrive.char_value = 'C';
        subdir.type = kVarDir;
        subdir.text = const_cast<char*>("\\APP\\");
        project = Project{};
        project.outdrive_var = &outdrive;
        project.subdir_var = &subdir;
        answers().clear();
        default_key() = kEnter;
        bios_set_key_wait_hook(answer_next);
    }

    static std::deque<uint16_t>& answers() {
        static std::deque<uint16_t> keys;
        return keys;
    }
    // The key for every wait the answers do not cover: any key takes a notice; R or A answers a retry.
    static uint16_t& default_key() {
        static uint16_t key = kEnter;
        return key;
    }
    static void answer_next() {
        record_key_wait();
        uint16_t key = default_key();
        if (!answers().empty()) {
            key = answers().front();
            answers().pop_front();
        } else {
            std::vector<std::string> error = lines_at_wait(key_waits().back(), error_box);
            // The error box that waits for Esc gets it; a run that loops is ended.
            if ((!error.empty() && error.back() == "Press the [Esc] key...") || key_waits().size() > 200)
                key = kEsc;
        }
        bios_push_key(key);
    }

    // Runs an editor; the exit status, or -1 when it returned.
    int edit(void (*editor)(Project&)) {
        return run_to_exit([&] { editor(project); });
    }
    int autoexec(const Wish& w) {
        project.autoexec_changes = changes_of(w);
        return edit(edit_autoexec);
    }
    int config(const Wish& w) {
        project.config_changes = changes_of(w);
        return edit(edit_config);
    }

    bool exists(const std::string& name) { return std::filesystem::exists(dir.sub("c/" + name)); }
    std::string c_file(const std::string& name) { return exists(name) ? host_read("c/" + name) : "<none>"; }

    // Every box line shown at a key wait, in order.
    static std::vector<std::string> all_box_lines() {
        std::vector<std::string> out;
        for (const KeyWait& w : key_waits())
            for (const ShownBox& b : w.boxes) out.insert(out.end(), b.lines.begin(), b.lines.end());
        return out;
    }
    // The lines of the last box shown.
    static std::vector<std::string> last_box() {
        for (auto w = key_waits().rbegin(); w != key_waits().rend(); ++w)
            if (!w->boxes.empty()) return w->boxes.back().lines;
        return {};
    }
    // The window text (rows 1-23) once the boxes are gone, right blanks cut.
    static std::vector<std::string> report_rows() {
        std::vector<std::string> out;
        for (int r = 1; r < 24; ++r) {
            std::string row = screen_row(r).substr(1, 78);
            row.erase(row.find_last_not_of(' ') + 1);
            if (!row.empty()) out.push_back(row);
        }
        return out;
    }
};

} // namespace systest
