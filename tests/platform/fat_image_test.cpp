// Drives on FAT disk images: the entry codec, the refusal of images that are no FAT12/FAT16 volume,
// and what DOS does on an image, checked from outside with fsck.fat and mtools.
#include "dos_fixture.h"
#include "fat_peers.h"
#include "platform/dos/dos.h"
#include "platform/drives/fat_entry.h"
#include "platform/drives/fat_image.h"
#include "platform/drives/fat_volume.h"
#include "platform/machine/machine.h"
#include "platform/shell/host_start.h"
#include "platform/shell/program_file.h"
#include "platform/shell/shell.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(FatEntry, NamesPackAndUnpack) {
    struct Case {
        const char* dos;
        const char* packed; // nullptr: refused
    };
    const Case cases[] = {
        {"README.TXT", "README  TXT"},
        {"A", "A          "},
        {"SETUP.EX", "SETUP   EX "},
        {"12345678.123", "12345678123"},
        {"NINECHARS.TXT", nullptr},
        {"NAME.LONG", nullptr},
        {"lower.txt", nullptr},
        {".TXT", nullptr},
        {"A B", nullptr},
        {"A.B.C", nullptr},
    };
    for (const Case& c : cases) {
        uint8_t packed[11];
        const bool ok = fat_name_pack(c.dos, packed);
        ASSERT_EQ(ok, c.packed != nullptr) << c.dos;
        if (!ok) continue;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(packed), 11), c.packed);
        std::string back;
        ASSERT_TRUE(fat_name_unpack(packed, back));
        EXPECT_EQ(back, c.dos);
    }
    // Names other systems wrote: lower case shows upper, as DOS shows it; a blank inside is invisible.
    std::string shown;
    EXPECT_TRUE(fat_name_unpack(reinterpret_cast<const uint8_t*>("readme  txt"), shown));
    EXPECT_EQ(shown, "README.TXT");
    EXPECT_FALSE(fat_name_unpack(reinterpret_cast<const uint8_t*>("MY FILE TXT"), shown));
}

TEST(FatEntry, SlotKindsAndTheBytesItDoesNotOwn) {
    struct Case {
        uint8_t first, attr;
        FatSlot kind;
    };
    const Case cases[] = {
        {0x00, 0x20, FatSlot::End},   {0xE5, 0x20, FatSlot::Free}, {'A', 0x0F, FatSlot::LongName},
        {'A', 0x08, FatSlot::Volume}, {'.', 0x10, FatSlot::Dot},   {'A', 0x10, FatSlot::Entry},
        {'A', 0x27, FatSlot::Entry},
    };
    for (const Case& c : cases) {
        uint8_t slot[32] = {};
        slot[0] = c.first;
        slot[11] = c.attr;
        EXPECT_EQ(fat_slot_kind(slot), c.kind) << int(c.first) << " " << int(c.attr);
    }
    uint8_t slot[32];
    for (int i = 0; i < 32; ++i) slot[i] = static_cast<uint8_t>(0xA0 + i);
    FatEntry e = fat_entry_decode(slot);
    EXPECT_EQ(e.time, 0xB7B6);
    EXPECT_EQ(e.date, 0xB9B8);
    EXPECT_EQ(e.cluster, 0xBBBAu);
    EXPECT_EQ(e.size, 0xBFBEBDBCu);
    e.size = 7;
    e.cluster = 0x1234;
    uint8_t out[32];
    std::memcpy(out, slot, 32);
    fat_entry_encode(e, out);
    // The creation stamps, case bits and high cluster word stay as another system wrote them.
    EXPECT_EQ(std::memcmp(out + 12, slot + 12, 10), 0);
    EXPECT_EQ(out[26], 0x34);
    EXPECT_EQ(out[28], 7);
}

struct ImageFile : ::testing::Test {
    TempDir dir;
    std::string image = dir.sub("disk.img");

