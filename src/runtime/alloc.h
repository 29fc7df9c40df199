// The checked allocator: zero-filled blocks from the run-time heap, every block registered in a
// 211-chain table, every failure reported and fatal unless the caller passes no tag.
#pragma once

#include <cstdint>

// count * size must stay below 65,535. Returns 0; 1 only when the heap is out and tag is null.
int EMemCalloc(void** out, uint16_t count, uint16_t size, const char* tag);
// The largest buffer between minimum and preferred, halving from preferred; usable size through size.
int EMemCallocLargest(void** out, uint16_t minimum, uint16_t preferred, uint16_t* size, const char* tag);
// Releases the block and nulls the caller's pointer.
void EMemFree(void** block);
// 0 when the address is a live block; does not return otherwise.
int __EMemCheck(const void* block);
// A registered copy of text (tag "__EMemPerm").
void __EMemPerm(char** out, const char* text);
// Releases every registered block (the exit hook).
void EMemFreeAll();

// Typed forms, so callers need no casts.
template <class T> inline int EMemCalloc(T** out, uint16_t count, uint16_t size, const char* tag) {
    void* block = nullptr;
    int result = EMemCalloc(&block, count, size, tag);
    if (result == 0) *out = static_cast<T*>(block);
    return result;
}
template <class T>
inline int EMemCallocLargest(T** out, uint16_t minimum, uint16_t preferred, uint16_t* size, const char* tag) {
    void* block = nullptr;
    int result = EMemCallocLargest(&block, minimum, preferred, size, tag);
    if (result == 0) *out = static_cast<T*>(block);
    return result;
}
template <class T> inline void EMemFree(T** block) {
    void* plain = const_cast<void*>(static_cast<const void*>(*block));
    EMemFree(&plain);
    *block = nullptr;
}
