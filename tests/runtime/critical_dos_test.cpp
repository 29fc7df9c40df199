// The handler on the virtual PC: failing DOS calls come back as sentences, never as a prompt.
#include "platform/dos/dos.h"
#include "platform/machine/machine.h"
#include "runtime/critical_error.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Sets up three drives that fail in different ways: A: has no disk, B: refuses writes, and C:
// works but lacks the directory asked for. B: and C: share one scratch directory on the host, so
// protection is what sets them apart.
class CriticalOnThePc : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X's, so this must be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/pakvero-crit-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        MachineProfile m = machine_default();
        m.drives = {};
        m.drives[0].present = true; // A: a floppy drive with no disk
        m.drives[0].kind = DriveKind::Removable;
        m.drives[0].no_disk = true;
        m.drives[1].present = true; // B: a write-protected diskette
        m.drives[1].kind = DriveKind::Removable;
        m.drives[1].host_dir = dir;
        m.drives[1].write_protected = true;
        m.drives[2].present = true;
        m.drives[2].host_dir = dir;
        std::string error;
        ASSERT_TRUE(machine_install(m, error)) << error;
        dos_set_critical_handler(critical_error_handler);
        // Reading an error also discards it, so this call throws away whatever an earlier test
        // left recorded.
        last_error_text(nullptr);
    }
    void TearDown() override {
        dos_set_critical_handler(nullptr);
        last_error_text(nullptr);
        machine_reset();
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    std::string dir;
};

// The first two calls reach the critical handler and come back with the drive named. The missing
// directory is an ordinary DOS error, so its text has no drive prefix and its flags differ.
TEST_F(CriticalOnThePc, FailingCallsReadAsSentences) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; a row that
        // needed the fixture's members would not convert.
        DosError (*call)();
        const char* text;
        uint16_t flags;
    } cases[] = {
        {"no disk",
         [] {
             DosHandle h = kNoHandle;
             return dos_open("A:\\SETUP.DAT", kOpenRead, h);
         },
         "Disk Error on Drive A: Drive not ready", 0x25},
        {"write-protected",
         [] {
             DosHandle h = kNoHandle;
             return dos_create("B:\\NEW.TXT", 0, h);
         },
         "Disk Error on Drive B: Attempt to write on protected diskette", 0x25},
        {"missing directory",
         [] {
             DosHandle h = kNoHandle;
             return dos_create("C:\\NO\\SUCH\\FILE.TXT", 0, h);
         },
         "Path not found", 0x44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(c.call(), DosError::None);
        uint16_t flags = 0;
        const char* text = last_error_text(&flags);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), c.text);
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(last_error_text(nullptr), nullptr) << "a second reading has nothing left";
    }
}

} // namespace
