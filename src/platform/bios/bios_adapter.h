// The display adapter of the virtual PC as the BIOS and the ports show it: the EGA/VGA configuration
// call, the EGA state byte of the BIOS data area, the CGA status port with its retrace bit and the
// graphics-controller ports. The facts are those of the machine profile's video record.
#pragma once

#include <cstdint>

// INT 10h function 12h, sub-function 10h. An adapter without the EGA BIOS leaves the registers as the
// caller set them (BL = 10h on entry is the usual test).
void bios_ega_info(uint8_t& bh_mono, uint8_t& bl_memory, uint8_t& ch_features, uint8_t& cl_switches);

// The BIOS data byte at 0040:0087 (EGA state: bit 1 monochrome monitor, bit 3 no active EGA, bits 5-6
// the memory code).
uint8_t bios_ega_state_byte();

// Port input and output: 70h/71h (CMOS, low_memory.h), 3DAh (CGA status, bit 3 = vertical retrace), 3CEh/3CFh
// (graphics controller).
uint8_t port_in(uint16_t port);
void port_out(uint16_t port, uint8_t value);
unsigned retrace_port_reads(); // how often 3DAh was read since the last reset (tests)
void adapter_reset();          // power-on state of the ports
