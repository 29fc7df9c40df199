// The processor of the virtual PC as its flag tests see it: which bits of the flags register keep
// what a program writes there, and the identification instruction of the processors that have it.
#pragma once

#include <cstdint>

// FLAGS as it reads back after a program wrote value (PUSH, POPF, PUSHF, POP): bits 12-15 stay set on
// the 8086 and 80186 and stay clear on the 80286 in real mode.
uint16_t cpu_flags_after(uint16_t value);
// EFLAGS likewise (80386 and later): the alignment-check flag (bit 18) sticks on the 80386, the
// identification flag (bit 21) on the 80486.
uint32_t cpu_eflags_after(uint32_t value);
// CPUID with EAX = 1: EAX, the family in bits 8-11. Only where the identification flag can change.
uint32_t cpu_identify();
