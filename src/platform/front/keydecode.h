// Terminal input to BIOS keys: the bytes a terminal sends for a key (plain characters, control
// characters, UTF-8, escape sequences) decoded into the (scan code << 8) | character pair that the PC
// keyboard BIOS returns for the same key. A pure function, so that it can be tested on byte strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

enum class KeyEvent : uint8_t {
    Key,        // key holds the BIOS pair
    Break,      // Ctrl-C: the break signal, no key
    Ignored,    // a sequence that stands for no key the PC has (consumed)
    Incomplete, // the start of a sequence; more bytes are needed
};

struct DecodedKey {
    KeyEvent event;
    uint16_t key;  // for KeyEvent::Key
    size_t length; // bytes consumed (0 for Incomplete)
};

// bytes: input not yet decoded (not empty). complete: no more bytes follow now, so a lone Esc is the
// Esc key and an unfinished sequence is taken as far as it goes.
DecodedKey decode_key(std::string_view bytes, bool complete);

// The BIOS pair of a printable character (code page 437), with the scan code of the key that types it.
uint16_t bios_key_for_char(uint8_t ch);
// Alt with a character key: no character, the key's scan code (Alt with digits, - and = have codes of
// their own); 0 for a character no key types.
uint16_t bios_alt_key(uint8_t ch);
// F1-F10 with a modifier in xterm's numbering (1 none, 2 Shift, 3 Alt, 5 Ctrl); 0 for others.
uint16_t bios_function_key(int n, int modifier);
// The scan code of a letter or digit key, 0 for others (Alt and Ctrl combinations are built from it).
uint8_t scan_code_of(char ch);
