// The installer run on drives that are disk images: the demo into a fresh floppy image and into a
// partition of a hard-disk image, a damaged image refused, and runs killed at every image write.
#include "e2e/run_support.h"
#include "platform/fat_peers.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace {

const std::string kProduct = std::string(PAKVERO_SOURCE_DIR) + "/demo/product/";
const char* const kFiles[] = {"README.TXT", "STARS.BAT", "MANUAL.TXT"};
const std::string kOldAutoexec = "@ECHO OFF\r\nPATH C:\\DOS\r\nPROMPT $P$G\r\n";

// The demo's installer in a scratch folder (its A:), and a C: image holding the old AUTOEXEC.BAT.
struct DemoOnImage : ::testing::Test {
    tooltest::Scratch s;
    std::string image = s.path("c.img");
    uint64_t offset = 0;
    std::string drive_options = ":image";

    void SetUp() override {
        ASSERT_EQ(std::system(("mkdir " + s.path("a")).c_str()), 0);
        std::string members;
        for (const char* f : kFiles) members += " " + kProduct + f;
        ASSERT_EQ(tooltest::run(tooltest::tool("redlib") + " create " + s.path("STARS.RED") + members).status,
                  0);
        tooltest::Result joined = tooltest::run(tooltest::tool("bindler") + " " + tooltest::tool("pakvero") +
                                                " " + PAKVERO_SOURCE_DIR "/demo/SETUP.SCR " +
                                                s.path("STARS.RED") + " " + s.path("a/SETUP.EXE"));
        ASSERT_EQ(joined.status, 0) << joined.output;
    }

    void fresh_floppy() {
        ASSERT_EQ(fatpeer::make_floppy(image, 1440).status, 0);
        put_autoexec();
    }
    void put_autoexec() {
        tooltest::write_text(s.path("old.bat"), kOldAutoexec);
        ASSERT_EQ(fatpeer::mtools("mcopy " + s.path("old.bat") + " ::AUTOEXEC.BAT", image, offset).status, 0);
    }

