// The conventional-memory arena shared by the run-time heap and the DOS memory-block calls. Blocks are
// counted as DOS counts them: whole paragraphs plus one paragraph for the arena header.
#pragma once

#include <cstddef>

// Takes room for paragraphs; false when they do not fit. charged is what to give back.
bool arena_take(size_t paragraphs, size_t& charged);
void arena_give(size_t charged);
size_t arena_free_bytes();
