// Console output as DOS writes it to the screen: through the BIOS teletype, and with an ANSI console
// driver loaded, escape sequences that place the cursor (ESC [ row ; col H or f, ESC [ n A/B/C/D) and
// clear the screen (ESC [ 2 J) or the line (ESC [ K). Other sequences are swallowed, as the driver
// swallows what it does not act on.
#pragma once

#include <cstdint>

void console_put(uint8_t ch);
void console_reset(); // no sequence half-read