    void patch(uint64_t offset, std::vector<uint8_t> bytes) {
        FILE* f = std::fopen(image.c_str(), "r+b");
        ASSERT_TRUE(f);
        std::fseek(f, static_cast<long>(offset), SEEK_SET);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
};

TEST_F(ImageFile, RefusedWithWhatIsWrong) {
    REQUIRE_FAT_PEERS();
    struct Case {
        const char* what;
        void (*damage)(ImageFile&);
        int partition;
        const char* problem;
    };
    const Case cases[] = {
        {"bytes per sector",
         [](ImageFile& t) {
             t.patch(11, {0x2C, 0x01});
         },
         0, "the boot sector gives 300 bytes per sector"},
        {"sectors per cluster", [](ImageFile& t) { t.patch(13, {3}); }, 0,
         "the boot sector gives 3 sectors per cluster"},
        {"no boot sector",
         [](ImageFile& t) {
             t.patch(0, {0, 0, 0});
         },
         0, "no boot sector of a FAT volume"},
        {"cut short", [](ImageFile& t) { ASSERT_EQ(truncate(t.image.c_str(), 100000), 0); }, 0,
         "the image is shorter than its volume"},
        {"FAT too small",
         [](ImageFile& t) {
             t.patch(22, {1, 0});
         },
         0, "the FAT is too small"},
        {"a partition asked of a floppy", [](ImageFile&) {}, 2, "no partition table"},
        {"tiny", [](ImageFile& t) { ASSERT_EQ(truncate(t.image.c_str(), 100), 0); }, 0,
         "too short for a disk image"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(fatpeer::make_floppy(image, 1440).status, 0);
        c.damage(*this);
        std::string problem;
        EXPECT_FALSE(image_drive_check(image, c.partition, problem)) << c.what;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.what << ": " << problem;
    }
    // Through the drive map: the file and the reason, before anything runs.
    ASSERT_EQ(fatpeer::make_floppy(image, 1440).status, 0);
    patch(11, {0x2C, 0x01});
    std::array<DriveProfile, 26> drives;
    std::string error;
    ASSERT_TRUE(machine_parse_drive_map(("C=" + image + ":image").c_str(), drives, error)) << error;
    MachineProfile m = machine_default();
    m.drives = drives;
    EXPECT_FALSE(machine_install(m, error));
    EXPECT_EQ(error,
              "machine profile: drive C: image " + image + ": the boot sector gives 300 bytes per sector");
    machine_reset();
}

TEST_F(ImageFile, HardDiskPartitionsChosenOrRefused) {
    REQUIRE_FAT_PEERS();
    ASSERT_EQ(fatpeer::make_hard_disk(image, 24, 2).status, 0);
    std::string problem;
    EXPECT_TRUE(image_drive_check(image, 0, problem)) << problem; // the first FAT partition
    EXPECT_TRUE(image_drive_check(image, 2, problem)) << problem;
    EXPECT_FALSE(image_drive_check(image, 1, problem));
    EXPECT_EQ(problem, "partition 1 is not a FAT12 or FAT16 partition (type 00h)");
    patch(446 + 16 + 4, {0x83});
    EXPECT_FALSE(image_drive_check(image, 0, problem));
    EXPECT_EQ(problem, "no FAT12 or FAT16 partition");
    // The profile's way: the image beside the profile, a partition chosen.
    patch(446 + 16 + 4, {0x06});
    tooltest::write_text(dir.sub("pc.toml"), "[drives.C]\nimage = \"disk.img\"\npartition = 2\n");
    ASSERT_TRUE(machine_load_from_file(dir.sub("pc.toml").c_str(), problem)) << problem;
    EXPECT_EQ(machine().drives[2].image_file, image);
    EXPECT_EQ(machine().drives[2].partition, 2);
    EXPECT_EQ(dos_get_free_space(3).bytes_per_sector, 512);
    machine_reset();
    // An image that may only be read is a write-protected disk.
    MachineProfile m = machine_default();
    m.drives[2] = DriveProfile{};
    m.drives[2].present = true;
    m.drives[2].image_file = image;
    m.drives[2].read_only = true;
    ASSERT_TRUE(machine_install(m, problem)) << problem;
    DosHandle h = kNoHandle;
    EXPECT_EQ(dos_create("C:\\NEW.TXT", 0, h), DosError::FailedCritical);
    DosFindRecord found{};
    EXPECT_EQ(dos_find_first("C:\\*.*", 0, found), DosError::NoMoreFiles); // reads go on as before
    machine_reset();
    tooltest::write_text(dir.sub("pc.toml"), "[drives.C]\nimage = \"disk.img\"\npath = \".\"\n");
    EXPECT_FALSE(machine_load_from_file(dir.sub("pc.toml").c_str(), problem));
    EXPECT_EQ(problem, "machine profile " + dir.sub("pc.toml") +
                           ":3: key drives.C.path: a drive has a path or an image, not both");
    std::array<DriveProfile, 26> drives;
    EXPECT_FALSE(machine_parse_drive_map(("C=" + image + ":image:partition=5").c_str(), drives, problem));
    EXPECT_FALSE(machine_parse_drive_map(("C=" + dir.path + ":partition=1").c_str(), drives, problem));
    EXPECT_FALSE(machine_parse_drive_map(("C=" + image + ":image:free=1000").c_str(), drives, problem));
}

// A virtual PC whose C: is a floppy image made by mkfs.fat.
struct ImageDriveTest : ImageFile {
    void mount(uint64_t offset = 0, int partition = 0) {
        offset_ = offset;
        MachineProfile m = machine_default();
        m.drives = {};
        m.drives[2].present = true;
        m.drives[2].image_file = image;
        m.drives[2].partition = partition;
        m.fixed_clock = true;
        m.clock_year = 1996, m.clock_month = 4, m.clock_day = 1, m.clock_hour = 4, m.clock_minute = 5;
        std::string error;
        ASSERT_TRUE(machine_install(m, error)) << error;
    }
    void TearDown() override { machine_reset(); } // closes the image and its lock

    static DosError write_file(const char* path, const std::string& text, uint16_t chunk = 0xFFFF) {
        DosHandle h = kNoHandle;
        DosError e = dos_create(path, 0, h);
        if (e != DosError::None) return e;
        for (size_t at = 0; at < text.size(); at += chunk) {
            uint16_t n = static_cast<uint16_t>(std::min<size_t>(chunk, text.size() - at)), done = 0;
            if ((e = dos_write(h, text.data() + at, n, done)) != DosError::None || done != n) break;
        }
        DosError closed = dos_close(h);
        return e != DosError::None ? e : closed;
    }
    static std::string read_file(const char* path) { return DosMachine::read_dos(path); }
    void expect_sound() {
        tooltest::Result r = fatpeer::fsck(image, offset_);
        EXPECT_EQ(r.status, 0) << r.output;
    }
    std::string mread(const std::string& dos) { return fatpeer::mread(image, dos, offset_); }
    std::string mdir(const std::string& dir) { return fatpeer::mtools("mdir " + dir, image, offset_).output; }

    static std::string pattern(size_t size, unsigned seed) {
        std::string s(size, 0);
        for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + i / 511) & 0xFF);
        return s;
    }

