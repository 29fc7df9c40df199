// The BIOS keyboard (INT 16h): a key is (scan code << 8) | character, as function 00h returns it.
#pragma once

#include <cstdint>

uint16_t bios_read_key();           // waits for a key; a break during the wait runs the break handler
bool bios_key_ready(uint16_t* key); // a key is waiting (left in the queue); may be null
uint8_t bios_shift_state();         // the BIOS data byte at 0040:0017

// The front end feeds the queue; tests may too.
void bios_push_key(uint16_t key);
void bios_clear_keys();
void bios_set_shift_state(uint8_t state);

// Where keys come from when the queue is empty: the terminal or the key script. Without one, an
// empty queue at a key wait is the end of input (the run ends as an exhausted key script does).
struct KeySource {
    bool (*wait_key)(uint16_t& key); // false: a break came (the wait goes on after it), or no more keys
    bool (*poll_key)(uint16_t& key); // false: none waiting now
};
void bios_set_key_source(const KeySource* source);

// Called at every key wait before a key is taken (the screen log; tests look at the screen there).
void bios_set_key_wait_hook(void (*hook)());
// Called when a key wait finds no more keys, before the run ends with status 3 (the front end shows the
// last screen there).
void bios_set_keys_exhausted_hook(void (*hook)());
