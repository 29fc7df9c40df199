/*
 * Checks that DOS calls on drive C: cannot leave the host folder behind it, whether by ".." or by
 * symbolic links, while links that stay inside keep working. The fixture uses a second temporary
 * folder as the outside and plants links to it in the drive. The tests then go in through DOS
 * paths and look at the host files directly to see what was touched.
 */
#include "dos_fixture.h"
#include "platform/drives/host_beneath.h"

#include <filesystem>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Run both ways: with openat2 where the kernel has it, and with the checked walk that stands in for
// it elsewhere.
struct DosConfinement : DosMachine, ::testing::WithParamInterface<bool> {
    TempDir outside;
    void SetUp() override {
        // Set before the machine is built, so that anything its set-up opens already goes the
        // chosen way.
        beneath_force_walk(GetParam());
        DosMachine::SetUp();
        put(outside.sub("SECRET.TXT"), "secret");
        fs::create_directory(outside.sub("OUTDIR"));
        put(outside.sub("OUTDIR/INNER.TXT"), "inner");
        fs::create_directory(c.sub("IN"));
        put(c.sub("IN/OK.TXT"), "ok");
        // Links planted in the drive: three that point out, two that stay inside.
        fs::create_symlink(outside.sub("SECRET.TXT"), c.sub("ABS.TXT"));
        // Climbs one level out of the drive's folder and down into the other, so it reaches the
        // file only while both temporary folders share a parent.
        fs::create_symlink("../" + fs::path(outside.path).filename().string() + "/SECRET.TXT",
                           c.sub("REL.TXT"));
        fs::create_symlink(outside.sub("OUTDIR"), c.sub("OUTDIR"));
        fs::create_symlink(outside.sub("NEW.TXT"), c.sub("NEW.TXT")); // dangling, towards outside
        fs::create_symlink("IN/OK.TXT", c.sub("LINK.TXT"));
        fs::create_symlink("IN", c.sub("INLINK"));
    }
    void TearDown() override {
        beneath_force_walk(false);
        DosMachine::TearDown();
    }
};

TEST_P(DosConfinement, DotDotStopsAtTheRoot) {
    std::string up = "C:\\..\\..\\..\\..\\..\\..\\..\\..\\TMP\\" + fs::path(outside.path).filename().string();
    EXPECT_EQ(read_dos((up + "\\SECRET.TXT").c_str()), "<error 3>");
    EXPECT_EQ(read_dos("C:\\IN\\..\\..\\IN\\OK.TXT"), "ok");
}

TEST_P(DosConfinement, LinksOutOfTheDriveAreNotFollowed) {
    EXPECT_EQ(read_dos("C:\\ABS.TXT"), "<error 2>");
    EXPECT_EQ(read_dos("C:\\REL.TXT"), "<error 2>");
    // An outward link at the end of a path is a missing file (2), but as a directory on the way it
    // is a missing path (3).
    EXPECT_EQ(read_dos("C:\\OUTDIR\\INNER.TXT"), "<error 3>");
    EXPECT_EQ(dos_chdir("C:\\OUTDIR"), DosError::PathNotFound);
    uint8_t attr = 0;
    EXPECT_EQ(dos_get_attr("C:\\ABS.TXT", attr), DosError::FileNotFound);
    // Writing through the dangling link must not create the file outside.
    DosHandle h = kNoHandle;
    // Success and failure are both accepted here; what counts is that nothing appears outside.
    DosError e = dos_create("C:\\NEW.TXT", 0, h);
    if (e == DosError::None) dos_close(h);
    EXPECT_FALSE(fs::exists(outside.sub("NEW.TXT")));
    EXPECT_EQ(dos_set_attr("C:\\ABS.TXT", kAttrReadOnly), DosError::FileNotFound);
    EXPECT_EQ(get(outside.sub("SECRET.TXT")), "secret");
    EXPECT_TRUE((fs::status(outside.sub("SECRET.TXT")).permissions() & fs::perms::owner_write) !=
                fs::perms::none);

    std::set<std::string> names;
    DosFindRecord r{};
    for (DosError f = dos_find_first("C:\\*.*", kAttrDirectory, r); f == DosError::None; f = dos_find_next(r))
        names.insert(r.name);
    // The outward links are not listed at all, and the exact set also shows that the create above
    // left no visible NEW.TXT.
    EXPECT_EQ(names, (std::set<std::string>{"IN", "INLINK", "LINK.TXT"}));
    // Replacing the link's name replaces the link, never the file it points to.
    put(c.sub("MINE.TXT"), "mine");
    dos_replace("C:\\MINE.TXT", "C:\\ABS.TXT");
    EXPECT_EQ(get(outside.sub("SECRET.TXT")), "secret");
}

TEST_P(DosConfinement, LinksInsideTheDriveWork) {
    EXPECT_EQ(read_dos("C:\\LINK.TXT"), "ok");
    EXPECT_EQ(read_dos("C:\\INLINK\\OK.TXT"), "ok");
    ASSERT_EQ(dos_chdir("C:\\INLINK"), DosError::None);
    EXPECT_EQ(read_dos("OK.TXT"), "ok");
}

INSTANTIATE_TEST_SUITE_P(BothWays, DosConfinement, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "CheckedWalk" : "Openat2"; });

} // namespace
