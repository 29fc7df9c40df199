// Runs code that is meant to end the process, with the end trapped: what it wrote on standard error and
// the status it ended with. One key waits in the queue for the "press a key" of the error exits.
#pragma once

#include "platform/bios/keyboard.h"
#include "platform/dos/process.h"
#include "runtime/exit_hooks.h"

#include <gtest/gtest.h>

#include <string>

struct Ending {
    bool ended = false;
    int status = 0;
    std::string err;
    bool key_taken = false;
};

template <class F> Ending run_to_end(F&& body) {
    set_exit_trap(true);
    bios_clear_keys();
    bios_push_key(0x1C0D);
    Ending e;
    testing::internal::CaptureStderr();
    try {
        body();
    } catch (const HostExit& exit) {
        e.ended = true;
        e.status = exit.status;
    }
    e.err = testing::internal::GetCapturedStderr();
    e.key_taken = !bios_key_ready(nullptr);
    bios_clear_keys();
    return e;
}
