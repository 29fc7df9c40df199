/*
 * Checks the allocator's results, its fatal messages and its bookkeeping against a virtual machine
 * whose free memory can be set. Calls that end the process go through run_to_end, which traps the
 * exit and hands back the status, the text on standard error and whether the waiting key was
 * taken. Calls that return are judged by their result, by __EMemCheck and by heap_free_bytes. The
 * fixture empties the heap before and after a test and records the free figure in between, so a
 * test that gives back its blocks must arrive at that figure again.
 */
#include "platform/bios/heap.h"
#include "platform/machine/machine.h"
#include "runtime/alloc.h"
#include "runtime/exit_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Rebuilds the complete report for an internal memory error, so the tests compare the text to the
// last character. The function named is the one that found the fault, not the one the test called:
// a bad EMemFree is reported under __EMemCheck.
std::string memory_report(const char* message, const char* function) {
    return std::string("\nFATAL INTERNAL MEMORY ERROR\n") + message + "\nCalling function: " + function +
           "\nData pointed to by this block (may include hi-bit on chars):\n\nPress any key to exit ...";
}

// Shared start and end state for the allocator tests. The machine, the exit hooks and the blocks
// outlive a single test, so they are reset on both sides of it.
class Alloc : public ::testing::Test {
  protected:
    void SetUp() override {
        machine_reset();
        clear_exit_hooks();
        EMemFreeAll();
        // Measured last, after the reset and the release, so that it is the figure of an empty
        // heap. Taken earlier, it could count blocks left behind and the later equality checks
        // would mean nothing.
        start_free = heap_free_bytes();
    }
    void TearDown() override {
        EMemFreeAll();
        clear_exit_hooks();
        machine_reset();
    }
    // The machine with only so many bytes of free conventional memory.
    void limit_memory(uint32_t bytes) {
        // Starting from the default profile keeps the free memory the one setting that differs
        // from an ordinary machine.
        MachineProfile p = machine_default();
        p.free_bytes = bytes;
        std::string error;
        // A fatal assertion in a helper leaves just the helper, so the calling test runs on after
        // a refused profile, with the failure already recorded.
        ASSERT_TRUE(machine_install(p, error)) << error;
    }
    size_t start_free = 0;
};

// The limit is on the product, not on the factors: 2 x 32,767 = 65,534 is accepted, while 1 x
// 65,535 and 2 x 32,768 = 65,536 are refused. A zero in either factor has its own message.
TEST_F(Alloc, SizeLimitsAndZeroLengthAreCheckedInThatOrder) {
    struct Case {
        uint16_t count, size;
        const char* message; // null: accepted
    } cases[] = {
        {1, 65534, nullptr},
        {65534, 1, nullptr},
        {2, 32767, nullptr},
        {1, 65535, "Internal memory error: Block too large to allocate"},
        {2, 32768, "Internal memory error: Block too large to allocate"},
        {256, 256, "Internal memory error: Block too large to allocate"}, // 65,536 must not wrap to 0
        {0, 0, "Internal memory error: Attempted to allocate zero-len block"},
        {0, 7, "Internal memory error: Attempted to allocate zero-len block"},
        {7, 0, "Internal memory error: Attempted to allocate zero-len block"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " x " + std::to_string(c.size));
        void* block = nullptr;
        if (!c.message) {
            ASSERT_EQ(EMemCalloc(&block, c.count, c.size, "t"), 0);
            auto* bytes = static_cast<unsigned char*>(block);
            // Widened before multiplying, so the product is formed in size_t and not in 16 bits.
            // For 2 x 32,767 the last byte looked at is number 65,533.
            size_t total = size_t{c.count} * c.size;
            EXPECT_EQ(bytes[0], 0);
            EXPECT_EQ(bytes[total - 1], 0);
            EXPECT_EQ(__EMemCheck(block), 0);
            EMemFree(&block);
            continue;
        }
        // The refusal does not return, so it has to run inside the trap; a direct call would take
        // the test program's own control flow with it.
        Ending e = run_to_end([&] { EMemCalloc(&block, c.count, c.size, "t"); });
        EXPECT_TRUE(e.ended);
        EXPECT_EQ(e.status, 1);
        EXPECT_EQ(e.err, memory_report(c.message, "EMemCalloc"));
        EXPECT_TRUE(e.key_taken);
        // The process ended before an address was stored, so the variable keeps the null it was
        // given.
        EXPECT_EQ(block, nullptr);
    }
}

