// Decoding terminal bytes into BIOS key pairs (a pure function).
#include "platform/front/keydecode.h"

#include "platform/front/cp437.h"

namespace {

constexpr uint16_t kEsc = 0x011B, kEnter = 0x1C0D, kBackspace = 0x0E08, kTab = 0x0F09, kShiftTab = 0x0F00;
constexpr uint16_t kUp = 0x4800, kDown = 0x5000, kLeft = 0x4B00, kRight = 0x4D00, kHome = 0x4700,
                   kEnd = 0x4F00, kPgUp = 0x4900, kPgDn = 0x5100, kIns = 0x5200, kDel = 0x5300;
constexpr uint16_t kCtrlLeft = 0x7300, kCtrlRight = 0x7400, kCtrlHome = 0x7700, kCtrlEnd = 0x7500,
                   kCtrlPgUp = 0x8400, kCtrlPgDn = 0x7600;

// Scan codes of the main block, by ASCII character (unshifted and shifted share the key).
uint8_t main_block_scan(uint8_t c) {
    static constexpr char kRows[][14] = {
        "1234567890-=",
        "qwertyuiop[]",
        "asdfghjkl;'`",
        "\\zxcvbnm,./",
    };
    static constexpr char kShifted[][14] = {
        "!@#$%^&*()_+",
        "QWERTYUIOP{}",
        "ASDFGHJKL:\"~",
        "|ZXCVBNM<>?",
    };
    static constexpr uint8_t kFirst[] = {0x02, 0x10, 0x1E, 0x2B};
    if (c == ' ') return 0x39;
    for (int row = 0; row < 4; ++row) {
        for (int i = 0; kRows[row][i]; ++i) {
            if (kRows[row][i] == c || kShifted[row][i] == c) return static_cast<uint8_t>(kFirst[row] + i);
        }
    }
    return 0;
}

DecodedKey key(uint16_t k, size_t length) {
    return {KeyEvent::Key, k, length};
}
DecodedKey ignored(size_t length) {
    return {KeyEvent::Ignored, 0, length};
}
DecodedKey incomplete() {
    return {KeyEvent::Incomplete, 0, 0};
}

// A control byte (00h-1Fh, 7Fh) as the PC types it.
uint16_t control_key(uint8_t c) {
    switch (c) {
    case 0x00: return 0x0300; // Ctrl+2
    case 0x08:
    case 0x7F: return kBackspace;
    case 0x09: return kTab;
    case 0x0A:
    case 0x0D: return kEnter;
    case 0x1B: return kEsc;
    case 0x1C: return 0x2B1C;
    case 0x1D: return 0x1B1D;
    case 0x1E: return 0x071E;
    case 0x1F: return 0x0C1F;
    default: return static_cast<uint16_t>(main_block_scan(static_cast<uint8_t>(c + 0x60)) << 8 | c);
    }
}

} // namespace

uint16_t bios_alt_key(uint8_t c) {
    if (c >= '1' && c <= '9') return static_cast<uint16_t>((0x78 + c - '1') << 8);
    if (c == '0') return 0x8100;
    if (c == '-') return 0x8200;
    if (c == '=') return 0x8300;
    if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c + 32);
    uint8_t scan = main_block_scan(c);
    if (scan == 0) return 0;
    return static_cast<uint16_t>(scan << 8);
}

uint16_t bios_function_key(int n, int modifier) {
    if (n < 1 || n > 10) return 0;
    int base = 0x3B;
    if (modifier == 2) base = 0x54;
    if (modifier == 5) base = 0x5E;
    if (modifier == 3) base = 0x68;
    return static_cast<uint16_t>((base + n - 1) << 8);
}

namespace {

// Cursor keys with a modifier: the PC's Ctrl combinations; Shift changes nothing; the others are keys
// that the BIOS does not report.
uint16_t cursor_key(uint16_t plain, int modifier) {
    if (modifier <= 2) return plain;
    if (modifier != 5) return 0;
    switch (plain) {
    case kLeft: return kCtrlLeft;
    case kRight: return kCtrlRight;
    case kHome: return kCtrlHome;
    case kEnd: return kCtrlEnd;
    case kPgUp: return kCtrlPgUp;
    case kPgDn: return kCtrlPgDn;
    default: return 0;
    }
}

uint16_t letter_final(char f) {
    switch (f) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    default: return 0;
    }
}

uint16_t tilde_key(int code) {
    switch (code) {
    case 1:
    case 7: return kHome;
    case 2: return kIns;
    case 3: return kDel;
    case 4:
    case 8: return kEnd;
    case 5: return kPgUp;
    case 6: return kPgDn;
    default: return 0;
    }
}

int tilde_function(int code) {
    switch (code) {
    case 11: return 1;
    case 12: return 2;
    case 13: return 3;
    case 14: return 4;
    case 15: return 5;
    case 17: return 6;
    case 18: return 7;
    case 19: return 8;
    case 20: return 9;
    case 21: return 10;
    default: return 0;
    }
}

