#include "driver/run.h"
#include "driver/switches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

Switches read(std::vector<std::string> args) {
    args.insert(args.begin(), "C:\\PAKVERO.EXE");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return read_switches(static_cast<int>(args.size()), argv.data());
}

TEST(Switches, OnlyTheFirstArgumentCountsAndALoneOneIsTheVideoWord) {
    struct Case {
        std::vector<std::string> args;
        bool version, low_memory;
        const char* video; // null: none
    } cases[] = {
        {{}, false, false, nullptr},
        {{"-v"}, true, false, "-v"},
        {{"/V"}, true, false, "/V"},
        {{"-V", "MONO", "extra"}, true, false, nullptr},
        {{"MONO", "-v"}, false, false, nullptr},
        {{"-version"}, false, false, "-version"},
        {{"v"}, false, false, "v"},
        {{"-l"}, false, true, "-l"},
        {{"/L", "MONO"}, false, true, nullptr},
        {{"MONO", "-l"}, false, false, nullptr},
        {{"MONO"}, false, false, "MONO"},
        {{"-r"}, false, false, "-r"},
        {{"-x"}, false, false, "-x"},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& a : c.args) name += a + " ";
        SCOPED_TRACE(name);
        Switches s = read(c.args);
        EXPECT_EQ(s.version, c.version);
        EXPECT_EQ(s.low_memory, c.low_memory);
        if (c.video)
            EXPECT_STREQ(s.video_word, c.video);
        else
            EXPECT_EQ(s.video_word, nullptr);
    }
}

TEST(Switches, ProgramPathIsKeptOnlyWithDriveAndDirectory) {
    struct Case {
        const char* path;
        bool kept;
    } cases[] = {
        {"C:\\PAKVERO.EXE", true},
        {"D:\\GAMES\\SETUP.EXE", true},
        {"c:/setup.exe", true},
        {"C:PAKVERO.EXE", false},
        {"\\GAMES\\SETUP.EXE", false},
        {"SETUP.EXE", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(has_drive_and_directory(c.path), c.kept) << c.path;
}

} // namespace