    uint64_t offset_ = 0;
};

TEST_F(ImageDriveTest, FilesAndDirectoriesReadBackWithMtools) {
    REQUIRE_FAT_PEERS();
    ASSERT_EQ(fatpeer::make_floppy(image, 1440).status, 0);
    // A file with a long name, written by another system, in the directory the run works in.
    tooltest::write_text(dir.sub("long.txt"), "kept\r\n");
    ASSERT_EQ(fatpeer::mtools("mmd ::GAMES", image).status, 0);
    ASSERT_EQ(
        fatpeer::mtools("mcopy " + dir.sub("long.txt") + " '::GAMES/Long-Named File.txt'", image).status, 0);
    mount();

    const std::string big = pattern(100000, 1), small = pattern(700, 2);
    ASSERT_EQ(dos_mkdir("C:\\GAMES\\DATA"), DosError::None);
    ASSERT_EQ(write_file("C:\\GAMES\\BIG.DAT", big, 1000), DosError::None); // many writes, many clusters
    ASSERT_EQ(write_file("C:\\GAMES\\DATA\\SMALL.TXT", small), DosError::None);
    ASSERT_EQ(write_file("C:\\EMPTY", ""), DosError::None);
    // More entries than one cluster of the directory holds: it grows.
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(write_file(("C:\\GAMES\\DATA\\F" + std::to_string(i) + ".TXT").c_str(), std::to_string(i)),
                  DosError::None);
    // A stamp given before the close is the file's.
    DosHandle h = kNoHandle;
    ASSERT_EQ(dos_create("C:\\GAMES\\DATED.TXT", 0, h), DosError::None);
    uint16_t done = 0;
    ASSERT_EQ(dos_write(h, "x", 1, done), DosError::None);
    ASSERT_EQ(dos_set_ftime(h, (15 << 9) | (6 << 5) | 15, (13 << 11) | (5 << 5) | 4), DosError::None);
    ASSERT_EQ(dos_close(h), DosError::None);
    ASSERT_EQ(dos_set_attr("C:\\GAMES\\DATA\\SMALL.TXT", kAttrReadOnly | kAttrHidden | kAttrArchive),
              DosError::None);
    ASSERT_EQ(dos_rename("C:\\GAMES\\DATA\\F0.TXT", "C:\\GAMES\\MOVED.TXT"), DosError::None);
    ASSERT_EQ(dos_rename("C:\\GAMES\\DATA\\F1.TXT", "C:\\GAMES\\DATA\\G1.TXT"), DosError::None);
    ASSERT_EQ(dos_delete("C:\\GAMES\\DATA\\F2.TXT"), DosError::None);
    ASSERT_EQ(dos_mkdir("C:\\GONE"), DosError::None);
    ASSERT_EQ(dos_rmdir("C:\\GONE"), DosError::None);

    // What DOS sees on the image.
    EXPECT_EQ(read_file("C:\\GAMES\\BIG.DAT"), big);
    EXPECT_EQ(read_file("C:\\GAMES\\LONG-N~1.TXT"), "kept\r\n");
    uint8_t attr = 0;
    ASSERT_EQ(dos_get_attr("C:\\GAMES\\DATA\\SMALL.TXT", attr), DosError::None);
    EXPECT_EQ(attr, kAttrReadOnly | kAttrHidden | kAttrArchive);
    EXPECT_EQ(dos_delete("C:\\GAMES\\DATA\\SMALL.TXT"), DosError::AccessDenied);
    EXPECT_EQ(dos_rmdir("C:\\GAMES\\DATA"), DosError::AccessDenied); // not empty
    machine_reset();

    // And what the peers see.
    expect_sound();
    EXPECT_EQ(mread("GAMES/BIG.DAT"), big);
    EXPECT_EQ(mread("GAMES/DATA/SMALL.TXT"), small);
    EXPECT_EQ(mread("GAMES/MOVED.TXT"), "0");
    EXPECT_EQ(mread("GAMES/DATA/G1.TXT"), "1");
    EXPECT_EQ(mread("GAMES/DATA/F39.TXT"), "39");
    EXPECT_EQ(mread("GAMES/DATA/F2.TXT"), "<unreadable>");
    EXPECT_EQ(mread("EMPTY"), "");
    const std::string games = mdir("::GAMES");
    EXPECT_NE(games.find("Long-Named File.txt"), std::string::npos) << games; // the long name kept
    EXPECT_NE(games.find("DATED    TXT         1 1995-06-15  13:05"), std::string::npos) << games;
    EXPECT_NE(games.find("BIG      DAT    100000 1996-04-01   4:05"), std::string::npos) << games;
    EXPECT_EQ(mdir("::GONE").find("SMALL"), std::string::npos);
    const std::string attrs = fatpeer::mtools("mattrib ::GAMES/DATA/SMALL.TXT ::GAMES/BIG.DAT", image).output;
    EXPECT_NE(attrs.find("A   HR     ::/GAMES/DATA/SMALL.TXT"), std::string::npos) << attrs;
    EXPECT_NE(attrs.find("A          ::/GAMES/BIG.DAT"), std::string::npos) << attrs;
}

