#include "driver/line_diff.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

TEST(LineDiff, OnlyTheChangedLinesInTheirPlaces) {
    struct Case {
        const char *before, *after;
        Lines diff;
    } cases[] = {
        {"", "", {}},
        {"@ECHO OFF\r\nPATH C:\\DOS\r\n", "@ECHO OFF\r\nPATH C:\\DOS\r\n", {}},
        {"", "FILES=30\r\n", {"+FILES=30"}},
        {"FILES=30\r\n", "", {"-FILES=30"}},
        // A line changed: the old one goes first, at its place among the lines kept.
        {"@ECHO OFF\r\nPATH C:\\DOS\r\nPROMPT $P$G\r\n",
         "@ECHO OFF\r\nPATH C:\\DOS;C:\\STARS\r\nPROMPT $P$G\r\n",
         {"-PATH C:\\DOS", "+PATH C:\\DOS;C:\\STARS"}},
        {"A\nB\nC\n", "A\nC\nD\n", {"-B", "+D"}},
        // A last line without its end still counts; a line end alone changes nothing.
        {"A\r\nB", "A\r\nB\r\n", {}},
        {"A\nA\n", "A\n", {"-A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " => " + c.after);
        EXPECT_EQ(line_diff(c.before, c.after), c.diff);
    }
}

} // namespace
