// Test support for the declaration blocks: the central variables of a project on C:\APP\, drive A: a
// floppy drive with a disk of a chosen size, and the disk, library and file records made readable.
#pragma once

#include "records/declarations.h"
#include "script/blocks.h"
#include "script/disk_state.h"
#include "script/selection.h"
#include "script_support.h"

#include <string>

class DeclTest : public ScriptTest {
  protected:
    Variable* outdrive = nullptr;
    Variable* subdir = nullptr;

    // C: fixed (the scratch directory), A: removable with a disk of floppy_bytes, D: fixed, R: remote
    // (a kind the scan cannot tell).
    void start_drives(int64_t floppy_bytes = 1457664) {
        MachineProfile m = machine_default();
        for (auto& d : m.drives) d = DriveProfile{};
        auto map = [&](char letter, DriveKind kind, int64_t capacity) {
            DriveProfile& d = m.drives[letter - 'A'];
            d.present = true;
            d.kind = kind;
            d.host_dir = letter == 'C' ? dir.path : dir.sub(std::string(1, letter));
            std::filesystem::create_directories(d.host_dir);
            d.capacity = capacity;
            d.free = capacity;
        };
        map('A', DriveKind::Removable, floppy_bytes);
        map('C', DriveKind::Fixed, 100 * 1024 * 1024);
        map('D', DriveKind::Fixed, 100 * 1024 * 1024);
        map('R', DriveKind::Remote, 100 * 1024 * 1024);
        m.start_drive = 'C';
        m.write_behind = false; // what the script makes is on the host at once
        std::string error;
        ASSERT_TRUE(machine_install(m, error)) << error;
        scan_drives();
    }

    void SetUp() override {
        ScriptTest::SetUp();
        start_drives();
        outdrive = project.outdrive_var = insert_var(project, "@OUTDRIVE", kVarDrive, 0);
        subdir = project.subdir_var = insert_var(project, "@SUBDIR", kVarDir, 0);
        project.name_var = insert_var(project, "@NAME", kVarQString, 0);
        project.version_var = insert_var(project, "@VERSION", kVarQString, 0);
        insert_var(project, "REQUIRES_HARDDISK", kVarInteger, 0);
        insert_var(project, "@ASSUMEHARDDISK", kVarInteger, 0);
        outdrive->char_value = 'C';
        set_var_text(*subdir, "\\APP\\");
        use_selection_queries();
    }

    // Runs a block handler over the text; the Stop of a run that ended, status -1 when it returned.
    template <class F> Stop run(const std::string& text, F handler) {
        next_case();
        open_script(text);
        return stop_of([&] { handler(handle, project); });
    }
    Stop disk(const std::string& text) { return run(text, define_disk); }

    static std::string text(const char* s) { return s ? s : "(null)"; }

    // "LIB: FILE>OUT [label] ..." for every library and file of every disk.
    std::string listing() const {
        std::string out;
        for (DiskDef* d = project.disks; d; d = d->next) {
            out += "|";
            for (FileEntry* lib = d->entries; lib; lib = lib->next) {
                out += text(lib->name) + ":";
                for (FileEntry* f = lib->members; f; f = f->next) {
                    out += " " + text(f->name) + ">" + (f->out_name == f->name ? "=" : text(f->out_name));
                    if (f->disk_label) out += " [" + text(f->disk_label) + "]";
                }
                out += ";";
            }
        }
        return out;
    }
};
