// The directory question's text form for display.
#pragma once

// The text without its one closing backslash (a lone backslash stays), at most 254 characters, in a
// buffer kept for the run (tag "trim_dir") and overwritten by the next call; null for no text.
char* trim_dir(const char* text);

// Forgets the buffer (a fresh run in the same process; the allocator has released the block).
void trim_dir_reset();
