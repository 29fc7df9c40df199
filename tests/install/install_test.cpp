/*
 * Runs the whole installation phase against small libraries built in memory and checks the files
 * that arrive, the screen lines and the questions asked. A test puts a library on drive A:,
 * declares the entries to install from it, queues the keys to be given and calls run_install,
 * which yields -1 when install returns and the exit status when the run is ended early. Files are
 * then read back from the host folder behind drive C:, and each recorded key wait holds the boxes
 * on show at that moment. Tests with several cases rebuild the fixture before each one.
 */
#include "install/install_fixture.h"

#include <algorithm>

using namespace installtest;

namespace {

using Install = InstallTest;

// Gives the file's date in the high word and its time in the low word. A file that cannot be
// opened gives 0, which never equals kStamp, so a missing file fails the comparison without a
// check of its own.
uint32_t stamp_of(const char* path) {
    DosHandle h = kNoHandle;
    if (dos_open(path, kOpenRead, h) != DosError::None) return 0;
    const uint32_t stamp = s_get_ftime(h);
    dos_close(h);
    return stamp;
}

// The stamp library_bytes puts in every record, packed as s_get_ftime returns it: 0x2081 and
// 0x2000 make 0x20812000.
constexpr uint32_t kStamp = (uint32_t{kDate} << 16) | kTime;

// The match is on the whole row, so the expected text must carry the blanks that right-align the
// progress labels; only trailing blanks have been cut by screen_lines.
bool shows(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Covers the three kinds of destination in one run: the default directory, a relative path below
// it and an absolute path outside it. Each has to create its own missing directories.
TEST_F(Install, StoredAndCompressedMembersArriveWithTheirDates) {
    const std::string data = text_of(20000), tool = noise_of(3000);
    // The prefix is 24 bytes long, so the first record starts at offset 24 and the library is read
    // from inside a larger file. library_bytes compresses only for kMethodCompressed, so the
    // member with method 9 is written as plain bytes, and the expected lines show it being read as
    // a stored one.
    put_library({{"README.TXT", "hello"}, {"DATA.BIN", data, kMethodCompressed}, {"TOOL.COM", tool, 9}},
                "@ScriptSize 00005\r\nxxxxx");
    d.add("README.TXT");
    d.add("DATA.BIN", "SUB\\DEEP\\DATA.BIN");
    d.add("TOOL.COM", "D:\\..\\C\\TOOL.COM");
    // The colon in the name passed to add has already set kEntryAbsolute. Replacing out_name here
    // changes the path and leaves that flag standing, so the file goes to C:\TOOLS and not below
    // \APP\.
    d.members.back()->out_name = d.keep("C:\\TOOLS\\TOOL.COM");
    EXPECT_EQ(run_install(), -1);
    EXPECT_TRUE(host_read("c/APP/README.TXT") == "hello");
    EXPECT_TRUE(host_read("c/APP/SUB/DEEP/DATA.BIN") == data);
    EXPECT_TRUE(host_read("c/TOOLS/TOOL.COM") == tool);
    for (const char* path : {"C:\\APP\\README.TXT", "C:\\APP\\SUB\\DEEP\\DATA.BIN", "C:\\TOOLS\\TOOL.COM"})
        EXPECT_EQ(stamp_of(path), kStamp) << path;
    // The entire screen is compared, so an extra or repeated line fails too. The order shows that
    // a file's Writing line comes before the directories made for it, and that APP, made for the
    // first file, is not announced again for the second.
    EXPECT_EQ(screen_lines(), (std::vector<std::string>{
                                  "       Reading: Library File --> README.TXT",
                                  "       Writing: C:\\APP\\README.TXT",
                                  "        Making: APP",
                                  " Decompressing: DATA.BIN",
                                  "       Writing: C:\\APP\\SUB\\DEEP\\DATA.BIN",
                                  "        Making: SUB",
                                  "        Making: DEEP",
                                  "       Reading: Library File --> TOOL.COM",
                                  "       Writing: C:\\TOOLS\\TOOL.COM",
                                  "        Making: TOOLS",
                              }));
    EXPECT_TRUE(key_waits().empty());
    // The combined file's handle is closed once its library has been read.
    EXPECT_EQ(install_state.input, kNoHandle);
}

// One stored and one compressed member, because the two are announced by different lines and both
// must stay silent when the project is terse.
TEST_F(Install, TerseShowsNoProgress) {
    put_library({{"A.TXT", "a"}, {"B.TXT", text_of(900), kMethodCompressed}});
    d.add("A.TXT");
    d.add("B.TXT");
    d.project.flags |= kProjectTerse;
    EXPECT_EQ(run_install(), -1);
    EXPECT_TRUE(host_read("c/APP/B.TXT") == text_of(900));
    // No progress lines; only the expansion's turning bar, written to the console, may stand there.
    for (const std::string& line : screen_lines())
        EXPECT_EQ(line.find_first_not_of(" -\\|/"), std::string::npos) << line;
}

// Checks the overwrite rule of an entry for both storage methods, since passing over a stored
// member and passing over a compressed one both have to leave the library readable. The compressed
// B.TXT and the stored C.TXT that follow would come out wrong if the skip left the reading
// position astray.
TEST_F(Install, OverwriteRulesDecideAndTheNextMemberStillArrives) {
    // Rule 0 is an entry with no overwrite rule declared: it replaces the old file without asking.
    // The keys are empty wherever no question is expected.
    struct Case {
        uint16_t rule;
        uint16_t method;
        std::vector<uint16_t> keys;
        bool replaced;
    } cases[] = {
        {kTokNoOverwrite, kMethodStored, {}, false},
        {kTokNoOverwrite, kMethodCompressed, {}, false},
        {kTokAskOverwrite, kMethodStored, {kN}, false},
        {kTokAskOverwrite, kMethodCompressed, {kN}, false},
        {kTokAskOverwrite, kMethodStored, {kY}, true},
        {kTokOverwrite, kMethodCompressed, {}, true},
        {0, kMethodStored, {}, true},
    };
    const std::string fresh = text_of(5000, 3), next = text_of(3000, 5);
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.rule) + "/" + std::to_string(c.method);
        // SetUp has already started the fixture once, so every case ends that state, empties the
        // declared lists and starts again on empty drives. The old file must be put on C: after
        // start, which deletes both drive folders.
        TearDown();
        d.reset();
        start();
        host_file("c/APP/A.TXT", "old");
        put_library({{"A.TXT", fresh, c.method}, {"B.TXT", next, kMethodCompressed}, {"C.TXT", next}});
        d.add("A.TXT").overwrite = c.rule;
        d.add("B.TXT");
        d.add("C.TXT");
        // The keys come from a vector, which answer does not take, so its two steps are done
        // separately. With no keys queued the hook still records a wait, but gives no key.
        answers().assign(c.keys.begin(), c.keys.end());
        answer_hook();
        EXPECT_EQ(run_install(), -1) << label;
        if (HasFailure()) dump_waits();
        EXPECT_TRUE(host_read("c/APP/A.TXT") == (c.replaced ? fresh : "old")) << label;
        EXPECT_TRUE(host_read("c/APP/B.TXT") == next) << label;
        EXPECT_TRUE(host_read("c/APP/C.TXT") == next) << label;
        // The Skipping line must appear exactly when the old file was kept: both sides are
        // compared as truth values, so a false report fails as well as a missing one.
        EXPECT_EQ(shows(screen_lines(), "      Skipping: C:\\APP\\A.TXT"), !c.replaced) << label;
        if (c.rule == kTokAskOverwrite) {
            ASSERT_EQ(key_waits().size(), 1u) << label;
            EXPECT_EQ(
                lines_at_wait(key_waits()[0], question_box),
                (std::vector<std::string>{"The file \"C:\\APP\\A.TXT\" already exists and is about",
                                          "to be overwritten.  Are you sure you want to overwrite this file?",
                                          "", "Overwrite (Y/N)?"}))
                << label;
        } else {
            EXPECT_TRUE(key_waits().empty()) << label;
        }
    }
}