TEST_F(ImageDriveTest, ReplacingAndReadingWhileWriting) {
    REQUIRE_FAT_PEERS();
    ASSERT_EQ(fatpeer::make_hard_disk(image, 24).status, 0);
    mount(fatpeer::kPartitionStart * 512ull);
    const std::string old_text = pattern(5000, 3), new_text = pattern(9000, 4);
    ASSERT_EQ(write_file("C:\\AUTOEXEC.BAT", old_text), DosError::None);
    ASSERT_EQ(write_file("C:\\AUTOEXEC.$$$", new_text), DosError::None);
    ASSERT_EQ(dos_replace("C:\\AUTOEXEC.$$$", "C:\\AUTOEXEC.BAT"), DosError::None);
    EXPECT_EQ(read_file("C:\\AUTOEXEC.BAT"), new_text);
    EXPECT_EQ(read_file("C:\\AUTOEXEC.$$$"), "<error 2>");
    // Overwritten by a create: the old data until the close, then the new.
    ASSERT_EQ(write_file("C:\\AUTOEXEC.BAT", "short"), DosError::None);

    // One file open twice: what one handle writes, the other reads.
    DosHandle w = kNoHandle, r = kNoHandle;
    ASSERT_EQ(dos_create("C:\\BOTH.DAT", 0, w), DosError::None);
    ASSERT_EQ(dos_open("C:\\BOTH.DAT", kOpenRead, r), DosError::None);
    uint16_t done = 0;
    const std::string chunk = pattern(3000, 5);
    ASSERT_EQ(dos_write(w, chunk.data(), 3000, done), DosError::None);
    // A file closed while a new one before it is still open stays visible on the disk.
    DosHandle open = kNoHandle;
    ASSERT_EQ(dos_mkdir("C:\\NEW"), DosError::None);
    ASSERT_EQ(dos_create("C:\\NEW\\OPEN.TXT", 0, open), DosError::None);
    ASSERT_EQ(write_file("C:\\NEW\\AFTER.TXT", "after"), DosError::None);
    EXPECT_EQ(mread("NEW/AFTER.TXT"), "after");
    ASSERT_EQ(dos_close(open), DosError::None);
    char back[3000];
    ASSERT_EQ(dos_read(r, back, 3000, done), DosError::None);
    EXPECT_EQ(done, 3000);
    EXPECT_EQ(std::string(back, done), chunk);
    // A write in the middle of what is there, through a seek.
    uint32_t pos = 0;
    ASSERT_EQ(dos_seek(w, 1000, kSeekSet, pos), DosError::None);
    ASSERT_EQ(dos_write(w, "MIDDLE", 6, done), DosError::None);
    ASSERT_EQ(dos_close(w), DosError::None);
    ASSERT_EQ(dos_close(r), DosError::None);
    std::string expected = chunk;
    expected.replace(1000, 6, "MIDDLE");
    EXPECT_EQ(read_file("C:\\BOTH.DAT"), expected);
    // A seek beyond the end and a write there: the gap reads as zeros.
    ASSERT_EQ(dos_open("C:\\BOTH.DAT", kOpenReadWrite, w), DosError::None);
    ASSERT_EQ(dos_seek(w, 10000, kSeekSet, pos), DosError::None);
    ASSERT_EQ(dos_write(w, "END", 3, done), DosError::None);
    ASSERT_EQ(dos_seek(w, 20, kSeekSet, pos), DosError::None);
    ASSERT_EQ(dos_close(w), DosError::None);
    expected += std::string(7000, '\0') + "END";
    machine_reset();

    expect_sound();
    EXPECT_EQ(mread("AUTOEXEC.BAT"), "short");
    EXPECT_EQ(mread("BOTH.DAT"), expected);
}

