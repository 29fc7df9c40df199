/*
 * Checks the code page 437 glyph table by itself and then against the keyboard decoder: a byte's
 * glyph, typed back as UTF-8, must decode to a key with that same byte.
 */
#include "platform/front/cp437.h"
#include "platform/front/keydecode.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(Cp437, EveryByteHasItsOwnGlyphAndTypingItGivesTheByteBack) {
    std::set<char32_t> seen(kCp437.begin() + 1, kCp437.end());
    EXPECT_EQ(seen.size(), 255u) << "bytes 1-255 show distinct glyphs";
    struct Case {
        uint8_t byte;
        char32_t glyph;
    };
    const Case cases[] = {{0x01, U'\x263A'}, {0x10, U'\x25BA'}, {0x11, U'\x25C4'}, {'A', U'A'},
                          {0x7F, U'\x2302'}, {0x82, U'\x00E9'}, {0xB0, U'\x2591'}, {0xC9, U'\x2554'},
                          {0xDB, U'\x2588'}, {0xDC, U'\x2584'}, {0xDF, U'\x2580'}, {0xE1, U'\x00DF'}};
    for (const Case& c : cases) EXPECT_EQ(kCp437[c.byte], c.glyph) << int(c.byte);
    // Byte 0x82, for example, is U+00E9, travels as the two bytes C3 A9 and must come back as key
    // 0x82.
    for (int b = 0x80; b < 256; ++b) {
        char utf8[4];
        int n = cp437_to_utf8(static_cast<uint8_t>(b), utf8);
        DecodedKey d = decode_key(std::string(utf8, static_cast<size_t>(n)), true);
        EXPECT_EQ(d.event, KeyEvent::Key) << b;
        EXPECT_EQ(d.key, b) << b;
    }
}
