// The measurements behind the machine's detected values: each asks the BIOS, DOS, a memory driver or
// the processor once, and answers with a fallback where the service is absent.
#pragma once

#include <cstdint>

bool probe_keyboard(); // an enhanced keyboard BIOS
bool probe_ansi();     // an ANSI console driver acts on escape sequences; the cursor is put back
int32_t probe_cpu();   // 86, 286, 386, 486, or family × 100 + 86

// The expanded memory manager: all 0 when it is absent or fails.
struct EmsFacts {
    uint8_t version; // binary-coded: 32h = 3.2
    uint16_t total_pages, free_pages;
    uint8_t status; // AH of function 40h at the last reading
};
EmsFacts probe_ems();
// Function 40h again: the manager's status now (FFh without a manager).
uint8_t ems_status();

// The extended memory driver: all 0 without one.
struct XmsFacts {
    uint16_t version, revision;
    uint16_t largest_kb, free_kb;
    uint8_t handles;
};
XmsFacts probe_xms();
