// The record's lines are JSON whatever the names hold: quotes, backslashes, control characters and
// code page 437 letters.
#include "platform/machine/run_log.h"
#include "runtime/run_record.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

TEST(RunRecord, LinesAreJsonWhateverTheNamesHold) {
    char path[] = "/tmp/pakvero-record-XXXXXX";
    // mkstemp is used to reserve a unique name; the descriptor is closed at once because the log
    // opens the file by its path.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    setenv("PAKVERO_LOG", path, 1);
    run_log_close();
    // Byte 0x82 is é in code page 437 and must come out as the UTF-8 pair C3 A9. The tab in the
    // host name becomes \t, and quotes and backslashes gain a backslash.
    record_event("file", {dos_field("dos", "C:\\CAF\x82\\\"Q\".TXT"), host_field("host", "/x/\ty"),
                          number_field("size", -5), flag_field("appended", false)});
    record_event("end", {});
    // Closed before reading, so that the lines are in the file and not in a buffer.
    run_log_close();
    unsetenv("PAKVERO_LOG");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(path);
    EXPECT_EQ(text.str(),
              "{\"event\":\"file\",\"dos\":\"C:\\\\CAF\xC3\xA9\\\\\\\"Q\\\".TXT\",\"host\":\"/x/\\ty\","
              "\"size\":-5,\"appended\":false}\n{\"event\":\"end\"}\n");
    // DOS dates count years from 1980, so 16 gives 1996. Times store seconds in steps of two, so 3
    // gives 06.
    EXPECT_EQ(dos_stamp_text(uint16_t((16 << 9) | (4 << 5) | 1), uint16_t((4 << 11) | (5 << 5) | 3)),
              "1996-04-01 04:05:06");
}

} // namespace
