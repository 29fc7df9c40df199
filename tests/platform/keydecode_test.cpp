#include "platform/front/keydecode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    std::string bytes;
    uint16_t key;
    size_t length;
};

} // namespace

TEST(KeyDecode, TerminalSequencesBecomeBiosPairs) {
    const Case cases[] = {
        // characters carry the scan code of their key
        {"a", 0x1E61, 1},
        {"A", 0x1E41, 1},
        {"y", 0x1579, 1},
        {"1", 0x0231, 1},
        {"!", 0x0221, 1},
        {" ", 0x3920, 1},
        {"\\", 0x2B5C, 1},
        {"/", 0x352F, 1},
        {"*", 0x092A, 1},
        {"+", 0x0D2B, 1},
        {"\r", 0x1C0D, 1},
        {"\n", 0x1C0D, 1},
        {"\x7f", 0x0E08, 1},
        {"\b", 0x0E08, 1},
        {"\t", 0x0F09, 1},
        {"\x1b", 0x011B, 1},
        // Ctrl with letters
        {"\x01", 0x1E01, 1},
        {"\x06", 0x2106, 1},
        {"\x1a", 0x2C1A, 1},
        {"\x12", 0x1312, 1},
        // Alt with letters and digits
        {"\x1bi", 0x1700, 2},
        {"\x1bI", 0x1700, 2},
        {"\x1bx", 0x2D00, 2},
        {"\x1b"
         "1",
         0x7800, 2},
        {"\x1b"
         "0",
         0x8100, 2},
        // cursor block, both encodings
        {"\x1b[A", 0x4800, 3},
        {"\x1b[B", 0x5000, 3},
        {"\x1b[C", 0x4D00, 3},
        {"\x1b[D", 0x4B00, 3},
        {"\x1bOA", 0x4800, 3},
        {"\x1bOD", 0x4B00, 3},
        {"\x1b[H", 0x4700, 3},
        {"\x1b[F", 0x4F00, 3},
        {"\x1bOH", 0x4700, 3},
        {"\x1b[1~", 0x4700, 4},
        {"\x1b[4~", 0x4F00, 4},
        {"\x1b[7~", 0x4700, 4},
        {"\x1b[2~", 0x5200, 4},
        {"\x1b[3~", 0x5300, 4},
        {"\x1b[5~", 0x4900, 4},
        {"\x1b[6~", 0x5100, 4},
        // Ctrl with the cursor block; Shift changes nothing
        {"\x1b[1;5D", 0x7300, 6},
        {"\x1b[1;5C", 0x7400, 6},
        {"\x1b[1;5H", 0x7700, 6},
        {"\x1b[1;5F", 0x7500, 6},
        {"\x1b[5;5~", 0x8400, 6},
        {"\x1b[6;5~", 0x7600, 6},
        {"\x1bOd", 0x7300, 3},
        {"\x1b[7^", 0x7700, 4},
        {"\x1b[1;2A", 0x4800, 6},
        {"\x1b[Z", 0x0F00, 3},
        // function keys
        {"\x1bOP", 0x3B00, 3},
        {"\x1bOS", 0x3E00, 3},
        {"\x1b[11~", 0x3B00, 5},
        {"\x1b[15~", 0x3F00, 5},
        {"\x1b[17~", 0x4000, 5},
        {"\x1b[21~", 0x4400, 5},
        {"\x1b[[A", 0x3B00, 4},
        {"\x1b[[E", 0x3F00, 4},
        {"\x1b[1;2P", 0x5400, 6},
        {"\x1b[15;5~", 0x6200, 7},
        {"\x1b[21;3~", 0x7100, 7},
        // UTF-8 typed text comes back as code page 437
        {"\xc3\xa9", 0x0082, 2},
        {"\xc3\x84", 0x008E, 2},
        {"\xe2\x94\x80", 0x00C4, 3},
        // a key followed by more input consumes only itself
        {"ab", 0x1E61, 1},
        {"\x1b[Ax", 0x4800, 3},
    };
    for (const Case& c : cases) {
        DecodedKey d = decode_key(c.bytes, true);
        EXPECT_EQ(d.event, KeyEvent::Key) << testing::PrintToString(c.bytes);
        EXPECT_EQ(d.key, c.key) << testing::PrintToString(c.bytes) << std::hex << " got " << d.key;
        EXPECT_EQ(d.length, c.length) << testing::PrintToString(c.bytes);
    }
}

TEST(KeyDecode, BreakIgnoredAndUnfinishedSequences) {
    EXPECT_EQ(decode_key("\x03", true).event, KeyEvent::Break);
    EXPECT_EQ(decode_key("\x03", true).length, 1u);
    // Keys the PC keyboard BIOS does not report, and terminal reports, are consumed whole.
    for (std::string seq : {"\x1b[1;5A", "\x1b[23~", "\x1b[?1;2c", "\x1b[200~", "\xe2\x82\xac", "\x80"}) {
        DecodedKey d = decode_key(seq, true);
        EXPECT_EQ(d.event, KeyEvent::Ignored) << testing::PrintToString(seq);
        EXPECT_EQ(d.length, seq.size()) << testing::PrintToString(seq);
    }
    // While more may come, a prefix waits; once nothing follows, a lone Esc is the Esc key.
    for (std::string prefix : {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\xc3", "\xe2\x94"}) {
        EXPECT_EQ(decode_key(prefix, false).event, KeyEvent::Incomplete) << testing::PrintToString(prefix);
    }
    EXPECT_EQ(decode_key("\x1b", true).key, 0x011B);
    // Two Esc presses in a row are two keys.
    DecodedKey first = decode_key("\x1b\x1b", false);
    EXPECT_EQ(first.key, 0x011B);
    EXPECT_EQ(first.length, 1u);
}
