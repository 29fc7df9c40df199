/*
 * Runs the bindler program on small hand-built inputs and checks the joined file against its
 * expected layout: installer image, 19-byte script header, script, library. The fixture writes an
 * image, a script and a one-member library into a scratch directory, and each test adds or swaps
 * the inputs it needs. The fake image is exactly 4000 bytes long, so most expected offsets are
 * fixed numbers. Other tests hand the joined file to redlib, feed it back to bindler, or repeat
 * the join with the real installer.
 */
#include "codec/crc.h"
#include "codec/library_record.h"
#include "runtime/image_slots.h"

#include "tools/tool_run.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace tooltest;

// The size is passed in rather than measured, because some of these texts hold a NUL in the middle
// and others need their closing NUL copied too.
void append(std::vector<uint8_t>& v, const char* text, size_t size) {
    v.insert(v.end(), text, text + size);
}

// The length slot as the installer holds it: the marker, then the digits padded with NULs.
std::string length_slot(const std::string& digits) {
    // The NUL is added as a single char, since a std::string built from a literal would stop at
    // it. The marker's 15 characters and this NUL make up the 16 counted in the next line.
    std::string slot = std::string("PAKVERO:IMGLEN:") + '\0' + digits;
    slot.resize(16 + kImageLengthSlotSize, '\0');
    return slot;
}

// An image shaped like the installer's: the marker once as a plain constant, once with its slot, the
// three name texts and the separate recogniser.
std::vector<uint8_t> fake_installer(bool slot = true, bool names = true) {
    // Filling up to round offsets keeps each part at a known place: the plain constant at 1000,
    // the slot at 2000, the name texts at 3000 and the end at 4000. Without the slot or the names,
    // filler takes their place, so the length stays 4000 and only that one thing is missing.
    std::vector<uint8_t> v = {0x7F, 'E', 'L', 'F'};
    v.resize(1000, 0x90);
    // The 18 bytes are the 15-character marker, its NUL and "ab", so the marker is followed here
    // by something other than a padded number.
    append(v, "PAKVERO:IMGLEN:\0ab", 18);
    v.resize(2000, 0x90);
    if (slot) {
        const std::string filled = length_slot("0");
        append(v, filled.data(), filled.size());
    }
    v.resize(3000, 0x90);
    if (names) {
        // These sizes include the closing NUL: 3 characters for the format and backslash, 12 for
        // the name and 1 for the NUL make 16.
        append(v, "%s\\12345678.EXE", 16);
        append(v, "Unable to find the executable file %c:12345678.EXE", 51);
        append(v, "original name of 12345678.EXE", 30);
    }
    // The NUL between the stem and the extension means that a search for the unbroken name does
    // not match here.
    append(v, "12345678\0.EXE", 14);
    v.resize(4000, 0x90);
    return v;
}

// The member is stored uncompressed, so both sizes are 3 and both CRC fields hold the CRC of the
// same three bytes.
std::vector<uint8_t> one_member_library() {
    LibraryRecord r;
    r.type = kRecordMember;
    r.method = kMethodStored;
    r.part_flags = kPartEndsMember;
    r.stored_size = r.expanded_size = 3;
    r.crc = r.stored_crc = crc16_update(kCrcStart, "abc", 3);
    std::strcpy(r.name, "A.TXT");
    std::vector<uint8_t> lib(kRecordHeaderSize);
    encode_record_header(r, lib.data());
    append(lib, "abc", 3);
    return lib;
}

// Compares raw bytes up to the given size, so an expected text can include the NULs that pad a
// shorter name.
bool holds(const std::vector<uint8_t>& v, const char* text, size_t size) {
    return std::search(v.begin(), v.end(), text, text + size) != v.end();
}

class Bindler : public ::testing::Test {
  protected:
    Scratch s;
    std::string script = "@DefineProject\r\n@Name = \"Demo\"\r\n@Version = \"1.0\"\r\n@OutDrive = "
                         "C\r\n@Subdir = \"\\\\DEMO\"\r\n@EndProject\r\n";
    void SetUp() override {
        write_bytes(s.path("PAKVERO.EXE"), fake_installer());
        write_text(s.path("PAKVERO.DAT"), script);
        write_bytes(s.path("PRODUCT.RED"), one_member_library());
    }
    Result bindler(const std::string& out, const std::string& exe = "PAKVERO.EXE",
                   const std::string& dat = "PAKVERO.DAT", const std::string& lib = "PRODUCT.RED") {
        return run(tool("bindler") + " " + s.path(exe) + " " + s.path(dat) + " " + s.path(lib) + " " +
                   s.path(out));
    }
};

TEST_F(Bindler, JoinsImageHeaderScriptAndLibrary) {
    ASSERT_EQ(bindler("SETUP.EXE").status, 0);
    const std::vector<uint8_t> out = read_bytes(s.path("SETUP.EXE"));
    const std::vector<uint8_t> image = fake_installer();
    const std::vector<uint8_t> lib = one_member_library();
    // The 19 bytes are "@ScriptSize " with 12 characters, five digits and two line-end characters.
    ASSERT_EQ(out.size(), image.size() + 19 + script.size() + lib.size());

    const std::string filled = length_slot("4000");
    EXPECT_EQ(std::memcmp(out.data() + 2000, filled.data(), filled.size()), 0);
    EXPECT_EQ(std::memcmp(out.data() + 1000, "PAKVERO:IMGLEN:\0ab", 18), 0); // the plain constant stays
    // SETUP.EXE is three characters shorter than the 12-character placeholder, so three NULs join
    // the closing one and the text still takes 16 bytes. Nothing behind it in the image moves.
    EXPECT_TRUE(holds(out, "%s\\SETUP.EXE\0\0\0\0", 16));
    EXPECT_TRUE(holds(out, "Unable to find the executable file %c:SETUP.EXE\0\0\0\0", 51));
    EXPECT_TRUE(holds(out, "original name of SETUP.EXE\0\0\0\0", 30));
    EXPECT_TRUE(holds(out, "12345678\0.EXE", 14)); // the recogniser stays

    ASSERT_EQ(script.size(), 98u);
    const std::string header(out.begin() + 4000, out.begin() + 4019);
    // The number covers the header line as well as the script: 19 + 98 = 117.
    EXPECT_EQ(header, "@ScriptSize 00117\n\r");
    EXPECT_EQ(std::string(out.begin() + 4019, out.begin() + 4117), script);
    EXPECT_TRUE(std::equal(lib.begin(), lib.end(), out.begin() + 4117)); // N bytes after the "@"
}

TEST_F(Bindler, EightCharacterNameFillsTheField) {
    ASSERT_EQ(bindler("install1.exe").status, 0);
    const std::vector<uint8_t> out = read_bytes(s.path("install1.exe"));
    // INSTALL1.EXE is as long as the placeholder, which leaves only the closing NUL. The name was
    // given in lower case and is written in capitals.
    EXPECT_TRUE(holds(out, "%s\\INSTALL1.EXE", 16));
    EXPECT_TRUE(holds(out, "original name of INSTALL1.EXE", 30));
}

TEST_F(Bindler, RefusesWhatCannotBeJoined) {
    // This image still has the plain marker at 1000, so the marker text alone must not pass for a
    // slot.
    write_bytes(s.path("NOSLOT.EXE"), fake_installer(false, true));
    write_bytes(s.path("NONAMES.EXE"), fake_installer(true, false));
    // With its 19-byte header this script would need the number 100000, one more than five digits
    // can express.
    write_text(s.path("BIG.DAT"), std::string(99981, 'x'));
    write_text(s.path("NOTLIB.RED"), "not a library");
    const struct {
        const char* out;
        const char* exe;
        const char* dat;
        const char* lib;
        const char* says;
    } cases[] = {
        {"A.EXE", "MISSING.EXE", "PAKVERO.DAT", "PRODUCT.RED", "installer"},
        {"A.EXE", "PAKVERO.EXE", "MISSING.DAT", "PRODUCT.RED", "script"},
        {"A.EXE", "PAKVERO.EXE", "PAKVERO.DAT", "MISSING.RED", "library"},
        {"A.EXE", "NOSLOT.EXE", "PAKVERO.DAT", "PRODUCT.RED", "image-length slot is missing"},
        {"A.EXE", "NONAMES.EXE", "PAKVERO.DAT", "PRODUCT.RED", "texts of its name are missing"},
        {"A.EXE", "PAKVERO.EXE", "BIG.DAT", "PRODUCT.RED", "too large"},
        {"A.EXE", "PAKVERO.EXE", "PAKVERO.DAT", "NOTLIB.RED", "is not a library"},
        {"TOO LONG.EXE", "PAKVERO.EXE", "PAKVERO.DAT", "PRODUCT.RED", "not a DOS name"},
    };
    for (const auto& c : cases) {
        // The quotes keep the blank of "TOO LONG.EXE" inside one shell word. They end up in the
        // middle of the path, after the directory, which the shell accepts.
        const Result r = bindler(std::string("'") + c.out + "'", c.exe, c.dat, c.lib);
        EXPECT_NE(r.status, 0) << c.exe << " " << c.dat << " " << c.lib;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_TRUE(read_bytes(s.path(c.out)).empty());
    }
    // A combined file is not an installer to join again.
    ASSERT_EQ(bindler("ONCE.EXE").status, 0);
    const Result again = bindler("TWICE.EXE", "ONCE.EXE");
    EXPECT_NE(again.status, 0);
    EXPECT_NE(again.output.find("already a combined file"), std::string::npos) << again.output;
}

