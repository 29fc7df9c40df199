// The restart of the PC: the warm-boot flag word in the BIOS data area (0040:0072), which the power-on
// self test reads, and whether a jump to the processor's reset entry (FFFF:0000) restarts the machine.
#pragma once

#include <cstdint>

constexpr uint16_t kWarmBootFlag = 0x1234; // restart without the memory test; anything else is cold

void bios_set_warm_boot_flag(uint16_t flag);
uint16_t bios_warm_boot_flag();

// What the profile says (bios.restart): true when the reset entry restarts the PC, so that the program
// that jumped there is gone; false when control comes back from it.
bool bios_reset_restarts();
