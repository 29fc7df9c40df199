/*
 * Checks the text read_start_directory gives for a start drive and directory held in the machine
 * profile. Each case fills a default profile, installs it, then reads, compares and frees the
 * string; the profile is reset and the scratch folder removed after the last case.
 */
#include "driver/start_directory.h"
#include "platform/machine/machine.h"
#include "runtime/alloc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

TEST(StartDirectory, UpperCaseWithOneTrailingBackslash) {
    char pattern[] = "/tmp/pakvero-start-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string dir = pattern;
    ASSERT_EQ(mkdir((dir + "/WORK").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir + "/WORK/SUB").c_str(), 0755), 0);
    struct Case {
        char drive;
        const char* start;
        const char* expected;
    } cases[] = {
        {'C', "\\", "C:\\"},
        {'D', "\\work", "D:\\WORK\\"},
        {'C', "\\WORK\\SUB\\", "C:\\WORK\\SUB\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        MachineProfile m = machine_default();
        // Index 2 is C: and 3 is D:. Both stand on one host folder, so WORK is found from either.
        m.drives[2].host_dir = dir;
        m.drives[3].present = true;
        m.drives[3].host_dir = dir;
        m.start_drive = static_cast<uint8_t>(c.drive);
        m.start_dir = c.start;
        std::string error;
        ASSERT_TRUE(machine_install(m, error)) << error;
        char* start = read_start_directory();
        EXPECT_STREQ(start, c.expected);
        EXPECT_EQ(__EMemCheck(start), 0);
        EMemFree(&start);
    }
    machine_reset();
    std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace
