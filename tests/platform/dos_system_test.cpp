#include "platform/dos/dos.h"
#include "platform/machine/machine.h"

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
    const char* comspec = dos_getenv("COMSPEC");
    EXPECT_EQ(dos_putenv("TEMP=C:\\TMP"), 0);
    EXPECT_EQ(dos_putenv("COMSPEC=C:\\4DOS.COM"), 0);
    EXPECT_STREQ(comspec, "Z:\\COMMAND.COM"); // what was read stays readable
    EXPECT_STREQ(dos_getenv("COMSPEC"), "C:\\4DOS.COM");
    EXPECT_EQ(dos_getenv("comspec"), nullptr);
    EXPECT_STREQ(dos_env_entry(2), "TEMP=C:\\TMP");
    EXPECT_EQ(dos_putenv("PATH="), 0);
    EXPECT_EQ(dos_getenv("PATH"), nullptr);
    EXPECT_EQ(dos_env_count(), 2u);
    EXPECT_EQ(dos_putenv("=X"), -1);
    EXPECT_EQ(dos_putenv("NOEQUALS"), -1);
}

} // namespace
