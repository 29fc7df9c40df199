#include "install/install_fixture.h"

#include <algorithm>

using namespace installtest;

namespace {

using ReadLib = InstallTest;

// The head of the list is read after open_in has returned, because a wildcard entry standing first
// is replaced during the walk and the old head would no longer be right.
FileEntry* index_library(Declared& d, DosHandle h) {
    return open_in(d.project, &d.disk, &d.library, h), d.library.members;
}

TEST_F(ReadLib, FillsDeclaredMembersFromTheirRecords) {
    const std::string prefix = "@ScriptSize 00010\r\nscript...";
    DosHandle h =
        put_library({{"A.TXT", "alpha"}, {"b.dat.", text_of(3000), kMethodCompressed}, {"C", "", 9}}, prefix);
    FileEntry& a = d.add("A.TXT");
    FileEntry& b = d.add("B.DAT");
    FileEntry& c = d.add("C", "OTHER.NAM");
    b.flags |= kEntryAppend;
    index_library(d, h);
    // A record header takes 41 bytes whatever the length of the name, and data_pos points just
    // behind it. The prefix has 28 bytes, so the data of A.TXT begins at 28 + 41 = 69 and that of
    // the next record at 69 + 5 + 41 = 115.
    EXPECT_EQ(a.data_pos, prefix.size() + 41);
    EXPECT_EQ(a.size, 5u);
    EXPECT_EQ(a.size2, 5u);
    EXPECT_EQ(a.stamp, (uint32_t{kDate} << 16) | kTime);
    EXPECT_EQ(a.crc, crc16_update(kCrcStart, "alpha", 5));
    EXPECT_EQ(a.crc2, a.crc);
    EXPECT_EQ(a.rec_type, kMethodStored);
    EXPECT_EQ(a.flags, kEntryMember);
    EXPECT_EQ(a.flags2, kEntry2RecordEnds);
    EXPECT_STREQ(a.out_name, "A.TXT");
    // The record's name ends in a period and is in lower case.
    EXPECT_EQ(b.data_pos, a.data_pos + 5 + 41);
    EXPECT_EQ(b.size, 3000u);
    // size counts the expanded bytes and size2 those held in the library; for the stored A.TXT
    // both are 5.
    EXPECT_LT(b.size2, 3000u);
    EXPECT_EQ(b.crc2, 0xFFFF);
    EXPECT_EQ(b.rec_type, kMethodCompressed);
    // The walk adds its own bits and must keep kEntryAppend, which was set before it.
    EXPECT_EQ(b.flags, kEntryMember | kEntryExpand | kEntryAppend);
    EXPECT_STREQ(b.out_name, "b.dat");
    EXPECT_EQ(c.rec_type, 9);
    EXPECT_EQ(c.size, 0u);
    // A declared output name is kept; the record's name is used just where none was given.
    EXPECT_STREQ(c.out_name, "OTHER.NAM");
    EXPECT_TRUE(key_waits().empty());
}

// "*.EXE" gives way to the entries made from it, in the place where it stood, while README and
// A.EXE keep their own entries and are filled in. "..\X.EXE" matches the pattern by its ending but
// carries a path, so it must not produce an entry.
TEST_F(ReadLib, WildcardMembersBecomeOneEntryPerMatchingRecord) {
    DosHandle h = put_library({{"readme.", "r"},
                               {"A.EXE", "a1"},
                               {"B.EXE", "b"},
                               {"A.COM", "c"},
                               {"A.EXE", "a2"},
                               {"..\\X.EXE", "escape"}});
    d.add("*.EXE", "BIN\\*.EXE");
    FileEntry& readme = d.add("README");
    FileEntry& a = d.add("A.EXE");
    d.add("Q?.*"); // matches nothing and drops out quietly
    FileEntry* first = index_library(d, h);

    struct Seen {
        std::string name, out;
        uint32_t size;
    };
    std::vector<Seen> seen;
    for (FileEntry* e = first; e; e = e->next)
        seen.push_back({e->name, e->out_name ? e->out_name : "", e->size});
    // The entry made from the first A.EXE acts as a pattern of its own name and makes one more.
    const std::vector<std::pair<std::string, std::string>> want = {
        {"A.EXE", "BIN\\A.EXE"}, {"A.EXE", "BIN\\A.EXE"}, {"B.EXE", "BIN\\B.EXE"},
        {"A.EXE", "BIN\\A.EXE"}, {"README", "readme"},    {"A.EXE", "A.EXE"}};
    ASSERT_EQ(seen.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(seen[i].name, want[i].first) << i;
        EXPECT_EQ(seen[i].out, want[i].second) << i;
    }
    EXPECT_EQ(seen[0].size, 2u);
    EXPECT_EQ(seen[1].size, 2u);
    EXPECT_EQ(d.library.members, first);
    EXPECT_EQ(a.size, 2u); // the later A.EXE wins
    EXPECT_EQ(readme.size, 1u);
    for (FileEntry* e = first; e; e = e->next) EXPECT_EQ(e->flags & kEntryKindMask, kEntryMember);
}

// A made entry is matched by its 8.3 form: case and the characters beyond 8 and 3 do not count.
TEST_F(ReadLib, AnEntryMadeFromAPatternTakesItsOwnNameInAnyCaseAndCut) {
    DosHandle h = put_library({{"ABCDEFGHI.TXT", "1"}, {"abcdefghZ.txt", "22"}, {"ABCDEFGH.TX", "333"}});
    d.add("*.TXT");
    std::vector<std::pair<std::string, uint32_t>> seen;
    for (FileEntry* e = index_library(d, h); e; e = e->next) seen.push_back({e->name, e->size});
    // The second record is taken by the pattern and by the entry made from the first.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, uint32_t>>{
                        {"abcdefghZ.txt", 2}, {"ABCDEFGHI.TXT", 1}, {"abcdefghZ.txt", 2}}));
}

