#include "runtime/fatal.h"

#include "platform/bios/keyboard.h"
#include "runtime/exit_hooks.h"

#include <cstdio>

void fatal_stop(const char* text) {
    std::fprintf(stderr, "\n\nFATAL ERROR:%s\n\n", text);
    std::fflush(stderr);
    bios_read_key();
    end_process(1);
}
