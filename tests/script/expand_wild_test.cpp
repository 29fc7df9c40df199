/*
 * Checks how a wildcard pattern and a file name form a target name, and where the result is cut.
 * One table compares whole results, and a second test limits them by the work area and by the
 * caller's size.
 */
#include "script/expand_wild.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The size is only what expand_wild is told; the buffer keeps its 260 bytes, so the whole name is
// in place even when a test passes 5.
std::string expand(const char* pattern, const char* name, size_t size = 260) {
    char buffer[260] = {};
    std::snprintf(buffer, sizeof buffer, "%s", name);
    return expand_wild(pattern, buffer, size);
}

TEST(ExpandWild, FormsTargetNamesAsCopyAndRenameDo) {
    struct Case {
        const char* pattern;
        const char* name;
        const char* result;
    };
    const Case cases[] = {
        {"*.BAK", "FILE.TXT", "FILE.BAK"},
        {"*.*", "FILE.TXT", "FILE.TXT"},
        {"A?.TXT", "FILE.TXT", "AI.TXT"},
        // The position in the name is not re-aligned at the pattern's period.
        {"A?.*", "FOO.TXT", "AO..TXT"},
        {"C:\\DEST\\*.BAK", "A:\\SRC\\README.TXT", "C:\\DEST\\README.BAK"},
        {"*.BAK", "README", "README.BAK"},
        {"*", "FILE.TXT", "FILE"},
        {"X*.*", "FILE.TXT", "XILE.TXT"},
        {"????????.???", "AB.C", "AB.C"},
        {"NEW.TXT", "OLD.DOC", "NEW.TXT"},
        {"D:\\", "FILE.TXT", "D:\\"},
        // A period in the name's directory does not end its base.
        {"*.BAK", "C:\\V1.0\\FILE.TXT", "FILE.BAK"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expand(c.pattern, c.name), c.result) << c.pattern << " on " << c.name;
}

TEST(ExpandWild, ResultsAreCutToTheWorkAreaAndTheCallersBuffer) {
    // Uncut, the result would be 204 characters of directory plus 8 of name. These 212 fit the 260
    // bytes, so the cut comes from kExpandWildSize.
    std::string long_dir = "C:\\" + std::string(200, 'D') + "\\*.*";
    std::string result = expand(long_dir.c_str(), "FILE.TXT");
    EXPECT_EQ(result.size(), kExpandWildSize - 1);
    EXPECT_EQ(expand("*.BAK", "FILE.TXT", 5), "FILE");
}

} // namespace