// With at most 8000 bytes of buffer, the 50000 bytes of BIG.DAT need at least seven fills. Noise
// is used because it does not repeat, so a piece written twice or out of order shows in the
// comparison.
TEST_F(Install, AStoredMemberLargerThanTheBufferIsWrittenInPasses) {
    TearDown();
    // The buffer is allocated in start, so a different size needs a new start; SetUp has already
    // made the usual one of 64000 bytes.
    start(8000);
    const std::string big = noise_of(50000), small = "tail";
    host_file("c/APP/KEPT.DAT", "kept");
    put_library({{"BIG.DAT", big}, {"KEPT.DAT", noise_of(40000, 7)}, {"SMALL.TXT", small}});
    d.add("BIG.DAT").flags |= kEntryVerify;
    d.add("KEPT.DAT").overwrite = kTokNoOverwrite; // passed over after its first buffer
    // Arrives whole only if the rest of KEPT.DAT, 40000 bytes of which at most 8000 are in the
    // buffer, is stepped over correctly.
    d.add("SMALL.TXT");
    EXPECT_EQ(run_install(), -1);
    EXPECT_TRUE(host_read("c/APP/BIG.DAT") == big);
    EXPECT_TRUE(host_read("c/APP/SMALL.TXT") == small);
    EXPECT_TRUE(host_read("c/APP/KEPT.DAT") == "kept");
    EXPECT_EQ(stamp_of("C:\\APP\\BIG.DAT"), kStamp);
    const std::vector<std::string> lines = screen_lines();
    // Several passes still make one file, so it is announced once for writing and once for
    // verifying.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "       Writing: C:\\APP\\BIG.DAT"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "     Verifying: C:\\APP\\BIG.DAT"), 1);
    EXPECT_TRUE(key_waits().empty());
}

