/*
 * Hands out BIOS key codes from one shared queue, topped up from the key source only when it is
 * empty. Pushed keys therefore come before any further key of the source. Peeking moves a source
 * key into the queue and leaves it there, so the next read returns that same key.
 */
#include "platform/keyboard.h"

#include "platform/process.h"

#include <cstdio>
#include <deque>

namespace {

struct KeyboardState {
    std::deque<uint16_t> queue;
    const KeySource* source = nullptr;
    uint8_t shift = 0;
};

KeyboardState& kbd() {
    static KeyboardState state;
    return state;
}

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
    // front() on an empty deque is undefined, so a failed wait leaves through host_exit.
    if (k.queue.empty() && !fill_from_source(true)) {
        std::fputs("\nThe key script has run out of keys.\n", stderr);
        host_exit(3);
    }
    uint16_t key = k.queue.front();
    k.queue.pop_front();
    return key;
}

bool bios_key_ready(uint16_t* key) {
    KeyboardState& k = kbd();
    if (k.queue.empty() && !fill_from_source(false)) return false;
    if (key) *key = k.queue.front();
    return true;
}

uint8_t bios_shift_state() { return kbd().shift; }

void bios_push_key(uint16_t key) { kbd().queue.push_back(key); }

void bios_clear_keys() { kbd().queue.clear(); }

void bios_set_key_source(const KeySource* source) { kbd().source = source; }
