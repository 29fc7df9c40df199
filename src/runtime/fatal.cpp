#include "runtime/fatal.h"

#include "platform/bios/keyboard.h"
#include "runtime/exit_hooks.h"
#include "runtime/run_failure.h"

#include <cstdio>
#include <string>

void fatal_stop(const char* text) {
    std::fprintf(stderr, "\n\nFATAL ERROR:%s\n\n", text);
    std::fflush(stderr);
    note_failure((std::string("FATAL ERROR:") + text).c_str(), 0, true);
    bios_read_key();
    end_process(1);
}
