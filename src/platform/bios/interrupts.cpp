// Software interrupts at register level and the memory driver's far entry, each answered from the
// machine profile.
#include "platform/bios/interrupts.h"

#include "platform/machine/machine.h"

void pc_interrupt(uint8_t number, Registers& r) {
    // The profile may stand in for any driver the PC does not have, and wins over the PC's own answer.
    for (const InterruptAnswer& answer : machine().interrupts)
        if (answer.number == number && answer.ax == r.ax) {
            r.ax = answer.answer_ax;
            return;
        }
    switch (number) {
    case 0x21: dos_interrupt(r); return;
    case 0x2F: multiplex_interrupt(r); return;
    default: bios_interrupt(number, r); return;
    }
}
