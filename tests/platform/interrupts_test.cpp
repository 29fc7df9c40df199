// Raw interrupt calls: what a script's @IntAH/@IntAL may reach, and what it may not.
#include "platform/bios/interrupts.h"
#include "platform/bios/low_memory.h"
#include "platform/machine/machine.h"

#include <gtest/gtest.h>

namespace {

struct InterruptsTest : ::testing::Test {
    void TearDown() override { machine_reset(); }
};

} // namespace

TEST_F(InterruptsTest, RegisterCallsAnswerFromTheProfileAndNeverActOnTheMachine) {
    MachineProfile m = machine_default();
    m.interrupts = {{0x33, 0x0000, 0xFFFF}, {0x21, 0x3000, 0x1234}};
    std::string error;
    ASSERT_TRUE(machine_install(m, error)) << error;
    struct Case {
        uint8_t number;
        uint16_t ax;
        uint16_t answer;
        bool carry;
    } cases[] = {
        {0x33, 0x0000, 0xFFFF, false}, // the profile stands in for a mouse driver
        {0x33, 0x0001, 0x0001, false}, // a call nobody answers leaves AX
        {0x21, 0x3000, 0x1234, false}, // the profile wins over the PC's own answer
        {0x21, 0x3001, 0x1606, false}, // DOS 6.22
        {0x21, 0x4100, 0x0001, true},  // delete: not through a raw call
        {0x21, 0x4C00, 0x0001, true},  // nor ending the program
        {0x21, 0x4B00, 0x0001, true},  // nor running one
        {0x21, 0x4800, 0x0001, true},  // nor taking memory
        {0x21, 0x5801, 0x0001, true},  // nor changing how it is taken
        {0x21, 0x0E02, 0x0001, true},  // nor selecting a drive
        // What only reads answers as DOS does.
        {0x21, 0x4D00, 0x0000, false}, // no child yet: code 0, ended normally
        {0x21, 0x5800, 0x0000, false}, // first fit
        {0x21, 0x5802, 0x5800, false}, // upper memory not linked
        {0x21, 0x4400, 0x80D3, false}, // handle 0 is the console
        {0x21, 0x3700, 0x3700, false}, // the switch character
        {0x21, 0x3306, 0x3306, false}, // the true version
        {0x21, 0x6601, 0x6601, false}, // the code page
        {0x21, 0x5400, 0x5400, false}, // verify off
        {0x12, 0x0000, 640, false},
        {0x67, 0x4000, 0x4000, false}, // no expanded memory manager: nothing answers
    };
    for (const Case& c : cases) {
        Registers r;
        r.ax = c.ax;
        pc_interrupt(c.number, r);
        EXPECT_EQ(r.ax, c.answer) << std::hex << int(c.number) << " " << c.ax;
        EXPECT_EQ(r.carry, c.carry) << std::hex << int(c.number) << " " << c.ax;
    }
}

// The memory chain: DOS's block, the resident images with their text, and the running program's
// block last, up to the top of conventional memory.
TEST_F(InterruptsTest, MemoryChainHoldsTheResidentImages) {
    MachineProfile m = machine_default();
    m.resident_images = {{4, "FIRST"}, {300, "SECOND"}};
    std::string error;
    ASSERT_TRUE(machine_install(m, error)) << error;
    Registers lol;
    lol.ax = 0x5200;
    pc_interrupt(0x21, lol);
    uint16_t block = mem_read_word(lol.es, static_cast<uint16_t>(lol.bx - 2));
    std::vector<std::string> found;
    while (mem_read(block, 0) == 'M') {
        uint16_t image = static_cast<uint16_t>(mem_read_word(block, 1) + 0x10);
        for (const ResidentImage& i : m.resident_images) {
            std::string text;
            for (size_t k = 0; k < i.text.size(); ++k)
                text += static_cast<char>(mem_read(image, static_cast<uint16_t>(i.offset + k)));
            if (text == i.text) found.push_back(text);
        }
        block = static_cast<uint16_t>(block + mem_read_word(block, 3) + 1);
    }
    EXPECT_EQ(found, (std::vector<std::string>{"FIRST", "SECOND"}));
    EXPECT_EQ(mem_read(block, 0), 'Z');
    EXPECT_EQ(mem_read_word(block, 1), memory_map().psp);
    EXPECT_EQ(block + 1 + mem_read_word(block, 3), 640 * 64);
}
