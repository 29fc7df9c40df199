/*
 * Checks key scripts from their text to the key press: parse_key_script() turns names and quoted
 * text into key codes, and scripted_start() sets up a script that answers the BIOS key waits one
 * key at a time. A Break in the script is no key; it calls the DOS break handler instead. When the
 * script has run out, the next wait ends the program with status 3.
 */
#include "platform/front/scripted.h"

#include "platform/bios/keyboard.h"
#include "platform/dos/dos.h"
#include "platform/dos/process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A Break is put as 0xFFFF, so that one list of numbers shows its place among the keys.
std::vector<uint16_t> keys_of(const std::string& script) {
    std::vector<ScriptedKey> keys;
    std::string error;
    EXPECT_TRUE(parse_key_script(script, "test", keys, error)) << error;
    std::vector<uint16_t> out;
    for (const ScriptedKey& k : keys) out.push_back(k.is_break ? 0xFFFF : k.key);
    return out;
}

int g_breaks = 0;
void count_break() {
    ++g_breaks;
}

} // namespace

TEST(KeyScript, NamesCharactersAndQuotedText) {
    struct Case {
        std::string script;
        std::vector<uint16_t> keys;
    };
    // The high byte of a key is its scan code and the low byte its character, 0x1E61 for "a".
    // Inside quotes a backslash escapes the next character, so a doubled one types one backslash
    // and one before a quote types the quote.
    const Case cases[] = {
        {"Enter Down  down\tSPACE", {0x1C0D, 0x5000, 0x5000, 0x3920}},
        {"\"app\" Esc y", {0x1E61, 0x1970, 0x1970, 0x011B, 0x1579}},
        {"Alt+I Break", {0x1700, 0xFFFF}},
        {"\"C:\\\\APP\\\" x\"", {0x2E43, 0x273A, 0x2B5C, 0x1E41, 0x1950, 0x1950, 0x2822, 0x3920, 0x2D78}},
        {"F1 f10 Shift+F1 Ctrl+F2 Alt+F3", {0x3B00, 0x4400, 0x5400, 0x5F00, 0x6A00}},
        {"Ctrl+Left Ctrl+Right Ctrl+Home Ctrl+End PgUp PgDn Ins Del Home End",
         {0x7300, 0x7400, 0x7700, 0x7500, 0x4900, 0x5100, 0x5200, 0x5300, 0x4700, 0x4F00}},
        {"Ctrl+A ctrl+z Alt+x Alt+1 Tab Shift+Tab Backspace",
         {0x1E01, 0x2C1A, 0x2D00, 0x7800, 0x0F09, 0x0F00, 0x0E08}},
        {"+ - * 1 \"#\"", {0x0D2B, 0x0C2D, 0x092A, 0x0231, 0x0423}},
        {"Enter # a comment \"with quotes\nEsc", {0x1C0D, 0x011B}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(keys_of(c.script), c.keys) << c.script;
}

TEST(KeyScript, UnknownNamesAreRefusedWithTheirPlace) {
    struct Case {
        std::string script, error;
    };
    // Columns count from 1: Entr follows five letters and a blank, so it stands at 7. An unclosed
    // quote is reported where it opens.
    const Case cases[] = {
        {"Enter Entr", "keys:1:7: unknown key \"Entr\""},
        {"Esc\n  Down Alt+Space", "keys:2:8: unknown key \"Alt+Space\""},
        {"F11", "keys:1:1: unknown key \"F11\""},
        {"y \"open", "keys:1:3: quoted text without its closing quote"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptedKey> keys;
        std::string error;
        EXPECT_FALSE(parse_key_script(c.script, "keys", keys, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(KeyScript, SourceAnswersWaitsRaisesBreakAndRunsOut) {
    // With the trap set, ending the program throws HostExit, which the test can catch, rather than
    // ending the test process.
    set_exit_trap(true);
    bios_clear_keys();
    bios_set_keys_exhausted_hook(nullptr);
    bios_set_key_wait_hook(nullptr);
    dos_set_break_handler(count_break);
    g_breaks = 0;
    std::string error;
    ASSERT_TRUE(scripted_start("x Break Enter", error)) << error;
    EXPECT_FALSE(bios_key_ready(nullptr)); // nothing is typed ahead
    EXPECT_EQ(bios_read_key(), 0x2D78);
    EXPECT_EQ(scripted_next_key(), "Break");
    // The break reaches the program in the middle of the wait, which then takes the next key.
    EXPECT_EQ(bios_read_key(), 0x1C0D);
    EXPECT_EQ(g_breaks, 1);
    // The wait has used up the break, so a later DOS call must not raise it again.
    dos_get_verify();
    EXPECT_EQ(g_breaks, 1);
    testing::internal::CaptureStderr();
    int status = -1;
    try {
        bios_read_key();
    } catch (const HostExit& e) {
        status = e.status;
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 3);
    // A break that comes next in the script is pressed at the next look for one, without a key wait.
    ASSERT_TRUE(scripted_start("Break y", error)) << error;
    dos_check_break();
    EXPECT_EQ(g_breaks, 2);
    EXPECT_EQ(scripted_next_key(), "y");
    dos_check_break();
    EXPECT_EQ(g_breaks, 2) << "a key is not taken by the look";
    // The script, the handler and the trap outlast a test, so they are cleared for the next one.
    scripted_stop();
    dos_set_break_handler(nullptr);
    set_exit_trap(false);
}

TEST(KeyScript, ScriptFromAFile) {
    std::string path = testing::TempDir() + "/keys.txt";
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("# answers\nEnter\n  \"ok\" BadKey\n", f);
    std::fclose(f);
    std::string error;
    EXPECT_FALSE(scripted_start(("@" + path).c_str(), error));
    EXPECT_EQ(error, path + ":3:8: unknown key \"BadKey\"");
    EXPECT_FALSE(scripted_start("@/nonexistent/keys", error));
    EXPECT_EQ(error, "PAKVERO_KEYS: cannot read the key script /nonexistent/keys");
}
