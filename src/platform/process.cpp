/*
 * Ends the run after flushing both output streams, by exiting or, when trapped, by throwing
 * HostExit.
 */
#include "platform/process.h"

#include <cstdio>
#include <cstdlib>

namespace {
bool g_exit_trap = false;
}

void set_exit_trap(bool throw_instead) {
    g_exit_trap = throw_instead;
}

void host_exit(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    if (g_exit_trap) throw HostExit{status};
    std::exit(status);
}