    // The demo's answers; the exit status, or -1 when the run was killed.
    int run(const std::string& extra_env = "", const std::string& args = "") {
        std::string command =
            "cd '" + s.path("a") + "' && exec env -u PAKVERO_MACHINE PAKVERO_DRIVES='A=" + s.path("a") +
            ":removable,C=" + image + drive_options +
            "' PAKVERO_KEYS='Enter Enter Enter y Enter Enter Enter' PAKVERO_LOG=../run.log " + extra_env +
            " ./SETUP.EXE " + args + " >../out.txt 2>../err.txt </dev/null";
        int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    std::string mread(const std::string& dos) { return fatpeer::mread(image, dos, offset); }

    void expect_installed() {
        tooltest::Result checked = fatpeer::fsck(image, offset);
        EXPECT_EQ(checked.status, 0) << checked.output;
        for (const char* f : kFiles)
            EXPECT_EQ(mread(std::string("STARS/") + f), e2e::slurp(kProduct + f)) << f;
        EXPECT_EQ(mread("AUTOEXEC.BAK"), kOldAutoexec);
        const std::string now = mread("AUTOEXEC.BAT");
        EXPECT_NE(now.find("C:\\STARS"), std::string::npos) << now;
        // The dates the run record gives are the entries' own, as mdir lists them.
        const std::string log = e2e::slurp(s.path("run.log")),
                          listing = fatpeer::mtools("mdir ::STARS", image, offset).output;
        const size_t at = log.find("\"date\":\"");
        ASSERT_NE(at, std::string::npos) << log;
        const std::string date = log.substr(at + 8, 10), hour = log.substr(at + 19, 5);
        EXPECT_NE(listing.find("MANUAL   TXT     31767 " + date), std::string::npos) << listing << date;
        EXPECT_NE(listing.find(hour), std::string::npos) << listing << hour;
        // A file on the image is recorded as the image and its path there.
        const std::string partition = offset ? ":partition=2" : "";
        EXPECT_NE(log.find("\"host\":\"" + image + partition + "::/STARS/MANUAL.TXT\""), std::string::npos)
            << log;
    }
};

TEST_F(DemoOnImage, IntoAFreshFloppyImage) {
    REQUIRE_FAT_PEERS();
    fresh_floppy();
    ASSERT_EQ(run(), 0) << e2e::slurp(s.path("err.txt"));
    expect_installed();
}

TEST_F(DemoOnImage, IntoAPartitionedHardDiskImage) {
    REQUIRE_FAT_PEERS();
    ASSERT_EQ(fatpeer::make_hard_disk(image, 32, 2).status, 0);
    offset = fatpeer::kPartitionStart * 512ull;
    drive_options = ":image:partition=2";
    put_autoexec();
    ASSERT_EQ(run(), 0) << e2e::slurp(s.path("err.txt"));
    expect_installed();
}

TEST_F(DemoOnImage, UninstalledFromTheImage) {
    REQUIRE_FAT_PEERS();
    fresh_floppy();
    ASSERT_EQ(run(), 0) << e2e::slurp(s.path("err.txt"));
    ASSERT_EQ(std::rename(s.path("run.log").c_str(), s.path("install.log").c_str()), 0);
    EXPECT_EQ(run("", "--uninstall ../install.log"), 0)
        << e2e::slurp(s.path("out.txt")) << e2e::slurp(s.path("err.txt"));
    tooltest::Result checked = fatpeer::fsck(image);
    EXPECT_EQ(checked.status, 0) << checked.output;
    EXPECT_EQ(mread("AUTOEXEC.BAT"), kOldAutoexec);
    EXPECT_EQ(mread("STARS/README.TXT"), "<unreadable>");
}

TEST_F(DemoOnImage, ADamagedImageIsRefusedBeforeAnythingRuns) {
    REQUIRE_FAT_PEERS();
    fresh_floppy();
    ASSERT_EQ(truncate(image.c_str(), 700000), 0);
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(e2e::slurp(s.path("err.txt")),
              "machine profile: drive C: image " + image + ": the image is shorter than its volume\n");
    tooltest::write_text(image, "not an image at all");
    EXPECT_EQ(run(), 2);
    EXPECT_NE(e2e::slurp(s.path("err.txt")).find(image + ": too short for a disk image"), std::string::npos);
}

// Killed at the N-th image write, for every N of the demo: the image is sound but for clusters taken
// and not yet named, AUTOEXEC.BAT holds the old text or the new, and every file the run record names
// is whole.
TEST_F(DemoOnImage, KilledAtEveryImageWrite) {
    REQUIRE_FAT_PEERS();
    int killed = 0;
    for (int n = 1; n < 500; ++n) {
        fresh_floppy();
        const int status = run("PAKVERO_IMAGE_KILL=" + std::to_string(n));
        SCOPED_TRACE("killed at write " + std::to_string(n));
        EXPECT_EQ(fatpeer::unexpected_findings(image), std::vector<std::string>{});
        const std::string autoexec = mread("AUTOEXEC.BAT");
        EXPECT_TRUE(autoexec == kOldAutoexec || autoexec.find("C:\\STARS") != std::string::npos) << autoexec;
        const std::string log = e2e::slurp(s.path("run.log"));
        for (const char* f : kFiles)
            if (log.find(std::string("STARS\\\\") + f) != std::string::npos) {
                EXPECT_EQ(mread(std::string("STARS/") + f), e2e::slurp(kProduct + f)) << f;
            }
        if (status != -1) {
            EXPECT_EQ(status, 0);
            break;
        }
        ++killed;
    }
    EXPECT_GT(killed, 10);
}

// A member appended to a log that was on the image before, the run killed at every image write: the
// log holds its old text or that text with the member after it, and nothing else on the image changed.
TEST_F(DemoOnImage, AppendKilledAtEveryImageWrite) {
    REQUIRE_FAT_PEERS();
    tooltest::write_text(s.path("SETUP.SCR"), "@DefineProject\n@Name = \"STARS\"\n@Version = \"1.0\"\n"
                                              "@OutDrive = C\n@Subdir = \"\\\\STARS\"\n@EndProject\n"
                                              "@DefineDisk\n@BeginLib STARS\n@F README.TXT\n"
                                              "@F MANUAL.TXT @AppendTo\\LOG.TXT\n@EndLib\n@EndDisk\n");
    tooltest::Result joined =
        tooltest::run(tooltest::tool("bindler") + " --force " + tooltest::tool("pakvero") + " " +
                      s.path("SETUP.SCR") + " " + s.path("STARS.RED") + " " + s.path("a/SETUP.EXE"));
    ASSERT_EQ(joined.status, 0) << joined.output;
    std::string old_log;
    for (int i = 0; i < 200; ++i) old_log += "line " + std::to_string(i) + " of the old log\r\n";
    const std::string grown = old_log + e2e::slurp(kProduct + "MANUAL.TXT");
    int killed = 0;
    for (int n = 1; n < 500; ++n) {
        fresh_floppy();
        tooltest::write_text(s.path("old.log"), old_log);
        ASSERT_EQ(fatpeer::mtools("mcopy " + s.path("old.log") + " ::LOG.TXT", image).status, 0);
        const int status = run("PAKVERO_IMAGE_KILL=" + std::to_string(n));
        SCOPED_TRACE("killed at write " + std::to_string(n));
        EXPECT_EQ(fatpeer::unexpected_findings(image), std::vector<std::string>{});
        const std::string log = mread("LOG.TXT");
        EXPECT_TRUE(log == old_log || log == grown) << log.size();
        EXPECT_EQ(mread("AUTOEXEC.BAT"), kOldAutoexec);
        if (status != -1) {
            EXPECT_EQ(status, 0) << e2e::slurp(s.path("err.txt"));
            EXPECT_EQ(log, grown);
            break;
        }
        ++killed;
    }
    EXPECT_GT(killed, 3);
}

} // namespace
