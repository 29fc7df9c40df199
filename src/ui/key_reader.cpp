/*
 * Turns BIOS keys into characters, spreading a key without one over two calls: 0 first, then the
 * scan code kept in the one shared reader.
 */
#include "ui/key_reader.h"

#include "platform/bios/keyboard.h"
#include "ui/kick_text.h"

namespace {

struct KeyReader {
    int kept_scan = -1;
};

KeyReader& reader() {
    static KeyReader r;
    return r;
}

} // namespace

int get_key() {
    KeyReader& r = reader();
    if (r.kept_scan >= 0) {
        int scan = r.kept_scan;
        r.kept_scan = -1;
        return scan;
    }
    for (;;) {
        uint16_t key = bios_read_key();
        int ch = key & 0xFF, scan = key >> 8;
        // Used up here: callers of get_key never see this key.
        if (ch == 0 && scan == 0x17) { // Alt+I
            kick_char();
            continue;
        }
        if (ch != 0) return ch;
        r.kept_scan = scan;
        return 0;
    }
}

void get_key_reset() {
    reader().kept_scan = -1;
}
