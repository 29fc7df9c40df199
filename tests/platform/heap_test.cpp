/*
 * Uses up a small DOS memory arena and checks what each allocation costs. Every test starts from a
 * machine with 1024 free bytes. The heap calls and the DOS allocation calls draw on that same
 * pool, so heap_free_bytes() gives the balance for both.
 */
#include "platform/dos/dos.h"
#include "platform/bios/heap.h"
#include "platform/machine/machine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct HeapTest : ::testing::Test {
    void SetUp() override {
        MachineProfile m = machine_default();
        m.free_bytes = 1024;
        std::string error;
        ASSERT_TRUE(machine_install(m, error)) << error;
    }
    void TearDown() override { machine_reset(); }
};

// Each block costs whole paragraphs plus one of header, like a DOS memory arena.
TEST_F(HeapTest, BlocksCostParagraphsPlusHeaderAndComeBack) {
    struct Case {
        // A request is rounded up to 16 bytes, then 16 more are added: 17 becomes 32 + 16 = 48,
        // and 100 becomes 112 + 16 = 128.
        size_t bytes, cost;
    } cases[] = {{1, 32}, {16, 32}, {17, 48}, {100, 128}};
    for (const Case& c : cases) {
        void* block = heap_calloc(c.bytes);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(heap_free_bytes(), 1024 - c.cost) << c.bytes;
        heap_free(block);
        EXPECT_EQ(heap_free_bytes(), 1024u);
    }
}

TEST_F(HeapTest, ExhaustionIsRealAndTheLastBlockFitsExactly) {
    std::vector<void*> blocks;
    for (int i = 0; i < 8; ++i) blocks.push_back(heap_calloc(112)); // 8 x 128 bytes
    EXPECT_EQ(heap_free_bytes(), 0u);
    EXPECT_EQ(heap_calloc(1), nullptr);
    heap_free(blocks.back());
    blocks.pop_back();
    EXPECT_EQ(heap_calloc(129), nullptr);
    void* exact = heap_calloc(128); // all that is left: no header of its own
    ASSERT_NE(exact, nullptr);
    for (int i = 0; i < 128; ++i) EXPECT_EQ(static_cast<unsigned char*>(exact)[i], 0);
    heap_free(exact);
    for (void* b : blocks) heap_free(b);
    EXPECT_EQ(heap_free_bytes(), 1024u);
}

TEST_F(HeapTest, DosBlocksShareTheArenaAndReportTheLargest) {
    uint16_t segment = 0, largest = 0;
    EXPECT_EQ(dos_alloc_paragraphs(0xFFFF, segment, largest), DosError::InsufficientMemory);
    EXPECT_EQ(largest, 1024 / 16);
    EXPECT_EQ(dos_last_error(), 8);
    ASSERT_EQ(dos_alloc_paragraphs(10, segment, largest), DosError::None);
    // 10 paragraphs are 160 bytes, plus 16 for the header.
    EXPECT_EQ(heap_free_bytes(), 1024u - 176);
    uint16_t second = 0;
    // This request is meant to fail: it refreshes largest to (1024 - 176) / 16 = 53 paragraphs.
    // Taking exactly those empties the pool, as the last block is charged no header.
    EXPECT_EQ(dos_alloc_paragraphs(0xFFFF, second, largest), DosError::InsufficientMemory);
    ASSERT_EQ(dos_alloc_paragraphs(largest, second, largest), DosError::None);
    EXPECT_NE(second, segment);
    EXPECT_EQ(heap_free_bytes(), 0u);
    EXPECT_EQ(dos_free_segment(segment), DosError::None);
    EXPECT_EQ(dos_free_segment(segment), DosError::InvalidBlock);
    EXPECT_EQ(dos_free_segment(second), DosError::None);
    EXPECT_EQ(heap_free_bytes(), 1024u);
}

} // namespace