// Members share the buffer's stretch of the library, run over its end, and are taken out of library
// order and around a compressed one that reads the same handle: each file gets its own bytes.
TEST_F(Install, StoredMembersAreTakenFromTheBufferWhereverTheyLie) {
    TearDown();
    start(8000);
    std::vector<Member> members;
    // The sizes jump about between 37 and 1936 bytes: member 10 has 1847 and member 11 only 128.
    // Together they far exceed the 8000-byte buffer, so some run over its end. The seed starts at
    // 1 because noise_of would give nothing but zero bytes from a seed of 0.
    for (int i = 0; i < 30; ++i)
        members.push_back({"F" + std::to_string(i) + ".DAT", noise_of(37 + i * 181 % 1900, i + 1)});
    members.push_back({"EMPTY.DAT", ""});
    members.push_back({"PACKED.TXT", text_of(12000), kMethodCompressed});
    members.push_back({"ACROSS.DAT", noise_of(19000, 99)});
    members.push_back({"LAST.DAT", noise_of(300, 98)});
    put_library(members);
    // Library order for the first half, then backwards, with the compressed one in between.
    for (size_t i = 0; i < members.size(); ++i) {
        // Each of the 34 members is taken once: 0 to 14 in order, then 33 at i = 15, 32 at i = 16
        // and so on down to 15 at i = 33. PACKED.TXT, number 31, therefore comes at i = 17,
        // between stored members read backwards.
        const size_t at = i < 15 ? i : members.size() - 1 - (i - 15);
        d.add(members[at].name);
    }
    EXPECT_EQ(run_install(), -1);
    for (const Member& m : members) EXPECT_TRUE(host_read("c/APP/" + m.name) == m.data) << m.name;
    EXPECT_TRUE(key_waits().empty());
}

