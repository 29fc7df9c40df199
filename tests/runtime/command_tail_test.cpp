/*
 * Checks the text the interpreter receives for a command: cut at the first carriage return, line
 * feeds dropped, at most 123 characters kept.
 */
#include "runtime/swap_launch.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandTail, WhatTheInterpreterIsGiven) {
    struct Case {
        const char* command;
        std::string tail;
        bool interactive;
    };
    const std::string long_line(130, 'x');
    const Case cases[] = {
        {"", "", true},
        {"   ", "   ", false}, // blanks are a command of their own
        {"SETUP /q\rignored", "SETUP /q", false},
        {"\rignored", "", false},
        {"ONE\nTWO", "ONETWO", false},
        {long_line.c_str(), std::string(123, 'x'), false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a call that leaves the flag unset
        // fails.
        bool interactive = !c.interactive;
        EXPECT_EQ(command_tail(c.command, interactive), c.tail) << c.command;
        EXPECT_EQ(interactive, c.interactive) << c.command;
    }
}

} // namespace
