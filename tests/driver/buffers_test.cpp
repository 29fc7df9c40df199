/*
 * Checks how the run's buffers are sized, allocated and released. The size rule is tested alone as
 * a function of free memory and the low-memory flag; the rest runs init and codec_close on a
 * simulated machine. Free memory has to be set through the machine profile before init allocates
 * from it. The results are read from the global run_buffers, which the fixture clears around each
 * test.
 */
#include "driver/buffers.h"
#include "platform/bios/heap.h"
#include "platform/machine/machine.h"
#include "press/press.h"
#include "runtime/alloc.h"
#include "runtime/exit_capture.h"
#include "runtime/run_buffers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A tenth of the free memory is held back, but no more than 5,000: 30,000 gives 27,000, and 55,000
// gives 50,000, not 49,500. The result is then capped at 64,000, or at 5,120 in low memory, where
// 4,000 still gives 3,600.
TEST(CopyBuffer, SizeKeepsATenthBackUpToTheLimits) {
    struct Case {
        uint32_t free;
        bool low_memory;
        uint16_t size;
    } cases[] = {
        {30000, false, 27000}, {700000, false, 64000}, {55000, false, 50000}, // the reserve stops at 5,000
        {49000, false, 44100}, {30000, true, 5120},    {700000, true, 5120},
        {4000, true, 3600},    {0, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(copy_buffer_size(c.free, c.low_memory), c.size) << c.free << (c.low_memory ? " -l" : "");
}

class Init : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Clears the global pointers together with the heap, so that no test starts with the buffers
    // of the one before.
    static void reset() {
        EMemFreeAll();
        press_forget();
        clear_exit_hooks();
        run_buffers = {};
        machine_reset();
    }
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but goes
    // on.
    static void with_free_memory(uint32_t bytes) {
        MachineProfile p = machine_default();
        p.free_bytes = bytes;
        std::string error;
        ASSERT_TRUE(machine_install(p, error)) << error;
    }
};

TEST_F(Init, BuffersFollowTheFreeMemory) {
    struct Case {
        uint32_t free;
        bool low_memory;
        uint16_t copy_size;
        const char* fails; // the tag of the allocation that runs out, or null
    } cases[] = {
        {200000, false, 64000, nullptr},
        {200000, true, 5120, nullptr},
        {60000, true, 5120, nullptr},
        // 27,000 bytes of copy buffer leave too little for the work buffers.
        {30000, false, 27000, "init 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.free) + (c.low_memory ? " -l" : ""));
        // The fixture resets once per test, while each row needs a heap without the buffers of the
        // previous row.
        reset();
        with_free_memory(c.free);
        // Free memory is counted in whole units of 16 bytes, rounded down; 30,000 is exactly 1,875
        // of them.
        EXPECT_EQ(farcoreleft(), c.free / 16 * 16);
        if (c.fails) {
            // init ends the program when memory runs out, so run_to_end catches that ending and
            // hands back its status and message.
            Ending e = run_to_end([&] { init(c.low_memory); });
            EXPECT_EQ(e.status, 1);
            EXPECT_EQ(e.err, std::string("FATAL ERROR: Out of memory in EMemCalloc, caller: ") + c.fails +
                                 "\nPress any key to continue ...");
            continue;
        }
        init(c.low_memory);
        const RunBuffers& b = run_buffers;
        ASSERT_NE(b.copy_start, nullptr);
        // Fill at start means an empty buffer; the distance from start to end is its capacity.
        EXPECT_EQ(b.copy_fill, b.copy_start);
        EXPECT_EQ(b.copy_end - b.copy_start, c.copy_size);
        EXPECT_EQ(__EMemCheck(b.crc_work), 0);
        EXPECT_EQ(__EMemCheck(b.text_work), 0);
    }
}

TEST_F(Init, CodecCloseFreesTheCopyAndCrcBuffersOnce) {
    with_free_memory(200000);
    // Taken after the profile is installed, since that sets the free memory, and before init takes
    // its share.
    size_t before = heap_free_bytes();
    init(false);
    uint8_t* text_work = run_buffers.text_work;
    codec_close();
    EXPECT_EQ(run_buffers.copy_start, nullptr);
    EXPECT_EQ(run_buffers.copy_fill, nullptr);
    EXPECT_EQ(run_buffers.copy_end, nullptr);
    EXPECT_EQ(run_buffers.crc_work, nullptr);
    EXPECT_EQ(run_buffers.text_work, text_work) << "the 512-byte buffer stays for the whole run";
    size_t after_close = heap_free_bytes();
    codec_close(); // a second call must not free anything again
    EXPECT_EQ(heap_free_bytes(), after_close);
    EXPECT_EQ(__EMemCheck(text_work), 0);
    // With the last buffer freed by hand, the heap must be back at its first level, which shows
    // that codec_close left no other block behind.
    EMemFree(&run_buffers.text_work);
    EXPECT_EQ(heap_free_bytes(), before) << "the decompressor's buffers go with the close request";
}

} // namespace
