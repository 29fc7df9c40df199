// Test support for the installation phase: libraries built in memory from our own record writer and
// compressor, a project with one disk and one library entry filled as the compiler fills it, a copy
// buffer and the decompressor set up as the run driver sets them up, and the progress lines read back
// from the screen.
#pragma once

#include "codec/crc.h"
#include "codec/lh5_encoder.h"
#include "codec/library_record.h"
#include "codec/member_blocks.h"
#include "files/drive_table.h"
#include "files/file_ops.h"
#include "files/files_fixture.h"
#include "install/install.h"
#include "install/install_state.h"
#include "install/read_lib.h"
#include "press/h_read.h"
#include "press/press.h"
#include "press/updcrc.h"
#include "runtime/run_buffers.h"
#include "script/keywords.h"
#include "script/variables.h"
#include "ui/reports.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace installtest {

using namespace answer_keys;

constexpr uint16_t kDate = 0x2081, kTime = 0x2000; // 1 April 1996, 04:00:00

struct Member {
    std::string name;
    std::string data;
    uint16_t method = kMethodStored;
    uint8_t type = kRecordMember;
    bool bad_header_crc = false;
    bool bad_block = false; // a compressed member with one payload byte changed
    int32_t crc_delta = 0;  // added to the recorded CRC of the installed file
    int64_t expanded = -1;  // the expanded size the record claims, when not the data's
    bool no_stored = false; // the record holds no stored bytes at all
};

inline std::vector<uint8_t> library_bytes(const std::vector<Member>& members) {
    std::vector<uint8_t> out;
    for (const Member& m : members) {
        std::vector<uint8_t> stored(m.data.begin(), m.data.end());
        if (m.method == kMethodCompressed) {
            std::vector<uint8_t> stream = lh5_encode(stored.data(), stored.size());
            stored = member_stored_form(stream.data(), stream.size());
            if (m.bad_block) stored[stored.size() / 2] ^= 0x40;
        }
        if (m.no_stored) stored.clear();
        LibraryRecord r;
        r.type = m.type;
        r.time = kTime;
        r.date = kDate;
        r.stored_size = static_cast<uint32_t>(stored.size());
        r.expanded_size =
            static_cast<uint32_t>(m.expanded >= 0 ? m.expanded : static_cast<int64_t>(m.data.size()));
        r.stored_crc =
            m.method == kMethodCompressed ? 0xFFFF : crc16_update(kCrcStart, stored.data(), stored.size());
        r.crc = static_cast<uint16_t>(crc16_update(kCrcStart, m.data.data(), m.data.size()) + m.crc_delta);
        r.part_flags = kPartEndsMember;
        r.method = m.method;
        std::strncpy(r.name, m.name.c_str(), 13);
        uint8_t raw[kRecordHeaderSize];
        encode_record_header(r, raw);
        if (m.bad_header_crc) raw[40] ^= 0x01;
        out.insert(out.end(), raw, raw + kRecordHeaderSize);
        out.insert(out.end(), stored.begin(), stored.end());
    }
    return out;
}

// Text that compresses, and bytes that do not.
inline std::string text_of(size_t size, unsigned seed = 1) {
    std::string s;
    while (s.size() < size) s += "member " + std::to_string(s.size() % (97 * seed)) + " of the library\r\n";
    s.resize(size);
    return s;
}
inline std::string noise_of(size_t size, uint64_t seed = 0x9E3779B97F4A7C15ull) {
    std::string s(size, 0);
    for (char& c : s) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        c = static_cast<char>(seed >> 32);
    }
    return s;
}

// The compiler's lists, built by hand.
struct Declared {
    Variable outdrive{}, indrive{}, subdir{};
    Project project{};
    DiskDef disk{};
    FileEntry library{};
    std::vector<std::unique_ptr<FileEntry>> members;
    std::vector<std::unique_ptr<std::string>> texts;