// The directory part of the pattern is kept and the record's name takes the place of "*.*". So
// "DOCS\*.*" with F.TXT makes DOCS\F.TXT, and a lone leading backslash is dropped, whereas the
// root in "D:\*.*" stays.
TEST_F(ReadLib, WildcardOutputNamesFollowTheirPattern) {
    struct Case {
        const char* out; // the wildcard member's output name
        const char* made;
    } cases[] = {
        {"", "F.TXT"},
        {"*.*", "F.TXT"},
        {"\\*.*", "F.TXT"},
        {"DOCS\\*.*", "DOCS\\F.TXT"},
        {"D:\\TOOLS\\*.*", "D:\\TOOLS\\F.TXT"},
        {"D:\\*.*", "D:\\F.TXT"},
    };
    for (const Case& c : cases) {
        TearDown();
        d.reset();
        start();
        DosHandle h = put_library({{"F.TXT", "f"}});
        d.add("*.*", c.out);
        FileEntry* first = index_library(d, h);
        ASSERT_NE(first, nullptr) << c.out;
        EXPECT_STREQ(first->out_name, c.made) << c.out;
        // One record gives one entry, and the wildcard entry itself must be gone from the list.
        EXPECT_EQ(first->next, nullptr) << c.out;
    }
}

TEST_F(ReadLib, TheEightThreeRuleDecidesWhatAPatternTakes) {
    DosHandle h = put_library({{"AB", "1"}, {"ABC", "2"}, {"ABCD", "3"}, {"ABCD.T", "4"}, {"X.TXT", "5"}});
    d.add("AB??");     // ABCD only
    d.add("AB??????"); // AB, ABC, ABCD
    d.add("*.T??");    // ABCD.T; "*.T?" would not take it
    std::vector<std::string> names;
    for (FileEntry* e = index_library(d, h); e; e = e->next) names.push_back(e->name);
    EXPECT_EQ(names, (std::vector<std::string>{"ABCD", "AB", "ABC", "ABCD", "ABCD.T", "X.TXT"}));
}

// The boxes at the key waits of a run that ends, the "Execution terminated." one left off.
std::vector<std::vector<std::string>> boxes_until_end(int status, int expected_status = 1) {
    EXPECT_EQ(status, expected_status);
    // A box still standing at a later wait is counted once.
    std::vector<std::vector<std::string>> all, before;
    for (const KeyWait& w : key_waits()) {
        std::vector<std::vector<std::string>> now;
        for (const ShownBox& b : w.boxes) {
            now.push_back(b.lines);
            if (b.lines != kTerminatedLines &&
                std::find(before.begin(), before.end(), b.lines) == before.end())
                all.push_back(b.lines);
        }
        before = now;
    }
    return all;
}