TEST_F(ImageDriveTest, SpaceAndAFullDisk) {
    REQUIRE_FAT_PEERS();
    ASSERT_EQ(fatpeer::make_floppy(image, 160, "-s 1 -r 64").status, 0);
    mount();
    DosFreeSpace before = dos_get_free_space(3);
    EXPECT_EQ(before.bytes_per_sector, 512);
    EXPECT_EQ(before.sectors_per_cluster, 1);
    EXPECT_EQ(before.total_clusters, 313); // 320 sectors less the boot sector, two FATs and the root
    ASSERT_EQ(write_file("C:\\A.DAT", pattern(5000, 6)), DosError::None);
    EXPECT_EQ(dos_get_free_space(3).available_clusters, before.available_clusters - 10);

    // Beyond the free space a write is cut short, without an error, as on DOS.
    DosHandle h = kNoHandle;
    ASSERT_EQ(dos_create("C:\\FULL.DAT", 0, h), DosError::None);
    const std::string block = pattern(60000, 7);
    uint16_t done = 0;
    uint32_t total = 0;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(dos_write(h, block.data(), 60000, done), DosError::None);
        total += done;
    }
    EXPECT_EQ(total, (before.available_clusters - 10) * 512u);
    ASSERT_EQ(dos_close(h), DosError::None);
    EXPECT_EQ(dos_get_free_space(3).available_clusters, 0);
    EXPECT_EQ(dos_mkdir("C:\\NOROOM"), DosError::AccessDenied);
    ASSERT_EQ(dos_delete("C:\\FULL.DAT"), DosError::None);
    // The root of a 160 KB floppy holds 64 entries; the 65th is refused.
    DosError e = DosError::None;
    int made = 1;
    while ((e = write_file(("C:\\R" + std::to_string(made) + ".TXT").c_str(), "r")) == DosError::None) ++made;
    EXPECT_EQ(e, DosError::AccessDenied);
    EXPECT_EQ(made, 64);
    machine_reset();
    expect_sound();
    EXPECT_EQ(mread("R63.TXT"), "r");
}

