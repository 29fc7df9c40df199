// The far heap, bounded by the machine's free conventional memory, and the picture of it that a swap
// writes out.
#include "platform/bios/heap.h"

#include "platform/bios/heap_arena.h"
#include "platform/machine/machine.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace {

struct HeapBlock {
    size_t charged, bytes;
};

struct Arena {
    size_t used = 0;                             // bytes charged, headers included
    std::unordered_map<void*, HeapBlock> blocks; // heap block -> its charge and size
};

Arena& arena() {
    static Arena a;
    return a;
}

} // namespace

size_t arena_free_bytes() {
    size_t limit = machine().free_bytes;
    return arena().used < limit ? limit - arena().used : 0;
}

// A block that fills the rest of the memory exactly needs no header of its own: DOS reuses the one of
// the free block. So what the largest-block answer promises can be had.
bool arena_take(size_t paragraphs, size_t& charged) {
    size_t free = arena_free_bytes();
    if (paragraphs > free / 16) return false;
    charged = paragraphs * 16 + 16;
    if (charged > free) charged = free;
    arena().used += charged;
    return true;
}

void arena_give(size_t charged) {
    arena().used -= charged < arena().used ? charged : arena().used;
}

void* heap_calloc(size_t bytes) {
    size_t charged = 0;
    if (!arena_take((bytes + 15) / 16, charged)) return nullptr;
    void* block = std::calloc(1, bytes ? bytes : 1);
    if (!block) {
        arena_give(charged);
        return nullptr;
    }
    arena().blocks[block] = {charged, bytes};
    return block;
}

void heap_free(void* block) {
    if (!block) return;
    auto it = arena().blocks.find(block);
    if (it == arena().blocks.end()) return; // not ours: the allocator above refuses such addresses first
    arena_give(it->second.charged);
    arena().blocks.erase(it);
    std::free(block);
}

size_t heap_free_bytes() {
    return arena_free_bytes();
}

size_t heap_used_bytes() {
    return arena().used;
}

std::vector<uint8_t> heap_image() {
    std::vector<uint8_t> image(arena().used, 0);
    size_t at = 0;
    for (const auto& [block, b] : arena().blocks) {
        if (at + b.charged > image.size()) break;
        std::memcpy(image.data() + at, block, b.bytes < b.charged ? b.bytes : b.charged);
        at += b.charged;
    }
    return image;
}
