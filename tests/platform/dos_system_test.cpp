/*
 * Checks three services that DOS keeps for the running program: the break handler, the environment
 * and the clock. The fixture resets the machine before and after each test, so handlers, variables
 * and a loaded profile do not leak into the next one.
 */
#include "platform/dos/dos.h"
#include "platform/machine/machine.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int g_breaks = 0;
void count_break() {
    ++g_breaks;
}

struct DosSystemTest : ::testing::Test {
    void SetUp() override { machine_reset(); }
    void TearDown() override { machine_reset(); }
};

// DOS looks for Ctrl-C when the program calls it, so the handler runs at the next DOS call, once.
TEST_F(DosSystemTest, BreakIsDeliveredAtTheNextDosCall) {
    // The counter belongs to this file, so the machine reset does not clear it.
    g_breaks = 0;
    dos_set_break_handler(count_break);
    dos_raise_break();
    EXPECT_EQ(g_breaks, 0);
    dos_get_verify();
    EXPECT_EQ(g_breaks, 1);
    dos_get_verify();
    EXPECT_EQ(g_breaks, 1);
}

TEST_F(DosSystemTest, EnvironmentAddReplaceRemoveInOrder) {
    ASSERT_EQ(dos_env_count(), 2u);
    // Held across the replacement below, to show that a pointer handed out earlier keeps its old
    // text.
    const char* comspec = dos_getenv("COMSPEC");
    EXPECT_EQ(dos_putenv("TEMP=C:\\TMP"), 0);
    EXPECT_EQ(dos_putenv("COMSPEC=C:\\4DOS.COM"), 0);
    EXPECT_STREQ(comspec, "Z:\\COMMAND.COM"); // what was read stays readable
    EXPECT_STREQ(dos_getenv("COMSPEC"), "C:\\4DOS.COM");
    EXPECT_EQ(dos_getenv("comspec"), nullptr);
    // TEMP is still third, so the new COMSPEC took the old one's place instead of moving to the
    // end.
    EXPECT_STREQ(dos_env_entry(2), "TEMP=C:\\TMP");
    EXPECT_EQ(dos_putenv("PATH="), 0);
    EXPECT_EQ(dos_getenv("PATH"), nullptr);
    EXPECT_EQ(dos_env_count(), 2u);
    // An empty name and a text without "=" are both refused.
    EXPECT_EQ(dos_putenv("=X"), -1);
    EXPECT_EQ(dos_putenv("NOEQUALS"), -1);
}

TEST_F(DosSystemTest, ClockFromTheProfileStandsStill) {
    TempDir c;
    std::string error;
    ASSERT_TRUE(machine_load_from_text(
        ("[dos]\nclock = \"1995-06-15 13:05:09\"\n[drives.C]\npath = \"" + c.path + "\"\n").c_str(),
        "clock.toml", error))
        << error;
    DosDateTime t = dos_get_date_time();
    EXPECT_EQ(t.year, 1995);
    EXPECT_EQ(t.month, 6);
    EXPECT_EQ(t.day, 15);
    // Weekdays count from Sunday as 0.
    EXPECT_EQ(t.weekday, 4); // a Thursday
    EXPECT_EQ(t.hour, 13);
    EXPECT_EQ(t.minute, 5);
    EXPECT_EQ(t.second, 9);
    EXPECT_FALSE(machine_load_from_text("[dos]\nclock = \"1995-13-01 00:00:00\"\n", "bad.toml", error));
    // Finding the text at position 0 makes this a prefix test; the rest of the message is left
    // open.
    EXPECT_EQ(error.rfind("machine profile bad.toml:2: key dos.clock: expected a time", 0), 0u) << error;
    machine_reset();
    // The reset drops the fixed clock; 1995 would still show here otherwise.
    EXPECT_GE(dos_get_date_time().year, 2024);
}

} // namespace