// A move to another directory copies the file first; a disk with no room for the copy still moves it.
TEST_F(ImageDriveTest, AMoveOnAFullDiskStillMovesTheFile) {
    REQUIRE_FAT_PEERS();
    ASSERT_EQ(fatpeer::make_floppy(image, 160, "-s 1 -r 64").status, 0);
    mount();
    const std::string text = pattern(5000, 30);
    ASSERT_EQ(dos_mkdir("C:\\SUB"), DosError::None);
    ASSERT_EQ(write_file("C:\\A.DAT", text), DosError::None);
    DosHandle h = kNoHandle;
    ASSERT_EQ(dos_create("C:\\FULL.DAT", 0, h), DosError::None);
    const std::string block = pattern(60000, 31);
    uint16_t done = 0;
    for (int i = 0; i < 4; ++i) ASSERT_EQ(dos_write(h, block.data(), 60000, done), DosError::None);
    ASSERT_EQ(dos_close(h), DosError::None);
    ASSERT_EQ(dos_get_free_space(3).available_clusters, 0);
    EXPECT_EQ(dos_rename("C:\\A.DAT", "C:\\SUB\\A.DAT"), DosError::None);
    EXPECT_EQ(read_file("C:\\SUB\\A.DAT"), text);
    machine_reset();
    expect_sound();
    EXPECT_EQ(mread("SUB/A.DAT"), text);
    EXPECT_EQ(mread("A.DAT"), "<unreadable>");
}

TEST_F(ImageDriveTest, ProgramsOnTheImageAreRefusedWithTheReason) {
    REQUIRE_FAT_PEERS();
    ASSERT_EQ(fatpeer::make_floppy(image, 720).status, 0);
    mount();
    ASSERT_EQ(write_file("C:\\GO.EXE", "#!/bin/sh\nexit 3\n"), DosError::None);
    EXPECT_EQ(dos_exec_program("C:\\GO.EXE", "GO.EXE", ""), DosError::AccessDenied);
    // A host program elsewhere (the test's own, on its folder's drive), with the current directory on
    // the image.
    EXPECT_EQ(shell_command(dos_program_path()), kNoExitCode);
    EXPECT_EQ(image_program_notes(),
              "C:\\GO.EXE was not started: programs on the disk image " + image +
                  " run only as real DOS programs, in the emulator of the [emulator] section.\n"
                  "No command runs in C:\\: programs on the disk image " +
                  image + " run only as real DOS programs, in the emulator of the [emulator] section.\n");
}