// The last argument decides how a shortage ends. With 1,000 bytes free and 2,000 wanted, a null
// tag gives the result 1 and no output, and a tag ends the process with the tag in the message.
TEST_F(Alloc, OutOfMemoryIsFatalWithATagAndAResultWithout) {
    limit_memory(1000);
    // A marker that is compared but not dereferenced. Starting from null could not tell an
    // untouched pointer from one that was set to null.
    void* block = reinterpret_cast<void*>(0x1234);
    testing::internal::CaptureStderr();
    EXPECT_EQ(EMemCalloc(&block, 1, 2000, nullptr), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(block, reinterpret_cast<void*>(0x1234)) << "the out pointer must be left alone";

    Ending e = run_to_end([&] { EMemCalloc(&block, 1, 2000, "get_groups"); });
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.err,
              "FATAL ERROR: Out of memory in EMemCalloc, caller: get_groups\nPress any key to continue ...");
    EXPECT_TRUE(e.key_taken);
}

TEST_F(Alloc, FreeNullsThePointerAndRefusesWhatItDidNotHandOut) {
    char* first = nullptr;
    ASSERT_EQ(EMemCalloc(&first, 4, 10, "t"), 0);
    // EMemFree clears the variable it is given, so a second one must keep the old address for the
    // double release below.
    char* alias = first;
    EMemFree(&first);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(heap_free_bytes(), start_free);

    // The same block again through a pointer that still holds its address.
    Ending again = run_to_end([&] { EMemFree(&alias); });
    // The address is no longer registered after the first release, so it gets the same report as
    // one that was never allocated.
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err,
              memory_report("Memory check failed, block not allocated by EMemCalloc()", "__EMemCheck"));

    // And through the pointer that was nulled.
    Ending null_free = run_to_end([&] { EMemFree(&first); });
    // A null pointer takes another route than an unknown address: status 255 and a short message
    // of its own, instead of status 1 and the block report.
    EXPECT_EQ(null_free.status, 255);
    EXPECT_EQ(null_free.err, "Attempt to free unallocated memory\nPress any key to continue ...");
    EXPECT_TRUE(null_free.key_taken);

    int on_stack = 0;
    Ending foreign = run_to_end([&] { __EMemCheck(&on_stack); });
    EXPECT_EQ(foreign.status, 1);
    EXPECT_EQ(foreign.err,
              memory_report("Memory check failed, block not allocated by EMemCalloc()", "__EMemCheck"));

    // Asked directly, the check has its own wording for null, which EMemFree on a null pointer
    // does not produce.
    Ending null_check = run_to_end([&] { __EMemCheck(nullptr); });
    EXPECT_EQ(null_check.status, 1);
    EXPECT_EQ(null_check.err, memory_report("Block checking called on a NULL pointer", "__EMemCheck"));
}

// An empty string still gets a registered block holding its terminator, so callers can read it and
// must release it like a longer one.
TEST_F(Alloc, PermanentCopiesAreRegisteredAndTerminated) {
    char* empty = nullptr;
    __EMemPerm(&empty, "");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], '\0');
    EXPECT_EQ(__EMemCheck(empty), 0);

    char* text = nullptr;
    __EMemPerm(&text, "C:\\PRODUCT\\");
    EXPECT_STREQ(text, "C:\\PRODUCT\\");
    EMemFree(&text);
    EMemFree(&empty);
    EXPECT_EQ(heap_free_bytes(), start_free);
}