// ESC [ params final, with bytes[0] = ESC and bytes[1] = '['.
DecodedKey decode_csi(std::string_view bytes, bool complete) {
    size_t i = 2;
    if (bytes.size() == 2 && complete) return key(bios_alt_key('['), 2);
    // The console's own F1-F5: ESC [ [ A .. E.
    if (bytes.size() > 2 && bytes[2] == '[') {
        if (bytes.size() < 4) return complete ? ignored(bytes.size()) : incomplete();
        char f = bytes[3];
        if (f >= 'A' && f <= 'E') return key(bios_function_key(f - 'A' + 1, 1), 4);
        return ignored(4);
    }
    int params[4] = {0, 0, 0, 0};
    int count = 0;
    bool any_digit = false;
    for (; i < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= '0' && c <= '9') {
            if (count < 4) params[count] = params[count] * 10 + (c - '0');
            any_digit = true;
            if (params[count < 4 ? count : 3] > 9999) params[count < 4 ? count : 3] = 9999;
        } else if (c == ';') {
            ++count;
        } else if (c >= 0x20 && c <= 0x3F) {
            // other parameter and intermediate bytes: kept out of the key
        } else if (c >= 0x40 && c <= 0x7E) {
            size_t length = i + 1;
            int first = params[0];
            int modifier = count >= 1 ? params[1] : 1;
            if (c == '~' || c == '^') {
                if (c == '^') modifier = 5; // rxvt marks Ctrl with the final byte
                if (uint16_t k = tilde_key(first)) {
                    uint16_t m = cursor_key(k, modifier);
                    return m ? key(m, length) : ignored(length);
                }
                if (int n = tilde_function(first)) {
                    uint16_t f = bios_function_key(n, modifier);
                    return f ? key(f, length) : ignored(length);
                }
                return ignored(length);
            }
            if (c == 'Z') return key(kShiftTab, length);
            if (uint16_t k = letter_final(static_cast<char>(c))) {
                uint16_t m = cursor_key(k, modifier);
                return m ? key(m, length) : ignored(length);
            }
            if (c >= 'P' && c <= 'S' && any_digit) {
                uint16_t f = bios_function_key(c - 'P' + 1, modifier);
                return f ? key(f, length) : ignored(length);
            }
            return ignored(length);
        } else {
            // Not a sequence after all: the Esc stands alone.
            return key(kEsc, 1);
        }
    }
    return complete ? ignored(bytes.size()) : incomplete();
}

// ESC O final (application mode cursor and F1-F4).
DecodedKey decode_ss3(std::string_view bytes, bool complete) {
    if (bytes.size() < 3) return complete ? key(bios_alt_key('o'), 2) : incomplete();
    char f = bytes[2];
    if (uint16_t k = letter_final(f)) return key(k, 3);
    if (f >= 'P' && f <= 'S') return key(bios_function_key(f - 'P' + 1, 1), 3);
    if (f == 'd') return key(kCtrlLeft, 3); // rxvt
    if (f == 'c') return key(kCtrlRight, 3);
    if (f == 'M') return key(kEnter, 3); // keypad Enter
    return ignored(3);
}

// A UTF-8 sequence: the code page 437 character it shows, if there is one.
DecodedKey decode_utf8(std::string_view bytes, bool complete) {
    unsigned char lead = static_cast<unsigned char>(bytes[0]);
    size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (need == 1) return ignored(1); // a stray continuation byte
    if (bytes.size() < need) return complete ? ignored(bytes.size()) : incomplete();
    char32_t cp = lead & (0x3F >> (need - 1));
    for (size_t i = 1; i < need; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if ((c & 0xC0) != 0x80) return ignored(i);
        cp = (cp << 6) | (c & 0x3F);
    }
    for (int b = 0x80; b < 256; ++b) {
        if (kCp437[b] == cp) return key(static_cast<uint16_t>(b), need);
    }
    return ignored(need);
}

} // namespace

uint8_t scan_code_of(char ch) {
    return main_block_scan(static_cast<uint8_t>(ch));
}

uint16_t bios_key_for_char(uint8_t ch) {
    if (ch < 0x20 || ch == 0x7F) return control_key(ch);
    if (ch >= 0x80) return ch;
    return static_cast<uint16_t>(main_block_scan(ch) << 8 | ch);
}

DecodedKey decode_key(std::string_view bytes, bool complete) {
    if (bytes.empty()) return incomplete();
    unsigned char c = static_cast<unsigned char>(bytes[0]);
    if (c == 0x03) return {KeyEvent::Break, 0, 1};
    if (c == 0x1B) {
        if (bytes.size() == 1) return complete ? key(kEsc, 1) : incomplete();
        unsigned char n = static_cast<unsigned char>(bytes[1]);
        if (n == '[') return decode_csi(bytes, complete);
        if (n == 'O') return decode_ss3(bytes, complete);
        if (n == 0x1B) return key(kEsc, 1); // the first of two Esc presses
        if (n >= 0x20 && n < 0x7F) {
            uint16_t k = bios_alt_key(n);
            return k ? key(k, 2) : ignored(2);
        }
        return key(kEsc, 1);
    }
    if (c < 0x20 || c == 0x7F) return key(control_key(c), 1);
    if (c < 0x80) return key(bios_key_for_char(c), 1);
    return decode_utf8(bytes, complete);
}