// Two ways of having no usable buffer: size 0 stands for none at all, and 50 for one far smaller
// than the 9000-byte member. The installation must still succeed without asking anything of the
// user.
TEST_F(Install, ACopyBufferTooSmallToFillIsReplaced) {
    for (uint16_t size : {0, 50}) {
        TearDown();
        d.reset();
        // start always allocates a buffer, so the case without one begins with a token 16 bytes
        // and has them taken away on the next line.
        start(size ? size : 16);
        // Clears the whole structure, so the checksum work area is gone along with the copy
        // buffer.
        if (!size) run_buffers = RunBuffers{};
        put_library({{"A.TXT", text_of(9000)}});
        d.add("A.TXT");
        EXPECT_EQ(run_install(), -1) << size;
        EXPECT_TRUE(host_read("c/APP/A.TXT") == text_of(9000)) << size;
    }
}

// Each reply is tried with two good members after the damaged one, a compressed and a stored one,
// to show that both methods still work once the decompressor has given up in the middle of a
// member.
TEST_F(Install, DamagedCompressedMemberMayBeSkipped) {
    const std::string data = text_of(30000, 7), after = text_of(2000, 9);
    const std::vector<std::string> question = {"The input file \"BAD.DAT\" has been damaged.",
                                               "Unable to create output file \"C:\\APP\\BAD.DAT\".",
                                               "",
                                               "You may either attempt to skip this file and to install the",
                                               "remaining files or abort the installation process.",
                                               "",
                                               "Do you wish to skip this file (Y/N)?"};
    for (uint16_t reply : {kY, kN, kEsc}) {
        TearDown();
        d.reset();
        start();
        Member bad{"BAD.DAT", data, kMethodCompressed};
        // Flips one bit in the middle of the stored form. The record header stays valid, so the
        // damage comes to light only during expansion.
        bad.bad_block = true;
        put_library({bad, {"AFTER.TXT", after, kMethodCompressed}, {"LAST.TXT", "last"}});
        d.add("BAD.DAT");
        d.add("AFTER.TXT");
        d.add("LAST.TXT");
        // The decompressor's notice first, then the question.
        answer({kEnter, reply, kEnter});
        const int status = run_install();
        // The question is looked for among all the boxes shown, because the decompressor's own
        // notice takes the first key wait.
        std::vector<std::vector<std::string>> asked = shown_lines(question_box);
        EXPECT_TRUE(std::find(asked.begin(), asked.end(), question) != asked.end());
        if (reply == kY) {
            EXPECT_EQ(status, -1);
            EXPECT_TRUE(shows(screen_lines(), "      Skipping: BAD.DAT"));
            EXPECT_FALSE(std::filesystem::exists(dir.sub("c/APP/BAD.DAT"))) << "no half-expanded file";
            EXPECT_TRUE(host_read("c/APP/AFTER.TXT") == after);
            EXPECT_TRUE(host_read("c/APP/LAST.TXT") == "last");
        } else {
            // Esc leaves the installation as incomplete as N does.
            EXPECT_EQ(status, 1);
            // Both replies end with the same words and the same status, but N gives them in the
            // error box and Esc in the notice box.
            EXPECT_EQ(lines_at_wait(key_waits().back(), reply == kN ? error_box : notice_box),
                      kTerminatedLines);
            EXPECT_TRUE(host_read("c/APP/AFTER.TXT") == "");
        }
    }
}