// The null tag keeps a shortage silent while the sizes are tried downward. The free figures are
// chosen around a power of two: with 1,500 bytes free, 2,048 fails, and the minimum then decides
// whether 1,024 may still be tried.
TEST_F(Alloc, LargestHalvesFromThePreferredSizeThenTriesTheMinimum) {
    struct Case {
        uint32_t free;
        uint16_t minimum, preferred;
        int result;
        uint16_t size;
    } cases[] = {
        {5000, 1024, 32768, 0, 4096},  // 32,768 -> 16,384 -> 8,192 -> 4,096
        {1500, 1200, 32768, 0, 1200},  // 2,048 is too much, 1,024 is below the minimum: the minimum
        {1500, 1000, 32768, 0, 1024},  // 1,024 is above the minimum and fits first
        {40000, 512, 30720, 0, 30720}, // the preferred size at once
        {700, 1024, 32768, 1, 0},      // not even the minimum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.free) + " free, " + std::to_string(c.preferred));
        limit_memory(c.free);
        void* block = nullptr;
        uint16_t size = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(EMemCallocLargest(&block, c.minimum, c.preferred, &size, nullptr), c.result);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // On failure there is no block to check or release, so size and block are looked at for
        // successful rows alone. The release comes before the next row installs another machine.
        if (c.result == 0) {
            EXPECT_EQ(size, c.size);
            EXPECT_EQ(__EMemCheck(block), 0);
            EMemFree(&block);
        }
    }
    limit_memory(700);
    void* block = nullptr;
    uint16_t size = 0;
    // With a tag the shortage is fatal here too, but the message consists of the tag itself and
    // does not name the allocating function.
    Ending e = run_to_end([&] { EMemCallocLargest(&block, 1024, 32768, &size, "@CRCFILE"); });
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.err, "\n\nFATAL ERROR:@CRCFILE\n\n");
}

TEST_F(Alloc, BlocksSharingAChainAreFoundAndReleasedIndependently) {
    // More blocks than chains, so several chains hold more than one; releasing in allocation order
    // takes nodes from behind their chain's head as well as the heads.
    std::vector<void*> blocks(400);
    for (void*& b : blocks) ASSERT_EQ(EMemCalloc(&b, 1, 8, "t"), 0);
    for (size_t i = 0; i < blocks.size(); i += 2) EMemFree(&blocks[i]);
    // Half the blocks are gone at this point. A release that cut a chain at the removed node would
    // lose the neighbours behind it, and this check would end the run.
    for (size_t i = 1; i < blocks.size(); i += 2) EXPECT_EQ(__EMemCheck(blocks[i]), 0);
    for (size_t i = 1; i < blocks.size(); i += 2) EMemFree(&blocks[i]);
    EXPECT_EQ(heap_free_bytes(), start_free);
}

TEST_F(Alloc, FreeAllReleasesEveryBlockAsTheExitHook) {
    void* a = nullptr;
    void* b = nullptr;
    ASSERT_EQ(EMemCalloc(&a, 10, 100, "t"), 0);
    ASSERT_EQ(EMemCalloc(&b, 1, 60000, "t"), 0);
    EXPECT_LT(heap_free_bytes(), start_free);
    // end_process runs the registered hook before the trap gets control back, which is why the
    // heap is already at its starting figure when run_to_end returns.
    add_exit_hook(EMemFreeAll);
    Ending e = run_to_end([] { end_process(0); });
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(heap_free_bytes(), start_free);
    // The variable still holds the old address because EMemFreeAll works from the allocator's own
    // records and cannot reach the callers' pointers.
    Ending check = run_to_end([&] { __EMemCheck(a); });
    EXPECT_EQ(check.status, 1) << "a released block is no longer known";
}

} // namespace
