// The warm-boot flag of the BIOS data area and what a jump to the reset entry does.
#include "platform/bios/bios_restart.h"

#include "platform/machine/machine.h"

namespace {
uint16_t warm_boot_flag = 0;
}

void bios_set_warm_boot_flag(uint16_t flag) {
    warm_boot_flag = flag;
}

uint16_t bios_warm_boot_flag() {
    return warm_boot_flag;
}

bool bios_reset_restarts() {
    return machine().can_restart;
}
