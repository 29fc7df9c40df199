#include "runtime/alloc.h"

#include "platform/bios/heap.h"
#include "platform/bios/keyboard.h"
#include "runtime/exit_hooks.h"
#include "runtime/fatal.h"
#include "runtime/run_failure.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A block has no header of its own: this node is its only record.
struct BlockNode {
    void* block;
    BlockNode* next;
};

constexpr int kBuckets = 211;
constexpr uint32_t kBlockLimit = 65535; // count * size must stay below this

struct BlockTable {
    BlockNode* heads[kBuckets];
};

BlockTable block_table; // zero at start: every chain empty

// The four bytes of the address as they lie in memory (the low four of a flat address) weighted
// 64, 16, 4, 1: the sum stays below 21,676, so the remainder is never negative.
int bucket_of(const void* address) {
    auto flat = reinterpret_cast<uintptr_t>(address);
    uint32_t b0 = flat & 0xFF, b1 = (flat >> 8) & 0xFF, b2 = (flat >> 16) & 0xFF, b3 = (flat >> 24) & 0xFF;
    return static_cast<int>((b0 * 64 + b1 * 16 + b2 * 4 + b3) % kBuckets);
}

[[noreturn]] void memory_report(const char* message, const char* function) {
    std::fprintf(stderr, "\nFATAL INTERNAL MEMORY ERROR\n");
    std::fprintf(stderr, "%s\n", message);
    std::fprintf(stderr, "Calling function: %s\n", function);
    std::fprintf(stderr, "Data pointed to by this block (may include hi-bit on chars):\n");
    // The allocator's own reports have no block to show.
    std::fprintf(stderr, "\nPress any key to exit ...");
    std::fflush(stderr);
    note_failure((std::string("FATAL INTERNAL MEMORY ERROR: ") + message).c_str(), 0, true);
    bios_read_key();
    end_process(1);
}

// The node of the address and the one before it (null when the node heads its chain).
struct Found {
    BlockNode* node;
    BlockNode* before;
};

Found look_up(const void* address) {
    BlockNode* before = nullptr;
    for (BlockNode* node = block_table.heads[bucket_of(address)]; node; node = node->next) {
        if (node->block == address) return {node, before};
        before = node;
    }
    return {nullptr, nullptr};
}

void unlink_and_release(BlockNode*& head, Found found) {
    if (found.before)
        found.before->next = found.node->next;
    else
        head = found.node->next;
    heap_free(found.node->block);
    found.node->block = nullptr;
    heap_free(found.node);
}

} // namespace

int EMemCalloc(void** out, uint16_t count, uint16_t size, const char* tag) {
    uint32_t bytes = uint32_t{count} * size;
    if (bytes >= kBlockLimit)
        memory_report("Internal memory error: Block too large to allocate", "EMemCalloc");
    if (count == 0 || size == 0)
        memory_report("Internal memory error: Attempted to allocate zero-len block", "EMemCalloc");

    void* block = heap_calloc(bytes);
    if (!block) {
        if (!tag) return 1;
        std::fprintf(stderr, "FATAL ERROR: Out of memory in EMemCalloc, caller: %s\n", tag);
        std::fprintf(stderr, "Press any key to continue ...");
        std::fflush(stderr);
        note_failure((std::string("FATAL ERROR: Out of memory in EMemCalloc, caller: ") + tag).c_str(), 0,
                     true);
        bios_read_key();
        end_process(1);
    }

    auto* node = static_cast<BlockNode*>(heap_calloc(sizeof(BlockNode)));
    if (!node) {
        heap_free(block);
        fatal_stop("s_calloc:new_block");
    }
    node->block = block;
    BlockNode*& head = block_table.heads[bucket_of(block)];
    node->next = head;
    head = node;

    *out = block;
    return 0;
}

int EMemCallocLargest(void** out, uint16_t minimum, uint16_t preferred, uint16_t* size, const char* tag) {
    uint16_t trying = preferred;
    do {
        if (EMemCalloc(out, 1, trying, nullptr) == 0) {
            *size = trying;
            return 0;
        }
        trying >>= 1;
    } while (trying > minimum);

    if (EMemCalloc(out, 1, minimum, nullptr) == 0) {
        *size = minimum;
        return 0;
    }
    if (tag) fatal_stop(tag);
    return 1;
}

int __EMemCheck(const void* block) {
    if (!block) memory_report("Block checking called on a NULL pointer", "__EMemCheck");
    if (!look_up(block).node)
        memory_report("Memory check failed, block not allocated by EMemCalloc()", "__EMemCheck");
    return 0;
}

void EMemFree(void** block) {
    if (!block || !*block) {
        std::fprintf(stderr, "Attempt to free unallocated memory\n");
        std::fprintf(stderr, "Press any key to continue ...");
        std::fflush(stderr);
        bios_read_key();
        end_process(255); // -1 as DOS reports it
    }
    __EMemCheck(*block);
    unlink_and_release(block_table.heads[bucket_of(*block)], look_up(*block));
    *block = nullptr;
}

void __EMemPerm(char** out, const char* text) {
    size_t length = std::strlen(text);
    // A text too long for one block is refused by the size check.
    uint16_t bytes = length + 1 >= kBlockLimit ? 0xFFFF : static_cast<uint16_t>(length + 1);
    void* block = nullptr;
    EMemCalloc(&block, 1, bytes, "__EMemPerm");
    std::memcpy(block, text, length); // the terminating zero comes from the zero fill
    *out = static_cast<char*>(block);
}

void EMemFreeAll() {
    for (BlockNode*& head : block_table.heads)
        while (head) unlink_and_release(head, {head, nullptr});
}
