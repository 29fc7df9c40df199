/*
 * Sets or clears the warm-boot flag first, then ends the process with a line naming the restart
 * only if the BIOS reset restarts.
 */
#include "runtime/restart.h"

#include "platform/bios/bios_restart.h"
#include "runtime/exit_hooks.h"

#include <cstdio>

void restart_machine(bool warm) {
    uint16_t flag = warm ? kWarmBootFlag : 0;
    bios_set_warm_boot_flag(flag);
    if (!bios_reset_restarts()) return;
    char line[80];
    std::snprintf(line, sizeof line, "The PC restarts: %s restart (flag %04Xh at 0040:0072).",
                  warm ? "warm" : "cold", unsigned{flag});
    end_process_saying(kRestartStatus, line);
}