TEST_F(ReadLib, DamagedOrIncompleteLibrariesStopTheRunWithTheirMessages) {
    const std::vector<std::string> not_found = {"File expected but not found in library", "", "File: B.TXT",
                                                "Library : A:SETUP.RED", "Press the [Esc] key..."};
    const std::vector<std::string> unreadable = {"Unable to read compressed file header",
                                                 "Do you want to Retry or Abort (R/A)?"};
    struct Case {
        const char* name;
        // The values of a record are name, data, method, record type and whether its header CRC is
        // wrong. {"X", "x", 2} thus has an unknown method: the walk ends there without a message
        // of its own, and B.TXT behind it is reported as not found.
        std::vector<Member> records;
        std::vector<uint16_t> keys;
        std::vector<std::vector<std::string>> boxes;
    } cases[] = {
        {"member missing", {{"A.TXT", "a"}}, {kEsc, kEnter}, {not_found}},
        {"unknown method ends the walk",
         {{"A.TXT", "a"}, {"X", "x", 2}, {"B.TXT", "b"}},
         {kEsc, kEnter},
         {not_found}},
        {"header CRC wrong", {{"A.TXT", "a"}, {"B.TXT", "b", 1, 1, true}}, {kA, kEnter}, {unreadable}},
        {"unknown record type",
         {{"A.TXT", "a"}, {"B.TXT", "b", 1, 7}},
         {kEsc, kA, kEnter},
         {{"Corrupted library file - Unknown record type 7.  This compressed",
           "file is unreadable beyond this point.", "", "Operation aborted.", "", "",
           "Press the [Esc] key..."},
          unreadable}},
        {"empty library",
         {},
         {kEsc, kEnter},
         {{"Library file has a length of 0", "Library name: SETUP.RED", "Press the [Esc] key..."}}},
    };
    for (const Case& c : cases) {
        TearDown();
        d.reset();
        start();
        DosHandle h = put_library(c.records);
        d.add("A.TXT");
        d.add("B.TXT");
        // All keys are queued before the walk starts and are used up in order, one for each box
        // that waits, the last for "Execution terminated."
        for (uint16_t k : c.keys) bios_push_key(k);
        EXPECT_EQ(boxes_until_end(run_to_exit([&] { index_library(d, h); })), c.boxes) << c.name;
    }
}

TEST_F(ReadLib, RetryReadsOnFromWhereTheHandleStands) {
    // The second header is damaged; Retry reads the third, which holds the member.
    DosHandle h = put_library({{"A.TXT", "a"}, {"B.TXT", "b", 1, 1, true}, {"B.TXT", "bee"}});
    FileEntry& b = d.add("B.TXT");
    // The damaged header was read whole, so the handle stands at its data: one byte short of the next.
    // Retry reads from there and fails again; a second Retry after the seek the test makes finds it.
    push_keys({kR});
    // This hook takes the place of the recording one, so it calls record_key_wait itself. The
    // first wait is answered by the R queued above; at the second the hook moves the file position
    // and queues another R.
    bios_set_key_wait_hook([] {
        record_key_wait();
        // Static because the lambda captures nothing and still has to count across calls.
        static int waits = 0;
        if (++waits == 2) {
            DosHandle handle = install_state.input;
            uint32_t at = 0;
            // Skips two records of a 41-byte header and one data byte each, so the handle stands
            // at 84, where the third header begins.
            dos_seek(handle, 41 + 1 + 41 + 1, kSeekSet, at);
            bios_push_key(kR);
        }
    });
    // -1 means that the call returned without ending the run. The size of 3 is that of "bee" and
    // proves that the third record was used, not the damaged one with its single byte.
    EXPECT_EQ(run_to_exit([&] { index_library(d, h); }), -1);
    EXPECT_EQ(b.size, 3u);
}

// An entry is either a library or a member; with both kind bits set, open_in must stop with a
// diagnostic instead of choosing one. It is called directly here because index_library would pass
// the intact library entry.
TEST_F(ReadLib, BothKindBitsAreADiagnosticStop) {
    DosHandle h = put_library({{"A.TXT", "a"}});
    FileEntry& a = d.add("A.TXT");
    a.flags |= kEntryKindMask;
    push_keys({kEsc});
    EXPECT_EQ(run_to_exit([&] { open_in(d.project, &d.disk, &a, h); }), 1);
    ASSERT_FALSE(key_waits().empty());
    EXPECT_EQ(lines_at_wait(key_waits().front(), error_box),
              (std::vector<std::string>{"Diagnostic error: s_open_in, error 1", "Press the [Esc] key..."}));
}

} // namespace