// A small installation on the image, with the N-th image write failing and every one after it, for
// every N: what the image holds is what a run killed there would leave.
TEST_F(ImageDriveTest, StoppedAtEveryWriteLeavesASoundImage) {
    REQUIRE_FAT_PEERS();
    const std::string old_text = pattern(1500, 8), kept = pattern(3000, 9);
    const std::string files[] = {pattern(2000, 10), pattern(600, 11), pattern(12000, 12)};
    auto install = [&] {
        dos_mkdir("C:\\APP");
        bool whole[3] = {};
        for (int i = 0; i < 3; ++i)
            whole[i] =
                write_file(("C:\\APP\\F" + std::to_string(i) + ".DAT").c_str(), files[i]) == DosError::None;
        write_file("C:\\AUTOEXEC.$$$", "new text\r\n");
        dos_replace("C:\\AUTOEXEC.$$$", "C:\\AUTOEXEC.BAT");
        write_file("C:\\KEEP.DAT", "overwritten"); // an old file overwritten
        return std::vector<bool>(whole, whole + 3);
    };
    uint32_t writes = 0;
    for (uint32_t n = 1;; ++n) {
        ASSERT_EQ(fatpeer::make_floppy(image, 360).status, 0);
        tooltest::write_text(dir.sub("old"), old_text);
        tooltest::write_text(dir.sub("kept"), kept);
        ASSERT_EQ(fatpeer::mtools("mcopy " + dir.sub("old") + " ::AUTOEXEC.BAT", image).status, 0);
        ASSERT_EQ(fatpeer::mtools("mcopy " + dir.sub("kept") + " ::KEEP.DAT", image).status, 0);
        mount();
        const uint32_t start = fat_write_count();
        fat_write_fault_arm(n);
        std::vector<bool> whole = install();
        fat_write_fault_arm(0);
        writes = fat_write_count() - start;
        machine_reset();
        SCOPED_TRACE("stopped at write " + std::to_string(n));
        EXPECT_EQ(fatpeer::unexpected_findings(image), std::vector<std::string>{});
        const std::string autoexec = mread("AUTOEXEC.BAT");
        EXPECT_TRUE(autoexec == old_text || autoexec == "new text\r\n") << autoexec.size();
        const std::string keep = mread("KEEP.DAT");
        EXPECT_TRUE(keep == kept || keep == "overwritten") << keep.size();
        for (int i = 0; i < 3; ++i)
            if (whole[i]) {
                EXPECT_EQ(mread("APP/F" + std::to_string(i) + ".DAT"), files[i]) << i;
            }
        if (n > writes) break; // the run went through without meeting the fault
    }
    EXPECT_GT(writes, 10u);
}

