// The TOML texts of the settings files: what any text can do to the reader, and that text outside ASCII
// keeps its meaning where TOML allows it.
#include "platform/machine/answers_file.h"
#include "platform/machine/machine.h"

#include <gtest/gtest.h>

namespace {

struct SettingsText : ::testing::Test {
    void TearDown() override {
        answers_stop();
        machine_reset();
    }
};

// Strings of every kind, comments, and escapes: the value is the text as written.
TEST_F(SettingsText, TextOutsideAsciiKeepsItsMeaningInStrings) {
    struct Case {
        const char* toml;
        const char* value;
    } cases[] = {
        {"[input]\nWHO = \"Jos\xC3\xA9\"\n", "Jos\xC3\xA9"},
        {"[input]\nWHO = 'C:\\DOS \"\xC3\xA9\"'\n", "C:\\DOS \"\xC3\xA9\""},
        {"[input]\nWHO = '''a''b\\c \xE2\x82\xAC'''\n", "a''b\\c \xE2\x82\xAC"},
        {"[input]\nWHO = '''x'''''\n", "x''"},
        {"[input]\nWHO = \"\"\"x\\\n   \xC3\xA9\"\"\"\n", "x\xC3\xA9"}, // a line-ending backslash
        {"# \xC3\xA9t\xC3\xA9\n[input] # \xF0\x9F\x98\x80\nWHO = \"\xF0\x9F\x98\x80\" # \xC2\xA9\n",
         "\xF0\x9F\x98\x80"},
        {"\xEF\xBB\xBF[input]\nWHO = \"\\u00E9\"\n", "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        std::string error;
        ASSERT_TRUE(answers_load_text(c.toml, "a.toml", error)) << c.toml << ": " << error;
        EXPECT_EQ(answers_lookup("input.WHO").text, c.value) << c.toml;
    }
}

// Texts that once met what the TOML parser takes for granted (an abort in a debug build, undefined
// behaviour in an optimised one) are refused with a message, as any other mistake.
TEST_F(SettingsText, NoTextGetsPastTheReaderUnrefused) {
    struct Case {
        const char* toml;
        const char* message;
    } cases[] = {
        {"[#bios]\n", "pc.toml:1: Error while parsing key"},
        {"[ports]\ncom = [1,} 2]\n", "pc.toml:2: Error while parsing value"},
        {"[dos]\n\xC8\xA6 = 1\n", "pc.toml:2: a character outside ASCII, which TOML allows only in strings"},
        {"\xCF\xBB\xC6\xBFups(=\x0b\n", "pc.toml:1: a character outside ASCII"},
        {"[dos]\nstart = \"\xFF\"\n", "pc.toml:2: bytes that are not UTF-8 text"},
        {"[dos]\nstart = \"\xED\xA0\x80\"\n", "pc.toml:2: bytes that are not UTF-8 text"},
        {"[dos]\nstart = \"\\\xC3\xA9\"\n", "pc.toml:2: "},
        {"[dos]\nstart = \"\"\"\\\n \xC8\xA6\"\"\"\n", "pc.toml:"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(machine_load_from_text(c.toml, "pc.toml", error)) << c.toml;
        EXPECT_EQ(error.rfind(std::string("machine profile ") + c.message, 0), 0u)
            << c.toml << "\ngot: " << error;
    }
}

} // namespace
