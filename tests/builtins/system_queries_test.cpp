// The detected values and the system queries where one machine per case shows the rule: the expanded
// memory manager's versions, every processor, the answers kept from the first reference.
#include "builtin_script.h"
#include "platform/bios/interrupts.h"

namespace {

class SystemQueries : public BuiltinScript {
  protected:
    // Fresh built-ins on a machine with C:, further [dos] keys and the given sections.
    void machine(const std::string& sections, const std::string& dos = "") {
        boot("[dos]\nstart = \"C:\\\\\"\n" + dos + "\n" + sections + "\n[drives.C]\npath = \"@\"\n");
        fresh_builtins();
    }
    int32_t value(const char* name) { return find_var(name)->int_value; }
};

} // namespace

TEST_F(SystemQueries, ExpandedMemoryByManagerVersion) {
    struct Case {
        const char* ems;
        int32_t major, minor, avail, total;
    } cases[] = {
        {"present = false\nversion = \"4.0\"\ntotal_pages = 8\nfree_pages = 4", 0, 0, 0, 0},
        {"present = true\nversion = \"3.2\"\ntotal_pages = 8\nfree_pages = 4", 3, 2, 65536, 131072},
        // A manager older than 3.0 does not count its pages.
        {"present = true\nversion = \"2.0\"\ntotal_pages = 8\nfree_pages = 4", 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ems);
        machine(std::string("[ems]\n") + c.ems);
        EXPECT_EQ(value("@EMMMAJOR"), c.major);
        EXPECT_EQ(value("@EMMMINOR"), c.minor);
        EXPECT_EQ(value("@EMMAVAIL"), c.avail);
        EXPECT_EQ(value("@EMMTOTAL"), c.total);
        EXPECT_EQ(find_var("@EMMAVAIL")->flags, kVarReadOnly | kVarSimSettable);
    }
}

TEST_F(SystemQueries, ProcessorFromItsFlagsAndIdentification) {
    const std::pair<int, int32_t> cases[] = {{86, 86},   {186, 86},  {286, 286}, {386, 386},
                                             {486, 486}, {586, 586}, {686, 686}};
    for (const auto& [type, cpu] : cases) {
        machine("[cpu]\ntype = " + std::to_string(type));
        EXPECT_EQ(value("@CPU"), cpu) << type;
    }
}

// The checks deferred to the first reference keep that answer: a program loaded later does not
// change it. The boot drive becomes a plain value.
TEST_F(SystemQueries, FirstAnswersAreKept) {
    machine("[resident]\nprograms = []\nega_sys_version = \"1.0\"");
    const std::string ask = "@If (@DOSKEY == 0 && @EGAMAJOR() == 0) @NUM = 7 @EndIf\r\n";
    compile_clean(kPrologue + ask);
    EXPECT_EQ(n(), 7);

    boot("[dos]\nstart = \"C:\\\\\"\n[resident]\nprograms = [\"DOSKEY\", \"EGA.SYS\"]\n[drives.C]\npath = "
         "\"@\"\n");
    Registers r;
    r.ax = 0x4800;
    pc_interrupt(0x2F, r);
    ASSERT_EQ(r.al(), 0xFF) << "DOSKEY is there now";
    find_var("@NUM")->int_value = -1;
    compile_clean(ask);
    EXPECT_EQ(n(), 7);

    run_clean("@If (@DOSKEY == 1 && @EGAMAJOR == 1) @NUM = 11 @EndIf\r\n");
    EXPECT_EQ(n(), 11) << "new built-ins ask again";

    EXPECT_TRUE(find_var("@BOOTDRIVE")->flags & kVarFunction);
    run_clean("@If (@BOOTDRIVE == C) @NUM = 1 @EndIf\r\n");
    EXPECT_EQ(n(), 1);
    EXPECT_FALSE(find_var("@BOOTDRIVE")->flags & kVarFunction);
}

// DOS before 4 has no boot-drive call: COMSPEC's drive tells, else the output drive.
TEST_F(SystemQueries, BootDriveOnOlderDos) {
    const std::pair<const char*, char> cases[] = {
        {"environment = [\"COMSPEC=d:\\\\COMMAND.COM\"]", 'D'},
        {"environment = [\"COMSPEC=COMMAND.COM\"]", 'C'},
    };
    for (const auto& [environment, letter] : cases) {
        machine("", std::string("version = \"3.3\"\nboot_drive = \"A\"\n") + environment);
        run_clean(std::string("@If (@BOOTDRIVE == ") + letter + ") @NUM = 1 @EndIf\r\n");
        EXPECT_EQ(n(), 1) << environment;
    }
}
