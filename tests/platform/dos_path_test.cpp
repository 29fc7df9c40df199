/*
 * Checks the rules that turn what a program types into a canonical DOS path, and those that
 * compare, translate and classify single names. The path tests pass the default drive and a table
 * of current directories by hand, so no machine is set up and no host file is touched. Most tests
 * walk a table of cases and print the failing input, since one loop covers them all.
 */
#include "platform/dos/dos_name.h"
#include "platform/dos/dos_path.h"

#include <gtest/gtest.h>

namespace {

// Index 0 is A:, so 2 is C: and 3 is D:. The other drives stand at their root, and no entry ends
// in a backslash unless it is the root itself.
std::array<std::string, 26> dirs() {
    std::array<std::string, 26> cwd;
    for (auto& d : cwd) d = "\\";
    cwd[2] = "\\GAMES\\DOOM";
    cwd[3] = "\\WORK";
    return cwd;
}

// Current drive C:, whose directory is \GAMES\DOOM; D: is in \WORK.
TEST(DosPath, CanonicalForms) {
    struct Case {
        const char* in;
        const char* out; // null: refused with "path not found"
    } cases[] = {
        {"C:\\AUTOEXEC.BAT", "C:\\AUTOEXEC.BAT"},
        {"c:/dos/edit.com", "C:\\DOS\\EDIT.COM"},
        {"readme.txt", "C:\\GAMES\\DOOM\\README.TXT"},
        {"..\\QUAKE", "C:\\GAMES\\QUAKE"},
        {"\\", "C:\\"},
        {"D:", "D:\\WORK"},
        {"D:NOTES.TXT", "D:\\WORK\\NOTES.TXT"},
        {"D:..\\..\\..\\X", "D:\\X"}, // ".." stops at the root, as on DOS
        {"C:\\..", "C:\\"},
        {"C:\\.\\DOS\\.\\", "C:\\DOS"},                // "." and a trailing backslash vanish
        {"C:\\LONGFILENAME.TEXT", "C:\\LONGFILE.TEX"}, // DOS cuts over-long names instead of refusing
        {"C:\\A.B.C", nullptr},
        {"C:\\DIR\\\\FILE", nullptr},
        {"C:\\BAD<NAME", nullptr},
        {"C:\\WITH SPACE", nullptr},
        {"C:\\*.TXT", nullptr}, // wildcards only where a search allows them
        {"1:\\X", nullptr},
        {"", nullptr},
        {"C:\\.TXT", nullptr},
    };
    for (const Case& c : cases) {
        DosPath p;
        DosError e = dos_make_name(c.in, 2, dirs(), false, p);
        // A refused name is judged by its error alone; the path left in p is not looked at.
        if (c.out) {
            EXPECT_EQ(e, DosError::None) << c.in;
            EXPECT_EQ(p.text(), c.out) << c.in;
        } else {
            EXPECT_EQ(e, DosError::PathNotFound) << c.in;
        }
    }
}

TEST(DosPath, WildcardsOnlyInTheLastName) {
    DosPath p;
    // The fourth argument allows wildcards. They are put in upper case like other letters but not
    // expanded, and even then a directory on the way may not hold one.
    EXPECT_EQ(dos_make_name("C:\\DOS\\*.e?e", 2, dirs(), true, p), DosError::None);
    EXPECT_EQ(p.text(), "C:\\DOS\\*.E?E");
    EXPECT_EQ(dos_make_name("C:\\D*\\X", 2, dirs(), true, p), DosError::PathNotFound);
}

TEST(DosPath, PathsTooLongForDosAreRefused) {
    std::string deep = "C:";
    // Each round adds 9 characters, so the whole is 2 + 15 * 9 = 137 long.
    for (int i = 0; i < 15; ++i) deep += "\\DIRECTRY";
    DosPath p;
    EXPECT_EQ(dos_make_name(deep, 2, dirs(), false, p), DosError::PathNotFound);
    // The first 120 characters are the drive, 13 whole names and a trailing backslash, which is
    // dropped: 119 remain, and that still fits.
    EXPECT_EQ(dos_make_name(deep.substr(0, 120), 2, dirs(), false, p), DosError::None);
}

TEST(DosName, WildcardMatching) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "README.TXT", true},
        {"*.*", "README", true},
        {"*", "README", true},
        {"*", "README.TXT", false}, // "*" alone means no extension, as DOS reads it
        {"*.TXT", "A.TXT", true},
        {"*.TXT", "A.TX", false},
        {"R?ADME.*", "README.DOC", true},
        {"A?", "A", true}, // '?' also matches the padding
        {"A?", "ABC", false},
        {"A*B.TXT", "AXYZ.TXT", true}, // everything after '*' in a part is ignored
        {"README.TXT", "README.TXT", true},
        {"*.*", "..", true},
        {"????????.???", "X.Y", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dos_name_matches(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// A host name that does not fit 8.3 is hidden rather than cut, unlike a name the program types:
// "longfilename.txt" is invisible here.
TEST(DosName, HostNamesDosCanSee) {
    struct Case {
        const char* host;
        const char* dos; // null: invisible
    } cases[] = {
        {"readme.txt", "README.TXT"},  {"Setup.Exe", "SETUP.EXE"}, {"MAKEFILE", "MAKEFILE"},
        {"longfilename.txt", nullptr}, {"a.html", nullptr},        {"two.dots.x", nullptr},
        {".hidden", nullptr},          {"trail.", nullptr},        {"sp ace", nullptr},
        {"caf\xc3\xa9", nullptr},      {"A+B", nullptr},           {"~$TMP!#.{}", "~$TMP!#.{}"},
    };
    for (const Case& c : cases) {
        std::string name;
        bool visible = dos_name_from_host(c.host, name);
        EXPECT_EQ(visible, c.dos != nullptr) << c.host;
        // The name is compared only if it was expected and found; a wrong visibility has already
        // been reported above.
        if (c.dos && visible) {
            EXPECT_EQ(name, c.dos);
        }
    }
}

TEST(DosName, DeviceNamesWhateverTheExtension) {
    for (const char* n :
         {"NUL", "NUL.TXT", "CON", "con", "AUX.DAT", "PRN", "COM1", "Com4", "LPT3", "CLOCK$", "clock$.x"})
        EXPECT_TRUE(dos_is_device_name(n)) << n;
    // Near misses: a number past the last port, a longer or shorter base name, or a dot that
    // splits it, as in "NU.L".
    for (const char* n :
         {"COM5", "LPT4", "NULL", "CONFIG.SYS", "CLOCK", "CO", "", ".CON", "COM", "NU.L", "CLOCK$XY"})
        EXPECT_FALSE(dos_is_device_name(n)) << n;
}

} // namespace
