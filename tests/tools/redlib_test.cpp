/*
 * Runs the built redlib program as a separate process and judges it by its exit status, its
 * printed text and the bytes it leaves on disk. The fixture writes three input files with one
 * fixed time, and the tests pack them with create, then read the library back through redlib's own
 * list, test and extract or through records_of, which decodes the headers with the codec code.
 * Other tests damage a library by one bit, build a record by hand, or hand a compressed member to
 * other LHA readers. The last tests also start bindler, to compare the command-line habits of the
 * two tools.
 */
#include "codec/library_record.h"
#include "codec/member_blocks.h"

#include "codec/codec_samples.h"
#include "codec/lha_archive.h"
#include "peer_tools.h"
#include "tools/tool_run.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>
#include <utime.h>

namespace {

using namespace tooltest;

// 1 April 1996, 04:00:00 local time, and its DOS form.
std::time_t april_1996() {
    // struct tm counts years from 1900 and months from 0, so 96 and 3 mean April 1996. The -1 in
    // tm_isdst lets mktime work out whether summer time applies; a fixed 0 or 1 could shift the
    // hour in some time zones.
    std::tm tm{};
    tm.tm_year = 96;
    tm.tm_mon = 3;
    tm.tm_mday = 1;
    tm.tm_hour = 4;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Sets the access and the modification time alike. It has to run after the file's last write,
// because a write moves the modification time to the present.
void set_time(const std::string& path, std::time_t t) {
    const utimbuf times{t, t};
    utime(path.c_str(), &times);
}

// Walks a library from record to record: each header's stored_size gives the distance to the next
// header. The walk ends when less than a full header is left, so an empty library gives an empty
// list. A bad header is reported with its offset but does not stop the walk, since gtest's ASSERT
// macros cannot be used in a function that returns a value.
std::vector<LibraryRecord> records_of(const std::vector<uint8_t>& lib) {
    std::vector<LibraryRecord> out;
    for (size_t at = 0; at + kRecordHeaderSize <= lib.size();) {
        EXPECT_EQ(check_record_header(lib.data() + at), RecordCheck::Ok) << at;
        LibraryRecord r;
        decode_record_header(lib.data() + at, r);
        out.push_back(r);
        at += kRecordHeaderSize + r.stored_size;
    }
    return out;
}

class Redlib : public ::testing::Test {
  protected:
    Scratch s;
    // The two inputs steer the choice of method: the text shrinks to less than half, while random
    // bytes do not shrink at all.
    std::vector<uint8_t> text = samples::text(50000), noise = samples::random_bytes(20000);
    void SetUp() override {
        write_bytes(s.path("readme.txt"), text);
        write_bytes(s.path("DATA.BIN"), noise);
        write_bytes(s.path("EMPTY"), {});
        // The times are set once all three files are written. Header fields, the listing and the
        // extracted file are later compared with this one moment.
        for (const char* f : {"readme.txt", "DATA.BIN", "EMPTY"}) set_time(s.path(f), april_1996());
    }
    // The arguments become part of a shell command line, so a path with a blank needs its own
    // quotes.
    Result redlib(const std::string& args) { return run(tool("redlib") + " " + args); }
};

// With no flag, create picks a method for each member. The text is compressed, the noise is stored
// because its compressed form is larger, and the empty file is stored because nothing is smaller
// than 0 bytes.
TEST_F(Redlib, StoresOrCompressesWhicheverIsSmallerAndKeepsEveryField) {
    ASSERT_EQ(redlib("create " + s.path("A.RED") + " " + s.path("readme.txt") + " " + s.path("DATA.BIN") +
                     " " + s.path("EMPTY"))
                  .status,
              0);
    const std::vector<LibraryRecord> r = records_of(read_bytes(s.path("A.RED")));
    ASSERT_EQ(r.size(), 3u);
    EXPECT_STREQ(r[0].name, "README.TXT");
    EXPECT_EQ(r[0].method, kMethodCompressed);
    // A compressed member has this fixed value in stored_crc instead of a checksum of the stored
    // bytes; its blocks carry their own CRCs.
    EXPECT_EQ(r[0].stored_crc, 0xFFFF);
    EXPECT_LT(r[0].stored_size, text.size() / 2);
    EXPECT_EQ(r[1].method, kMethodStored);
    EXPECT_EQ(r[1].stored_size, noise.size());
    // For a stored member the bytes in the library are the file's own bytes, so both CRC fields
    // cover the same data and must agree.
    EXPECT_EQ(r[1].stored_crc, r[1].crc);
    EXPECT_EQ(r[2].method, kMethodStored);
    EXPECT_EQ(r[2].expanded_size, 0u);
    // Stored last, after its compressed form came out larger: nothing of that form is left behind.
    ASSERT_EQ(
        redlib("create " + s.path("B.RED") + " " + s.path("readme.txt") + " " + s.path("DATA.BIN")).status,
        0);
    // The noise comes last here, so leftovers of its larger compressed form would lengthen the
    // file. The expected size is two headers, the compressed text and 20000 bytes of noise; the
    // text's size is taken from A.RED, as the same input compresses to the same length.
    EXPECT_EQ(read_bytes(s.path("B.RED")).size(), 2 * kRecordHeaderSize + r[0].stored_size + noise.size());
    for (const LibraryRecord& m : r) {
        // A DOS date is (year - 1980) << 9 | month << 5 | day: 16 << 9 is 0x2000, 4 << 5 is 0x80,
        // and day 1 makes 0x2081. The time is hour << 11 | minute << 5 | seconds / 2, so 04:00:00
        // gives 4 << 11 = 0x2000.
        EXPECT_EQ(m.date, 0x2081) << m.name;
        EXPECT_EQ(m.time, 0x2000) << m.name;
        EXPECT_EQ(m.part, 0);
        // Part 0 that also ends the member means that the whole member lies in this one record.
        EXPECT_EQ(m.part_flags, kPartEndsMember);
    }
}

TEST_F(Redlib, FlagsForceOneMethod) {
    const struct {
        const char* flag;
        uint16_t method;
    } cases[] = {{"-s", kMethodStored}, {"-c", kMethodCompressed}};
    // Both inputs go in under each flag, so each flag has to overrule the choice made by size for
    // one of them: -s for the text, -c for the noise. The second round writes over the F.RED of
    // the first.
    for (const auto& c : cases) {
        ASSERT_EQ(redlib(std::string("create ") + c.flag + " " + s.path("F.RED") + " " +
                         s.path("readme.txt") + " " + s.path("DATA.BIN"))
                      .status,
                  0);
        for (const LibraryRecord& m : records_of(read_bytes(s.path("F.RED"))))
            EXPECT_EQ(m.method, c.method) << c.flag;
        EXPECT_EQ(redlib("test " + s.path("F.RED")).status, 0) << c.flag;
    }
}

TEST_F(Redlib, ListTestAndExtractGiveBackTheFiles) {
    // With -c the noise and the empty file take the compressed path too, so the round trip covers
    // input that grows and input of no bytes.
    ASSERT_EQ(redlib("create -c " + s.path("A.RED") + " " + s.path("readme.txt") + " " + s.path("DATA.BIN") +
                     " " + s.path("EMPTY"))
                  .status,
              0);
    const Result listed = redlib("list " + s.path("A.RED"));
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.output.find("README.TXT"), std::string::npos);
    EXPECT_NE(listed.output.find("compressed  1996-04-01 04:00:00"), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find("3 members"), std::string::npos);

    const Result tested = redlib("test " + s.path("A.RED"));
    EXPECT_EQ(tested.status, 0) << tested.output;
    // The text includes the padding of the name column, so a change of the column width breaks
    // this match as well.
    EXPECT_NE(tested.output.find("DATA.BIN      OK"), std::string::npos) << tested.output;

    // The test does not create the out directory; extract has to do it.
    ASSERT_EQ(redlib("extract " + s.path("A.RED") + " " + s.path("out")).status, 0);
    EXPECT_EQ(read_bytes(s.path("out/README.TXT")), text);
    EXPECT_EQ(read_bytes(s.path("out/DATA.BIN")), noise);
    EXPECT_TRUE(read_bytes(s.path("out/EMPTY")).empty());
    struct stat st {};
    ASSERT_EQ(stat(s.path("out/README.TXT").c_str(), &st), 0);
    // DOS times count in steps of two seconds. The input time has an even second, so it comes back
    // exactly; an odd one would not.
    EXPECT_EQ(st.st_mtime, april_1996());
}

// The -lh5- stream of a compressed member, as redlib wrote it, put in a level-0 LHA archive: other LHA
// readers expand it, which they do not when a stray byte follows the last block.
void member_streams_extract_with(const char* peer, const char* command) {
    Scratch s;
    // The inputs run from one byte to 500000 and mix text, code-like data, noise and a long run of
    // zeros, so that streams of very different shape and length reach the peer.
    const struct {
        const char* name;
        std::vector<uint8_t> data;
    } vectors[] = {
        {"ONE.TXT", {'x'}},
        {"SIXTEEN.TXT", samples::text(16)},
        {"WORDS.TXT", samples::text(30052)},
        {"CODE.BIN", samples::binary(20000)},
        {"NOISE.BIN", samples::random_bytes(3000)},
        {"ZEROS.BIN", std::vector<uint8_t>(70000, 0)},
        {"MIXED.BIN", samples::concat({samples::text(300000, 3), samples::binary(200000, 4)})},
    };
    for (const auto& v : vectors) {
        write_bytes(s.path(v.name), v.data);
        // Without -c an input that does not shrink, such as the noise, would be stored, and there
        // would be no compressed stream to hand over.
        ASSERT_EQ(run(tool("redlib") + " create -c " + s.path("V.RED") + " " + s.path(v.name)).status, 0)
            << v.name;
        std::vector<uint8_t> lib = read_bytes(s.path("V.RED"));
        // The size is checked before the header is decoded, so that decoding stays inside the
        // buffer.
        ASSERT_GE(lib.size(), kRecordHeaderSize) << v.name;
        LibraryRecord r;
        decode_record_header(lib.data(), r);
        ASSERT_EQ(r.method, kMethodCompressed) << v.name;
        // The library holds this one member and nothing after it, so the bytes from the header to
        // the end of the file are all its data.
        ASSERT_EQ(lib.size(), kRecordHeaderSize + r.stored_size) << v.name;
        size_t stream = 0, bad = 0;
        // The block CRCs belong to the library format and not to an -lh5- stream. They are taken
        // out in place, and stream receives the length of what remains at the start of the data,
        // which is why z and z + stream bound the archive's contents below.
        ASSERT_TRUE(strip_block_crcs(lib.data() + kRecordHeaderSize, r.stored_size, true, stream, bad))
            << v.name;
        const uint8_t* z = lib.data() + kRecordHeaderSize;
        write_bytes(s.path("v.lzh"), lha::wrap_level0(v.name, "-lh5-", {z, z + stream}, v.data));
        // The command must end where the archive's name is expected. The expanded bytes go
        // straight into a file to be compared byte for byte, and the peer's messages are dropped.
        const Result out = run(std::string(command) + " '" + s.path("v.lzh") + "' 2>/dev/null > '" +
                               s.path("out.bin") + "'");
        EXPECT_EQ(out.status, 0) << peer << " on " << v.name << ": " << out.output;
        // EXPECT_TRUE on the comparison keeps gtest from printing both vectors, up to 500000 bytes
        // each, when they differ.
        EXPECT_TRUE(read_bytes(s.path("out.bin")) == v.data) << peer << " on " << v.name;
    }
}

TEST(RedlibPeers, MemberStreamsExtractWithBsdtar) {
    REQUIRE_PEER("bsdtar");
    // In -xOf, x extracts, O sends the contents to standard output, and f takes the next word as
    // the archive, so f has to stay last.
    member_streams_extract_with("bsdtar", "bsdtar -xOf");
}

TEST(RedlibPeers, MemberStreamsExtractWith7z) {
    REQUIRE_PEER("7z");
    member_streams_extract_with("7z", "7z x -so");
}

TEST_F(Redlib, TestFindsEveryKindOfDamage) {
    ASSERT_EQ(
        redlib("create " + s.path("A.RED") + " " + s.path("readme.txt") + " " + s.path("DATA.BIN")).status,
        0);
    const std::vector<uint8_t> good = read_bytes(s.path("A.RED"));
    // Offset of the second record's header: the first header plus the first member's stored bytes.
    // The cases for the stored data, the header and the magic are measured from here.
    const size_t second = kRecordHeaderSize + records_of(good)[0].stored_size;
    // Each case damages one kind of place and expects the message for that place. Offset 5000 in
    // the compressed text must lie in its second block, so a change to the sample text or to the
    // block size can move it into another one.
    const struct {
        const char* name;
        size_t offset;
        const char* says;
    } cases[] = {
        {"compressed block", kRecordHeaderSize + 100, "block 1 of the compressed data is corrupted"},
        {"second block", kRecordHeaderSize + 5000, "block 2 of the compressed data is corrupted"},
        {"stored data", second + kRecordHeaderSize + 7, "stored data CRC does not match"},
        {"header", second + 12, "record header CRC does not match at offset"},
        {"magic", second, "no record header at offset"},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh copy and flips a single bit, so earlier damage cannot
        // cause the message found.
        std::vector<uint8_t> bad = good;
        bad[c.offset] ^= 0x01;
        write_bytes(s.path("BAD.RED"), bad);
        const Result r = redlib("test " + s.path("BAD.RED"));
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.name << ": " << r.output;
    }
    // The last 10 bytes belong to the stored noise. Its header still promises 20000 bytes while
    // only 19990 are left, so the length is what gives the cut away.
    std::vector<uint8_t> cut(good.begin(), good.end() - 10);
    write_bytes(s.path("CUT.RED"), cut);
    const Result r = redlib("test " + s.path("CUT.RED"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("runs past the end of the file"), std::string::npos) << r.output;
}

TEST_F(Redlib, RefusesBadInputWithAMessage) {
    write_bytes(s.path("a b.txt"), {1});
    write_bytes(s.path("longername.txt"), {1});
    write_bytes(s.path("x.text"), {1});
    write_text(s.path("NOTLIB.RED"), "hello");
    // Each case breaks one rule. For example, longername has 10 characters where 8 are allowed,
    // and .text has 4 where 3 are. The NOTES.TXT case fails at its second file, after a good first
    // one, which tries whether a started library is left behind.
    const struct {
        std::string args;
        const char* says;
    } cases[] = {
        {"create " + s.path("X.RED") + " '" + s.path("a b.txt") + "'",
         "is not a DOS name: a DOS name holds no blank"},
        {"create " + s.path("X.RED") + " " + s.path("longername.txt"),
         "is not a DOS name: the name before the period has more than 8 characters"},
        {"create " + s.path("X.RED") + " " + s.path("x.text"),
         "is not a DOS name: the extension has more than 3 characters"},
        {"create " + s.path("X.RED") + " A.B.C=" + s.path("readme.txt"), "a DOS name has at most one period"},
        {"create " + s.path("X.RED") + " A*B=" + s.path("readme.txt"),
         "the character * is not allowed in a DOS name"},
        {"create " + s.path("X.RED") + " " + s.path("readme.txt") + " " + s.path("readme.txt"),
         "a second member"},
        {"create " + s.path("X.RED") + " " + s.path("missing.txt"), "not a readable file"},
        {"list " + s.path("missing.red"), "No such file"},
        {"list " + s.path("NOTLIB.RED"), "neither a library nor a combined installation file"},
        {"frobnicate " + s.path("X.RED"), "redlib: unknown command frobnicate\nusage"},
        {"create -z " + s.path("X.RED") + " " + s.path("readme.txt"), "redlib: unknown option -z\n"},
        {"list --long " + s.path("X.RED"), "redlib: unknown option --long\n"},
        {"create " + s.path("X.RED") + " " + s.path("readme.txt") + " NOTES.TXT=" + s.path("missing.txt"),
         "not a readable file"},
        {"create " + s.path("nodir/X.RED") + " " + s.path("readme.txt"),
         "cannot be written: No such file or directory"},
    };
    for (const auto& c : cases) {
        const Result r = redlib(c.args);
        EXPECT_NE(r.status, 0) << c.args;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << ": " << r.output;
    }
    // The cases share X.RED as their output, so one look after the loop is enough.
    EXPECT_TRUE(read_bytes(s.path("X.RED")).empty()); // nothing half-written
}

// A member whose name would leave the directory is not written anywhere.
TEST_F(Redlib, ExtractWritesOnlyDosNames) {
    // The record is made by hand, because create turns down a name that is not a DOS name and so
    // cannot produce such a library.
    LibraryRecord r;
    r.type = kRecordMember;
    r.method = kMethodStored;
    r.part_flags = kPartEndsMember;
    r.stored_size = r.expanded_size = 1;
    r.crc = r.stored_crc = 0;
    std::strcpy(r.name, "../ESCAPE");
    std::vector<uint8_t> lib(kRecordHeaderSize);
    encode_record_header(r, lib.data());
    lib.push_back('x');
    write_bytes(s.path("EVIL.RED"), lib);
    const Result x = redlib("extract " + s.path("EVIL.RED") + " " + s.path("out"));
    EXPECT_EQ(x.status, 1);
    EXPECT_NE(x.output.find("is not a DOS name"), std::string::npos) << x.output;
    struct stat st {};
    // Joined to the out directory, ../ESCAPE would land beside it, so that is the place to look.
    EXPECT_NE(stat(s.path("ESCAPE").c_str(), &st), 0);
}

// Directories bring their files, recursively; NAME=PATH stores a file under another name, so that two
// files of one name from different folders go into one library.
TEST_F(Redlib, TakesDirectoriesAndRenamedFiles) {
    std::filesystem::create_directories(s.path("docs/more"));
    write_text(s.path("docs/README.TXT"), "docs");
    write_text(s.path("docs/more/INDEX.TXT"), "index");
    const Result r =
        redlib("create " + s.path("B.RED") + " " + s.path("docs") + " OLDREAD.TXT=" + s.path("readme.txt"));
    // Members follow the order of the operands, and a directory's own file comes before those of
    // its subdirectory.
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("3 members"), std::string::npos) << r.output;
    const std::vector<LibraryRecord> members = records_of(read_bytes(s.path("B.RED")));
    ASSERT_EQ(members.size(), 3u);
    EXPECT_STREQ(members[0].name, "README.TXT");
    EXPECT_STREQ(members[1].name, "INDEX.TXT");
    EXPECT_STREQ(members[2].name, "OLDREAD.TXT");
    EXPECT_EQ(members[2].expanded_size, text.size());

    // The names clash only once readme.txt is put in capitals: both files would become README.TXT.
    const Result twice =
        redlib("create " + s.path("C.RED") + " " + s.path("docs") + " " + s.path("readme.txt"));
    EXPECT_EQ(twice.status, 1);
    EXPECT_NE(twice.output.find("a second member named README.TXT (NAME=PATH stores it under another name)"),
              std::string::npos)
        << twice.output;

    const Result one = redlib("create " + s.path("D.RED") + " " + s.path("EMPTY"));
    EXPECT_NE(one.output.find(": 1 member, "), std::string::npos) << one.output;
    EXPECT_NE(redlib("list " + s.path("D.RED")).output.find("\n1 member, "), std::string::npos);
}

// The habits of both tools: help on standard output with every option, the version, unknown options
// named, and no progress lines when standard error is not a terminal.
TEST(ToolHabits, HelpVersionAndUnknownOptions) {
    const struct {
        const char* tool;
        const char* args;
        int status;
        std::vector<std::string> says;
    } cases[] = {
        {"redlib",
         "--help",
         0,
         {"usage: redlib create", "-s ", "-c ", "list", "test", "extract", "NAME=PATH", "--version"}},
        {"redlib", "-h", 0, {"usage: redlib create"}},
        {"redlib", "--version", 0, {"redlib 3."}},
        {"redlib", "", 2, {"redlib: a command is needed"}},
        {"bindler", "--help", 0, {"usage: bindler", "--check", "--installer", "--force", "--version"}},
        {"bindler", "-h", 0, {"usage: bindler"}},
        {"bindler", "--version", 0, {"bindler 3."}},
        {"bindler", "--frob A B C D", 2, {"bindler: unknown option --frob"}},
        {"bindler", "A B", 2, {"bindler: too few operands"}},
    };
    // Dropping standard error in the successful cases proves that the text came from standard
    // output. The failing cases keep it, since that is where a complaint may go.
    for (const auto& c : cases) {
        // Help and version go to standard output alone.
        const Result r = run(tool(c.tool) + " " + c.args + (c.status == 0 ? " 2>/dev/null" : ""));
        EXPECT_EQ(r.status, c.status) << c.tool << " " << c.args << ": " << r.output;
        for (const std::string& text : c.says)
            EXPECT_NE(r.output.find(text), std::string::npos) << c.tool << " " << c.args << ": " << r.output;
    }
}

TEST_F(Redlib, NoProgressLinesOffATerminal) {
    const Result r =
        redlib("create " + s.path("P.RED") + " " + s.path("readme.txt") + " " + s.path("DATA.BIN"));
    ASSERT_EQ(r.status, 0);
    // The command line has the name in small letters, so README.TXT in capitals could come only
    // from a line about the member. The closing summary must still appear.
    EXPECT_EQ(r.output.find("README.TXT"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("2 members"), std::string::npos) << r.output;
}

} // namespace
