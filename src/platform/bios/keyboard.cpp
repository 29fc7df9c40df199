// The BIOS keyboard queue and its key waits, fed by the front end or by tests.
#include "platform/bios/keyboard.h"

#include "platform/dos/dos_state.h"
#include "platform/dos/process.h"
#include "platform/machine/run_log.h"

#include <cstdio>
#include <deque>

namespace {

struct KeyboardState {
    std::deque<uint16_t> queue;
    // Borrowed, not owned: the source must outlive its registration here.
    const KeySource* source = nullptr;
    void (*wait_hook)() = nullptr;
    void (*exhausted_hook)() = nullptr;
    uint8_t shift = 0;
};

KeyboardState& kbd() {
    static KeyboardState state;
    return state;
}

// Moves at most one key from the source to the back of the queue, so a polled key is kept for the
// next read.
bool fill_from_source(bool wait) {
    KeyboardState& k = kbd();
    if (!k.source) return false;
    uint16_t key = 0;
    bool got = wait ? k.source->wait_key(key) : k.source->poll_key(key);
    if (got) k.queue.push_back(key);
    return got;
}

} // namespace

uint16_t bios_read_key() {
    KeyboardState& k = kbd();
    if (k.wait_hook) k.wait_hook();
    for (;;) {
        // Every key wait is a place where Ctrl-C or Ctrl-Break is seen; the wait goes on afterwards.
        dos_enter();
        // Queued keys go first; the source is asked, and may block, only when the queue is empty.
        if (!k.queue.empty() || fill_from_source(true)) break;
        // A failed wait means a break or the end of input. With a break pending, the loop returns
        // to dos_enter; otherwise the run ends.
        if (dos_break_pending()) continue;
        if (k.exhausted_hook) k.exhausted_hook();
        std::fputs("\nThe key script has run out of keys.\n", stderr);
        run_log_line("{\"event\":\"error\",\"message\":\"The key script has run out of keys.\"}");
        host_exit(3);
    }
    uint16_t key = k.queue.front();
    k.queue.pop_front();
    return key;
}

// Leaves the key at the front, so the next bios_read_key returns the same one.
bool bios_key_ready(uint16_t* key) {
    KeyboardState& k = kbd();
    if (k.queue.empty() && !fill_from_source(false)) return false;
    if (key) *key = k.queue.front();
    return true;
}

uint8_t bios_shift_state() {
    return kbd().shift;
}

void bios_set_shift_state(uint8_t state) {
    kbd().shift = state;
}

void bios_push_key(uint16_t key) {
    kbd().queue.push_back(key);
}

// Drops only keys already queued; those the source still holds arrive later.
void bios_clear_keys() {
    kbd().queue.clear();
}

void bios_set_key_source(const KeySource* source) {
    kbd().source = source;
}

void bios_set_key_wait_hook(void (*hook)()) {
    kbd().wait_hook = hook;
}

void bios_set_keys_exhausted_hook(void (*hook)()) {
    kbd().exhausted_hook = hook;
}
