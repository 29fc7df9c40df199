// The run-time far heap of the virtual PC, bounded by the machine's free conventional memory, so that
// the allocator's out-of-memory paths behave as they would in 640 KB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

void* heap_calloc(size_t bytes); // zero-filled, null when the memory is exhausted
void heap_free(void* block);
size_t heap_free_bytes(); // what is left of the conventional memory

// What the program holds of the conventional memory, headers included, and its picture as a swap
// writes it out: every block's bytes in its charged room, headers and DOS's own blocks as zeros.
size_t heap_used_bytes();
std::vector<uint8_t> heap_image();