// Stored bytes that cannot give the member's expanded size are damage, reported before anything is
// written, whatever the verification asks.
TEST_F(Install, AMemberWhoseStoredBytesCannotGiveItsSizeIsDamaged) {
    struct Case {
        const char* name;
        Member bad;
        bool verify;
    };
    // With no_stored the record gives a stored size of 0 while still claiming the 4000 expanded
    // bytes of its data.
    Member empty_stored{"A.TXT", text_of(4000), kMethodStored};
    empty_stored.no_stored = true;
    Member empty_compressed{"A.TXT", text_of(4000), kMethodCompressed};
    empty_compressed.no_stored = true;
    Member short_stored{"A.TXT", text_of(4000), kMethodStored};
    // The record claims 5000 bytes but only 4000 are stored.
    short_stored.expanded = 5000;
    Member long_stored{"A.TXT", text_of(4000), kMethodStored};
    // The opposite case: 4000 bytes are stored for a claimed size of 3000, so a plain copy would
    // have bytes left over.
    long_stored.expanded = 3000;
    const Case cases[] = {
        {"stored, no bytes", empty_stored, false},        {"stored, no bytes, verified", empty_stored, true},
        {"compressed, no bytes", empty_compressed, true}, {"stored, fewer bytes", short_stored, false},
        {"stored, more bytes", long_stored, true},
    };
    for (const Case& c : cases) {
        for (uint16_t reply : {kY, kN}) {
            TearDown();
            d.reset();
            start();
            put_library({c.bad, {"B.TXT", "bee"}});
            d.add("A.TXT");
            d.add("B.TXT");
            if (c.verify) d.project.flags |= kProjectVerify;
            // The reply comes first here, unlike with a member damaged inside its data: the
            // mismatch is found before expansion starts, so no decompressor notice comes ahead of
            // the question.
            answer({reply, kEnter});
            const int status = run_install();
            const std::vector<std::vector<std::string>> asked = shown_lines(question_box);
            ASSERT_FALSE(asked.empty()) << c.name;
            EXPECT_EQ(asked[0][0], "The input file \"A.TXT\" has been damaged.") << c.name;
            EXPECT_FALSE(std::filesystem::exists(dir.sub("c/APP/A.TXT"))) << c.name;
            if (reply == kY) {
                EXPECT_EQ(status, -1) << c.name;
                EXPECT_TRUE(host_read("c/APP/B.TXT") == "bee") << c.name;
            } else {
                EXPECT_EQ(status, 1) << c.name;
            }
        }
    }
}

// Verification can be asked for by the entry or by the whole project, and each way is tried with
// both storage methods.
TEST_F(Install, AFileThatReadsBackWrongMayBeSkipped) {
    const std::vector<std::string> question = {
        "File: A.TXT",
        "",
        "has been damaged.  You may either skip this file and attempt",
        "to install the remaining files or abort the installation.",
        "A skipped file is removed; a file it replaced cannot come back.",
        "",
        "Do you wish to skip this file (Y/N)?"};
    struct Case {
        const char* name;
        uint16_t method;
        bool entry_flag, project_flag;
        uint16_t answer;
    } cases[] = {
        {"stored, entry flag", kMethodStored, true, false, kY},
        {"compressed, entry flag", kMethodCompressed, true, false, kY},
        {"compressed, @VERIFY alone", kMethodCompressed, false, true, kY},
        {"stored, @VERIFY alone", kMethodStored, false, true, kN},
    };
    for (const Case& c : cases) {
        TearDown();
        d.reset();
        start();
        Member a{"A.TXT", text_of(4000), c.method};
        // The recorded CRC is one more than that of the data. The file is written correctly, and
        // only the comparison after reading it back can fail.
        a.crc_delta = 1;
        put_library({a, {"B.TXT", "bee"}});
        if (c.entry_flag)
            d.add("A.TXT").flags |= kEntryVerify;
        else
            d.add("A.TXT");
        d.add("B.TXT");
        if (c.project_flag) d.project.flags |= kProjectVerify;
        answer({c.answer, kEnter});
        const int status = run_install();
        ASSERT_FALSE(key_waits().empty()) << c.name;
        EXPECT_EQ(lines_at_wait(key_waits()[0], question_box), question) << c.name;
        if (c.answer == kY) {
            // The damaged copy is gone, and the end of the phase says the installation is incomplete.
            EXPECT_EQ(status, -1) << c.name;
            EXPECT_FALSE(std::filesystem::exists(dir.sub("c/APP/A.TXT"))) << c.name;
            EXPECT_TRUE(shows(screen_lines(), "      Skipping: A.TXT")) << c.name;
            EXPECT_TRUE(host_read("c/APP/B.TXT") == "bee") << c.name;
            EXPECT_EQ(lines_at_wait(key_waits().back(), notice_box),
                      (std::vector<std::string>{"The installation is incomplete:",
                                                "1 damaged file was skipped and not installed.", ""}))
                << c.name;
            // Although install returns normally, the skipped file has left a failing exit code to
            // be used when the program ends.
            EXPECT_EQ(get_exit_code(), 1) << c.name << ": the run ends as a failure";
            // Cleared by hand so that the next case cannot pass its own check on a value left over
            // from this one.
            set_exit_code(0);
        } else {
            EXPECT_EQ(status, 1) << c.name;
        }
    }
}

