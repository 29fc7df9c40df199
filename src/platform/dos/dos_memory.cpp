// DOS memory blocks (48h, 49h): counted against the same conventional memory as the run-time heap.
// The segments are numbers only; nothing above the platform addresses memory through them.
#include "platform/dos/dos.h"
#include "platform/dos/dos_state.h"
#include "platform/bios/heap_arena.h"

#include <map>

namespace {

struct Blocks {
    std::map<uint16_t, size_t> charged; // segment -> bytes charged
    uint16_t next = 0x1000;
};

Blocks& blocks() {
    static Blocks b;
    return b;
}

uint16_t largest_paragraphs() {
    size_t paragraphs = arena_free_bytes() / 16;
    return static_cast<uint16_t>(paragraphs > 0xFFFF ? 0xFFFF : paragraphs);
}

uint16_t fresh_segment() {
    Blocks& b = blocks();
    while (b.next == 0 || b.charged.count(b.next)) ++b.next;
    return b.next++;
}

} // namespace

DosError dos_alloc_paragraphs(uint16_t paragraphs, uint16_t& segment, uint16_t& largest) {
    dos_enter();
    size_t charged = 0;
    if (!arena_take(paragraphs, charged)) {
        largest = largest_paragraphs();
        return dos_fail(DosError::InsufficientMemory);
    }
    segment = fresh_segment();
    blocks().charged[segment] = charged;
    largest = largest_paragraphs();
    return DosError::None;
}

DosError dos_free_segment(uint16_t segment) {
    dos_enter();
    auto it = blocks().charged.find(segment);
    if (it == blocks().charged.end()) return dos_fail(DosError::InvalidBlock);
    arena_give(it->second);
    blocks().charged.erase(it);
    return DosError::None;
}