    Declared() {
        outdrive.type = kVarDrive;
        outdrive.char_value = 'C';
        indrive.type = kVarDrive;
        indrive.char_value = 'A';
        subdir.type = kVarDir;
        subdir.text = const_cast<char*>("\\APP\\");
        project.outdrive_var = &outdrive;
        project.indrive_var = &indrive;
        project.subdir_var = &subdir;
        project.disks = &disk;
        disk.entries = &library;
        library.name = const_cast<char*>("SETUP.RED");
        library.flags = kEntryLibrary;
    }
    Declared(const Declared&) = delete;
    Declared& operator=(const Declared&) = delete;
    // Empty lists again; the records point into this one, so it is rebuilt in place.
    void reset() {
        this->~Declared();
        new (this) Declared();
    }
    char* keep(const std::string& text) {
        texts.push_back(std::make_unique<std::string>(text));
        return texts.back()->data();
    }
    // name as declared; out: its output name when it differs (a full path makes the entry absolute).
    FileEntry& add(const std::string& name, const std::string& out = "", uint8_t flags = 0) {
        members.push_back(std::make_unique<FileEntry>());
        FileEntry& e = *members.back();
        e.flags = static_cast<uint8_t>(kEntryMember | flags);
        e.name = keep(name);
        if (name.find_first_of("*?") != std::string::npos) e.flags2 |= kEntry2Wild;
        if (!out.empty()) {
            e.out_name = keep(out);
            if (out.find(':') != std::string::npos) e.flags |= kEntryAbsolute;
        }
        if (members.size() > 1) members[members.size() - 2]->next = &e;
        library.members = members.front().get();
        return e;
    }
};

struct InstallTest : FilesTest {
    Declared d;
    std::string drives = "[drives.A]\npath = \"@/a\"\nkind = \"removable\"\n"
                         "[drives.C]\npath = \"@/c\"\ncapacity = 10000000\nfree = 5000000\n";

    void SetUp() override { start(); }
    // Fresh, empty drives each time.
    void start(uint16_t copy_size = 64000) {
        std::filesystem::remove_all(dir.sub("a"));
        std::filesystem::remove_all(dir.sub("c"));
        folder("a");
        folder("c");
        press_forget();
        h_read_forget();
        updcrc_forget();
        install_forget();
        boot(drives);
        scan_drives();
        key_waits().clear();
        uint16_t got = 0;
        EMemCallocLargest(&run_buffers.copy_start, copy_size, copy_size, &got, "init");
        run_buffers.copy_fill = run_buffers.copy_start;
        run_buffers.copy_end = run_buffers.copy_start + got;
        EMemCalloc(&run_buffers.crc_work, 1, 4096, "init");
        press(kPressSetUp | kPressExpand, kPressNormal, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
              0, nullptr, nullptr, 0, 0, 0);
        h_read_set_report(report_lines);
    }
    void TearDown() override {
        h_read_set_report(nullptr);
        run_buffers = RunBuffers{};
        install_forget();
        press_forget();
        h_read_forget();
        updcrc_forget();
        FilesTest::TearDown();
    }

    // Puts the library on drive A: after prefix bytes (the rest of a combined file) and opens it there.
    DosHandle put_library(const std::vector<Member>& members, const std::string& prefix = "") {
        std::vector<uint8_t> bytes = library_bytes(members);
        host_file("a/SETUP.EXE", prefix + std::string(bytes.begin(), bytes.end()));
        DosHandle h = kNoHandle;
        EXPECT_EQ(dos_open("A:\\SETUP.EXE", kOpenRead, h), DosError::None);
        uint32_t at = 0;
        dos_seek(h, static_cast<int32_t>(prefix.size()), kSeekSet, at);
        set_install_input(h, static_cast<uint32_t>(prefix.size()));
        return h;
    }

    // Keys given one at a time, when the program waits for one: a key pushed ahead would be taken by
    // the Esc check between pieces of work.
    static std::deque<uint16_t>& answers() {
        static std::deque<uint16_t> keys;
        return keys;
    }
    static void answer(std::initializer_list<uint16_t> keys) {
        answers().assign(keys);
        answer_hook();
    }
    static void answer_hook() {
        bios_set_key_wait_hook([] {
            record_key_wait();
            if (!answers().empty()) {
                bios_push_key(answers().front());
                answers().pop_front();
            }
        });
    }

    int run_install() {
        return run_to_exit([&] { install(d.project); });
    }

    static void dump_waits() {
        for (const KeyWait& w : key_waits()) {
            std::printf("-- wait\n");
            for (const ShownBox& b : w.boxes)
                for (const std::string& l : b.lines) std::printf("  %d| %s\n", b.slot, l.c_str());
        }
        for (const std::string& l : screen_lines()) std::printf("  screen| %s\n", l.c_str());
    }
    // The screen's non-empty rows, right blanks cut.
    static std::vector<std::string> screen_lines() {
        std::vector<std::string> lines;
        for (int r = 0; r < 25; ++r) {
            std::string row = screen_row(r);
            row.erase(row.find_last_not_of(' ') + 1);
            if (!row.empty()) lines.push_back(row);
        }
        return lines;
    }
};

} // namespace installtest