TEST_F(Install, VerifiedFilesThatReadBackRightAskNothing) {
    // The 70000 bytes of A.TXT exceed both the 64000-byte buffer and a 16-bit count, so writing
    // and reading back each take more than one pass. The empty E.TXT is also verified, through the
    // project flag, and must not be taken for damaged.
    put_library({{"A.TXT", text_of(70000)}, {"B.TXT", text_of(9000), kMethodCompressed}, {"E.TXT", ""}});
    d.add("A.TXT").flags |= kEntryVerify;
    d.add("B.TXT").flags |= kEntryVerify;
    d.add("E.TXT");
    d.project.flags |= kProjectVerify;
    EXPECT_EQ(run_install(), -1);
    EXPECT_TRUE(key_waits().empty());
    EXPECT_TRUE(host_read("c/APP/A.TXT") == text_of(70000));
    EXPECT_TRUE(shows(screen_lines(), "     Verifying: C:\\APP\\B.TXT"));
    EXPECT_TRUE(std::filesystem::exists(dir.sub("c/APP/E.TXT")));
}

// The two methods differ when there is nothing to append to: a compressed member creates the file,
// while a stored one ends the run because it cannot reopen it.
TEST_F(Install, AppendedMembers) {
    struct Case {
        const char* name;
        uint16_t method;
        bool exists;
        int status;
        std::string result;
    } cases[] = {
        {"stored onto a file", kMethodStored, true, -1, "old+new"},
        {"compressed onto a file", kMethodCompressed, true, -1, "old+new"},
        {"compressed, no file yet", kMethodCompressed, false, -1, "+new"},
        {"stored, no file yet", kMethodStored, false, 1, ""},
    };
    for (const Case& c : cases) {
        TearDown();
        d.reset();
        start();
        if (c.exists) host_file("c/APP/LOG.TXT", "old");
        put_library({{"LOG.TXT", "+new", c.method}});
        // Verification is asked for on purpose. The recorded CRC covers only "+new", so checking
        // the whole of "old+new" against it would report damage; the empty list of key waits below
        // shows that no such question comes.
        d.add("LOG.TXT", "", kEntryAppend | kEntryVerify);
        answer({kEsc});
        EXPECT_EQ(run_install(), c.status) << c.name;
        if (c.status == 1) {
            ASSERT_FALSE(key_waits().empty()) << c.name;
            EXPECT_EQ(lines_at_wait(key_waits()[0], error_box),
                      (std::vector<std::string>{"Unable to reopen output file: \"C:\\APP\\LOG.TXT\"",
                                                "Press the [Esc] key..."}))
                << c.name;
            continue;
        }
        EXPECT_TRUE(host_read("c/APP/LOG.TXT") == c.result) << c.name;
        EXPECT_TRUE(shows(screen_lines(), "     Appending: C:\\APP\\LOG.TXT")) << c.name;
        EXPECT_TRUE(key_waits().empty()) << c.name;
    }
}