// The largest script the five digits can carry, 99,999 bytes with its header line.
TEST_F(Bindler, TakesTheLargestScript) {
    write_text(s.path("MAX.DAT"), std::string(99980, 'x'));
    ASSERT_EQ(bindler("MAX.EXE", "PAKVERO.EXE", "MAX.DAT").status, 0);
    const std::vector<uint8_t> out = read_bytes(s.path("MAX.EXE"));
    EXPECT_EQ(std::string(out.begin() + 4000, out.begin() + 4019), "@ScriptSize 99999\n\r");
}

TEST_F(Bindler, RedlibReadsTheLibraryOfACombinedFile) {
    write_bytes(s.path("readme.txt"), std::vector<uint8_t>(20000, 'r'));
    write_bytes(s.path("NOTES.DOC"), {'n', 'o', 't', 'e'});
    ASSERT_EQ(run(tool("redlib") + " create " + s.path("P.RED") + " " + s.path("readme.txt") + " " +
                  s.path("NOTES.DOC"))
                  .status,
              0);
    ASSERT_EQ(bindler("SETUP.EXE", "PAKVERO.EXE", "PAKVERO.DAT", "P.RED").status, 0);
    const Result listed = run(tool("redlib") + " list " + s.path("SETUP.EXE"));
    EXPECT_EQ(listed.status, 0) << listed.output;
    // For this script the sum is 4000 + 19 + 98 = 4117, which redlib must find from the combined
    // file alone.
    const std::string offset = std::to_string(4000 + 19 + script.size());
    EXPECT_NE(listed.output.find("Library appended at offset " + offset), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find("README.TXT"), std::string::npos);
    EXPECT_NE(listed.output.find("NOTES.DOC"), std::string::npos);
    const Result tested = run(tool("redlib") + " test " + s.path("SETUP.EXE"));
    EXPECT_EQ(tested.status, 0) << tested.output;
    EXPECT_NE(tested.output.find("README.TXT    OK"), std::string::npos) << tested.output;
    ASSERT_EQ(run(tool("redlib") + " extract " + s.path("SETUP.EXE") + " " + s.path("x")).status, 0);
    EXPECT_EQ(read_bytes(s.path("x/README.TXT")), std::vector<uint8_t>(20000, 'r'));
}

// The installer as built carries the slots: joined, it holds its own length and the combined name.
TEST_F(Bindler, JoinsTheInstallerAsBuilt) {
    const std::string installer = tool("pakvero");
    const std::vector<uint8_t> image = read_bytes(installer);
    ASSERT_FALSE(image.empty());
    const Result joined = run(tool("bindler") + " " + installer + " " + s.path("PAKVERO.DAT") + " " +
                              s.path("PRODUCT.RED") + " " + s.path("INSTALL.EXE"));
    uint64_t fits = 1; // the largest length the slot's digits can carry
    // The loop runs once less than the slot has bytes, which leaves room for a closing NUL. A slot
    // of 8 bytes, for example, would give 10000000 and so a largest length of 9999999.
    for (int i = 0; i + 1 < kImageLengthSlotSize; ++i) fits *= 10;
    if (image.size() > fits - 1) { // an instrumented build may outgrow the slot
        EXPECT_NE(joined.status, 0);
        EXPECT_NE(joined.output.find("is too large"), std::string::npos) << joined.output;
        return;
    }
    ASSERT_EQ(joined.status, 0) << joined.output;
    const std::vector<uint8_t> out = read_bytes(s.path("INSTALL.EXE"));
    const std::string digits = std::to_string(image.size());
    const std::string slot = length_slot(digits);
    EXPECT_TRUE(holds(out, slot.data(), slot.size()));
    EXPECT_TRUE(holds(out, "original name of INSTALL.EXE", 29));
    EXPECT_EQ(std::string(out.begin() + static_cast<long>(image.size()),
                          out.begin() + static_cast<long>(image.size()) + 12),
              "@ScriptSize ");
    const Result tested = run(tool("redlib") + " test " + s.path("INSTALL.EXE"));
    EXPECT_EQ(tested.status, 0) << tested.output;
}

} // namespace
