// The key reader of every prompt: a key without a character comes as 0, then its scan code.
#pragma once

int get_key();
void get_key_reset(); // forgets a kept scan code (tests)