TEST_F(Install, AFullDiskEndsTheRunWithItsMessage) {
    TearDown();
    // Only 3000 bytes are free for a member of 10000. The new description takes effect in start,
    // which boots from it, so it has to be set first.
    drives = "[drives.A]\npath = \"@/a\"\nkind = \"removable\"\n"
             "[drives.C]\npath = \"@/c\"\ncapacity = 1000000\nfree = 3000\n";
    start();
    put_library({{"BIG.DAT", noise_of(10000)}});
    d.add("BIG.DAT");
    answer({kEsc, kEnter});
    EXPECT_EQ(run_install(), 1);
    ASSERT_FALSE(key_waits().empty());
    const std::vector<std::string> box = lines_at_wait(key_waits()[0], error_box);
    EXPECT_TRUE(shows(box, "Unable to write file"));
}

TEST_F(Install, ASplitMemberIsRefused) {
    put_library({{"A.TXT", "a"}});
    d.add("A.TXT");
    // As the record of a member continued in a next record would leave it.
    open_in(d.project, &d.disk, &d.library, install_state.input);
    d.members[0]->flags2 &= static_cast<uint8_t>(~kEntry2RecordEnds);
    answer({kEsc});
    EXPECT_EQ(run_to_exit([&] { copy_file(&d.project, &d.disk, d.members[0].get()); }), 1);
    ASSERT_FALSE(key_waits().empty());
    EXPECT_EQ(lines_at_wait(key_waits()[0], error_box),
              (std::vector<std::string>{"Split files are not allowed in the SFX version of w/PAKVERO",
                                        "Press the [Esc] key..."}));
    EXPECT_FALSE(std::filesystem::exists(dir.sub("c/APP/A.TXT")));
}

TEST_F(Install, EscAsksWhetherToAbort) {
    for (uint16_t reply : {kY, kN}) {
        TearDown();
        d.reset();
        start();
        put_library({{"A.TXT", "a"}, {"B.TXT", "b"}});
        d.add("A.TXT");
        d.add("B.TXT");
        // This Esc is pushed ahead on purpose, to be found by the check between pieces of work.
        // The reply goes through the hook, so that it is given only when the program waits for it.
        push_keys({kEsc});
        answer({reply, kEnter});
        const int status = run_install();
        ASSERT_FALSE(key_waits().empty());
        EXPECT_EQ(lines_at_wait(key_waits()[1], question_box),
                  (std::vector<std::string>{"Do you wish to abort the installation (Y/N)?"}));
        // Y ends the run with status 0, not the 1 of a failure, and B.TXT is not installed. N
        // carries on as if Esc had not been pressed.
        EXPECT_EQ(status, reply == kY ? 0 : -1);
        EXPECT_EQ(std::filesystem::exists(dir.sub("c/APP/B.TXT")), reply == kN);
    }
}

TEST_F(Install, AnOutputFileThatCannotBeReplacedAsksRetryOrAbort) {
    // Esc counts as Abort here. Retry is not tried, since the file stays read-only and would be
    // refused again.
    for (uint16_t reply : {kA, kEsc}) {
        TearDown();
        d.reset();
        start();
        host_file("c/APP/A.TXT", "old");
        // The attribute makes opening the file for output fail with "Access denied", although the
        // entry has no rule against overwriting.
        ASSERT_EQ(dos_set_attr("C:\\APP\\A.TXT", kAttrReadOnly), DosError::None);
        put_library({{"A.TXT", "new"}});
        d.add("A.TXT");
        answer({reply, kEnter});
        EXPECT_EQ(run_install(), 1);
        ASSERT_FALSE(key_waits().empty());
        EXPECT_EQ(
            lines_at_wait(key_waits()[0], retry_box),
            (std::vector<std::string>{"Unable to open file: C:\\APP\\A.TXT.  If this file cannot be opened",
                                      "then the installation process cannot continue.", "", "Access denied",
                                      "Do you want to Retry or Abort (R/A)?"}));
        EXPECT_TRUE(host_read("c/APP/A.TXT") == "old");
    }
}

