// The table from code page 437 to UTF-8, glyphs of the control range included.
#include "platform/front/cp437.h"

// Turns a byte of code page 437 into the UTF-8 bytes that show its glyph. The table is indexed by
// the byte itself, so its order is the rule to keep: an entry moved or dropped shifts the glyphs
// after it. cp437_to_utf8 looks the byte up and encodes the code point found in one, two or three
// bytes. Bytes 0 and 0x20 both give a plain space, so the way back from text to bytes is not
// unique.
const std::array<char32_t, 256> kCp437 = {
    U' ',      U'\x263A', U'\x263B', U'\x2665', U'\x2666', U'\x2663', U'\x2660', U'\x2022', U'\x25D8',
    U'\x25CB', U'\x25D9', U'\x2642', U'\x2640', U'\x266A', U'\x266B', U'\x263C', U'\x25BA', U'\x25C4',
    U'\x2195', U'\x203C', U'\x00B6', U'\x00A7', U'\x25AC', U'\x21A8', U'\x2191', U'\x2193', U'\x2192',
    U'\x2190', U'\x221F', U'\x2194', U'\x25B2', U'\x25BC', U' ',      U'!',      U'"',      U'#',
    U'$',      U'%',      U'&',      U'\'',     U'(',      U')',      U'*',      U'+',      U',',
    U'-',      U'.',      U'/',      U'0',      U'1',      U'2',      U'3',      U'4',      U'5',
    U'6',      U'7',      U'8',      U'9',      U':',      U';',      U'<',      U'=',      U'>',
    U'?',      U'@',      U'A',      U'B',      U'C',      U'D',      U'E',      U'F',      U'G',
    U'H',      U'I',      U'J',      U'K',      U'L',      U'M',      U'N',      U'O',      U'P',
    U'Q',      U'R',      U'S',      U'T',      U'U',      U'V',      U'W',      U'X',      U'Y',
    U'Z',      U'[',      U'\\',     U']',      U'^',      U'_',      U'`',      U'a',      U'b',
    U'c',      U'd',      U'e',      U'f',      U'g',      U'h',      U'i',      U'j',      U'k',
    U'l',      U'm',      U'n',      U'o',      U'p',      U'q',      U'r',      U's',      U't',
    U'u',      U'v',      U'w',      U'x',      U'y',      U'z',      U'{',      U'|',      U'}',
    U'~',      U'\x2302', U'\x00C7', U'\x00FC', U'\x00E9', U'\x00E2', U'\x00E4', U'\x00E0', U'\x00E5',
    U'\x00E7', U'\x00EA', U'\x00EB', U'\x00E8', U'\x00EF', U'\x00EE', U'\x00EC', U'\x00C4', U'\x00C5',
    U'\x00C9', U'\x00E6', U'\x00C6', U'\x00F4', U'\x00F6', U'\x00F2', U'\x00FB', U'\x00F9', U'\x00FF',
    U'\x00D6', U'\x00DC', U'\x00A2', U'\x00A3', U'\x00A5', U'\x20A7', U'\x0192', U'\x00E1', U'\x00ED',
    U'\x00F3', U'\x00FA', U'\x00F1', U'\x00D1', U'\x00AA', U'\x00BA', U'\x00BF', U'\x2310', U'\x00AC',
    U'\x00BD', U'\x00BC', U'\x00A1', U'\x00AB', U'\x00BB', U'\x2591', U'\x2592', U'\x2593', U'\x2502',
    U'\x2524', U'\x2561', U'\x2562', U'\x2556', U'\x2555', U'\x2563', U'\x2551', U'\x2557', U'\x255D',
    U'\x255C', U'\x255B', U'\x2510', U'\x2514', U'\x2534', U'\x252C', U'\x251C', U'\x2500', U'\x253C',
    U'\x255E', U'\x255F', U'\x255A', U'\x2554', U'\x2569', U'\x2566', U'\x2560', U'\x2550', U'\x256C',
    U'\x2567', U'\x2568', U'\x2564', U'\x2565', U'\x2559', U'\x2558', U'\x2552', U'\x2553', U'\x256B',
    U'\x256A', U'\x2518', U'\x250C', U'\x2588', U'\x2584', U'\x258C', U'\x2590', U'\x2580', U'\x03B1',
    U'\x00DF', U'\x0393', U'\x03C0', U'\x03A3', U'\x03C3', U'\x00B5', U'\x03C4', U'\x03A6', U'\x0398',
    U'\x03A9', U'\x03B4', U'\x221E', U'\x03C6', U'\x03B5', U'\x2229', U'\x2261', U'\x00B1', U'\x2265',
    U'\x2264', U'\x2320', U'\x2321', U'\x00F7', U'\x2248', U'\x00B0', U'\x2219', U'\x00B7', U'\x221A',
    U'\x207F', U'\x00B2', U'\x25A0', U'\x00A0',
};

// No terminating zero is written, so the caller must go by the returned length. The index needs no
// range check, as a uint8_t cannot pass the table's 256 entries.
int cp437_to_utf8(uint8_t ch, char out[4]) {
    char32_t c = kCp437[ch];
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    // Five high bits go in the lead byte and six in the next: byte 0x82 is U+00E9, which becomes
    // C3 A9.
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    // Three bytes are enough for the rest, as the table's highest code point is U+266B; out[3] is
    // never touched. Byte 0xDB, for one, is U+2588 and becomes E2 96 88.
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
}
