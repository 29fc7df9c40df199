/*
 * Checks that the BIOS key queue hands keys back in push order and that peeking does not remove
 * one.
 */
#include "platform/bios/keyboard.h"

#include <gtest/gtest.h>

TEST(Keyboard, QueueDeliversKeysInOrderAndPeekLeavesThem) {
    bios_clear_keys();
    bios_push_key(0x1C0D);
    bios_push_key(0x011B);
    uint16_t peek = 0;
    ASSERT_TRUE(bios_key_ready(&peek));
    EXPECT_EQ(peek, 0x1C0D);
    EXPECT_EQ(bios_read_key(), 0x1C0D);
    EXPECT_EQ(bios_read_key(), 0x011B);
    EXPECT_FALSE(bios_key_ready(nullptr));
}