TEST_F(Install, ALibraryCutShortStopsTheRunWithAMessage) {
    struct Case {
        uint16_t method;
        std::vector<uint16_t> keys;
        int box;
        std::vector<std::string> lines;
        int status;
    } cases[] = {
        {kMethodStored,
         {kA, kEnter},
         retry_box,
         {"Unable to read file", "Do you want to Retry or Abort (R/A)?"},
         1},
        {kMethodCompressed,
         {kEsc},
         error_box,
         {"Decompression operation aborted", "Press the [Esc] key..."},
         1},
    };
    for (const Case& c : cases) {
        TearDown();
        d.reset();
        start();
        std::vector<uint8_t> bytes = library_bytes({{"A.TXT", "a"}, {"CUT.DAT", noise_of(20000), c.method}});
        // CUT.DAT is the last member, so the missing 500 bytes come off the end of its data. Its
        // header still promises the full stored size, and A.TXT before it is intact.
        bytes.resize(bytes.size() - 500);
        host_file("a/SETUP.EXE", std::string(bytes.begin(), bytes.end()));
        DosHandle h = kNoHandle;
        ASSERT_EQ(dos_open("A:\\SETUP.EXE", kOpenRead, h), DosError::None);
        // The library fills the file from its first byte and a newly opened handle stands there,
        // so no seek is needed and the offset is 0.
        set_install_input(h, 0);
        d.add("A.TXT");
        d.add("CUT.DAT");
        answers().assign(c.keys.begin(), c.keys.end());
        answer_hook();
        EXPECT_EQ(run_install(), c.status) << c.method;
        ASSERT_FALSE(key_waits().empty()) << c.method;
        EXPECT_EQ(lines_at_wait(key_waits()[0], c.box), c.lines) << c.method;
        if (HasFailure()) dump_waits();
    }
}

TEST_F(Install, AnOutputPathTooLongForItsBufferIsNotCut) {
    put_library({{"A.TXT", "a"}});
    // The path is 149 characters long: 3 for the drive and root, 140 for the directory and 6 for
    // the rest.
    d.add("A.TXT", "C:\\" + std::string(140, 'X') + "\\A.TXT");
    answer({kEsc});
    EXPECT_EQ(run_install(), 1);
    ASSERT_FALSE(key_waits().empty());
    const std::vector<std::string> box = lines_at_wait(key_waits()[0], error_box);
    ASSERT_FALSE(box.empty());
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix. The empty drive checked next shows that no directory was made under a shortened name
    // either.
    EXPECT_EQ(box[0].rfind("Unable to open output file: \"C:\\XXX", 0), 0u) << box[0];
    EXPECT_TRUE(std::filesystem::is_empty(dir.sub("c")));
}

TEST_F(Install, AnOutputDriveThatCannotBeSelectedStopsTheRun) {
    put_library({{"A.TXT", "a"}});
    // The fixture describes only drives A and C, so selecting Q: has to fail.
    d.add("A.TXT", "Q:\\TOOLS\\A.TXT");
    answer({kEsc, kEnter});
    EXPECT_EQ(run_install(), 1);
    // Exactly two waits: Esc closes the drive error and Enter the closing message.
    ASSERT_EQ(key_waits().size(), 2u);
    EXPECT_EQ(lines_at_wait(key_waits()[0], error_box),
              (std::vector<std::string>{"Unable to change to drive: Q:", "", "", "Press the [Esc] key..."}));
    EXPECT_EQ(lines_at_wait(key_waits()[1], error_box), kTerminatedLines);
}

TEST_F(Install, ALibraryWithoutMembersIsNotRead) {
    // Not a library at all: reading it would stop the run.
    host_file("a/SETUP.EXE", "not a library");
    DosHandle h = kNoHandle;
    ASSERT_EQ(dos_open("A:\\SETUP.EXE", kOpenRead, h), DosError::None);
    set_install_input(h, 0);
    // The library entry is declared but has no members, so the run finishes normally and without a
    // question, whatever the file contains.
    EXPECT_EQ(run_install(), -1);
    EXPECT_TRUE(key_waits().empty());
}

} // namespace
