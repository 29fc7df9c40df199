// Installing from a library made by our library tool and joined to the installer by our joining tool:
// the walk starts where the script ends, inside the installer's own file.
#include "install/install_fixture.h"
#include "tools/tool_run.h"

#include <ctime>
#include <utime.h>

using namespace installtest;

namespace {

struct InstallFromTools : InstallTest {
    tooltest::Scratch s;

    void make(const std::string& name, const std::string& content) {
        std::ofstream(s.path(name), std::ios::binary) << content;
        std::tm tm{};
        tm.tm_year = 96;
        tm.tm_mon = 3;
        tm.tm_mday = 1;
        tm.tm_hour = 4;
        tm.tm_isdst = -1;
        const std::time_t t = std::mktime(&tm);
        const utimbuf times{t, t};
        utime(s.path(name).c_str(), &times);
    }
    // The joined file on A:, its handle standing at the first record as the compiler leaves it.
    void join(const std::string& files) {
        ASSERT_EQ(
            tooltest::run(tooltest::tool("redlib") + " create " + s.path("SETUP.RED") + " " + files).status,
            0);
        // The script is never compiled here: it is joined unchecked.
        std::ofstream(s.path("SETUP.SCR")) << "@Project\r\n";
        ASSERT_EQ(tooltest::run(tooltest::tool("bindler") + " --force " + tooltest::tool("pakvero") + " " +
                                s.path("SETUP.SCR") + " " + s.path("SETUP.RED") + " " +
                                dir.sub("a/SETUP.EXE"))
                      .status,
                  0);
        const auto joined = std::filesystem::file_size(dir.sub("a/SETUP.EXE"));
        const auto library = std::filesystem::file_size(s.path("SETUP.RED"));
        DosHandle h = kNoHandle;
        ASSERT_EQ(dos_open("A:\\SETUP.EXE", kOpenRead, h), DosError::None);
        uint32_t at = 0;
        dos_seek(h, static_cast<int32_t>(joined - library), kSeekSet, at);
        set_install_input(h, 0);
    }
};

TEST_F(InstallFromTools, MembersOfAJoinedLibraryArriveWhole) {
    const std::string text = text_of(50000), noise = noise_of(20000);
    make("readme.txt", text);
    make("DATA.BIN", noise);
    make("EMPTY", "");
    join(s.path("readme.txt") + " " + s.path("DATA.BIN") + " " + s.path("EMPTY"));
    d.add("README.TXT").flags |= kEntryVerify;
    d.add("*.*", "DOCS\\*.*");
    d.add("EMPTY");
    d.project.flags |= kProjectVerify;
    EXPECT_EQ(run_install(), -1);
    EXPECT_TRUE(key_waits().empty());
    EXPECT_TRUE(host_read("c/APP/README.TXT") == text);
    EXPECT_TRUE(host_read("c/APP/DOCS/README.TXT") == text);
    EXPECT_TRUE(host_read("c/APP/DOCS/DATA.BIN") == noise);
    EXPECT_TRUE(std::filesystem::exists(dir.sub("c/APP/EMPTY")));
    DosHandle h = kNoHandle;
    ASSERT_EQ(dos_open("C:\\APP\\DOCS\\DATA.BIN", kOpenRead, h), DosError::None);
    EXPECT_EQ(s_get_ftime(h), (uint32_t{kDate} << 16) | kTime);
    dos_close(h);
    // The text went compressed, the noise stored.
    const std::vector<std::string> lines = screen_lines();
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), " Decompressing: README.TXT") != lines.end());
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), "       Reading: Library File --> DATA.BIN") !=
                lines.end());
}

} // namespace