// Files that were on the image before the run, changed in place (overwritten inside and extended,
// truncated, appended to), moved to another directory and moved over a file in another directory, with
// the N-th image write failing and every one after it, for every N: each holds its old bytes or its
// new ones, whole, a moved file is under its old name or its new one or both (never neither), a file
// nothing touched stays as it was, and fsck.fat finds nothing that a stop may not leave.
TEST_F(ImageDriveTest, ChangedInPlaceAndMovedStoppedAtEveryWrite) {
    REQUIRE_FAT_PEERS();
    const std::string patch_old = pattern(5000, 20), cut_old = pattern(6000, 21), grow_old = pattern(700, 22),
                      moved = pattern(3000, 23), cfg_old = pattern(900, 24), cfg_new = pattern(2500, 25),
                      stay = pattern(4000, 26), inside = std::string(100, 'P'), tail = pattern(2000, 27);
    std::string patch_new = patch_old;
    patch_new.replace(3000, inside.size(), inside);
    patch_new += tail;
    const std::string cut_new = cut_old.substr(0, 2500), grow_new = grow_old + "tail";
    const std::pair<const char*, const std::string*> before[] = {
        {"PATCH.DAT", &patch_old}, {"CUT.DAT", &cut_old}, {"GROW.DAT", &grow_old},
        {"OLD/MOVE.DAT", &moved},  {"CFG.DAT", &cfg_old}, {"OLD/CFG.NEW", &cfg_new},
        {"OLD/STAY.DAT", &stay}};
    const std::string made = dir.sub("made.img");
    ASSERT_EQ(fatpeer::make_floppy(made, 360).status, 0);
    ASSERT_EQ(fatpeer::mtools("mmd ::OLD ::APP", made).status, 0);
    for (const auto& [dos, text] : before) {
        tooltest::write_text(dir.sub("file"), *text);
        ASSERT_EQ(fatpeer::mtools("mcopy " + dir.sub("file") + " ::" + dos, made).status, 0) << dos;
    }
    // Writes through one handle, as an installer patches a file it found; at -1 is the file's end.
    auto edit = [](const char* path, std::initializer_list<std::pair<int32_t, std::string>> steps) {
        DosHandle h = kNoHandle;
        if (dos_open(path, kOpenReadWrite, h) != DosError::None) return;
        for (const auto& [at, text] : steps) {
            uint32_t pos = 0;
            uint16_t done = 0;
            dos_seek(h, at < 0 ? 0 : at, at < 0 ? kSeekEnd : kSeekSet, pos);
            dos_write(h, text.data(), static_cast<uint16_t>(text.size()), done);
        }
        dos_close(h);
    };
    const std::string gone = "<unreadable>";
    uint32_t writes = 0;
    for (uint32_t n = 1;; ++n) {
        std::filesystem::copy_file(made, image, std::filesystem::copy_options::overwrite_existing);
        mount();
        const uint32_t start = fat_write_count();
        fat_write_fault_arm(n);
        edit("C:\\PATCH.DAT", {{3000, inside}, {-1, tail}});
        edit("C:\\CUT.DAT", {{2500, ""}});
        edit("C:\\GROW.DAT", {{-1, "tail"}});
        dos_rename("C:\\OLD\\MOVE.DAT", "C:\\APP\\MOVE.DAT");
        dos_replace("C:\\OLD\\CFG.NEW", "C:\\CFG.DAT");
        fat_write_fault_arm(0);
        writes = fat_write_count() - start;
        machine_reset();
        SCOPED_TRACE("stopped at write " + std::to_string(n));
        EXPECT_EQ(fatpeer::unexpected_findings(image), std::vector<std::string>{});
        const std::string patch = mread("PATCH.DAT"), cut = mread("CUT.DAT"), grow = mread("GROW.DAT");
        EXPECT_TRUE(patch == patch_old || patch == patch_new) << patch.size();
        EXPECT_TRUE(cut == cut_old || cut == cut_new) << cut.size();
        EXPECT_TRUE(grow == grow_old || grow == grow_new) << grow.size();
        const std::string left = mread("OLD/MOVE.DAT"), arrived = mread("APP/MOVE.DAT");
        EXPECT_TRUE(left == moved || arrived == moved);
        EXPECT_TRUE((left == moved || left == gone) && (arrived == moved || arrived == gone));
        const std::string cfg = mread("CFG.DAT"), from = mread("OLD/CFG.NEW");
        EXPECT_TRUE(cfg == cfg_old || cfg == cfg_new) << cfg.size();
        EXPECT_TRUE(from == cfg_new || (from == gone && cfg == cfg_new)) << from.size();
        EXPECT_EQ(mread("OLD/STAY.DAT"), stay);
        if (n > writes) { // the run went through without meeting the fault
            EXPECT_EQ(patch, patch_new);
            EXPECT_EQ(cut, cut_new);
            EXPECT_EQ(grow, grow_new);
            EXPECT_EQ(left, gone);
            EXPECT_EQ(from, gone);
            EXPECT_EQ(cfg, cfg_new);
            break;
        }
    }
    EXPECT_GT(writes, 10u);
}

} // namespace
