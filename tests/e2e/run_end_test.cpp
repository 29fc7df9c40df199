// How the built program ends when the script says so: the exit code it sets, the immediate end, and the
// restart of the PC; and the file built-ins on the drives of a real run, which stay inside them.
#include "../tools/tool_run.h"
#include "e2e/run_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct Ended {
    int status = -1;
    std::string err;
};

// Joins the script (after a project block) to the installer and runs it on a PC whose C: is c/ inside
// the scratch folder, with bios lines added to the profile.
Ended run_script(tooltest::Scratch& s, const std::string& body, const std::string& bios = "") {
    std::filesystem::create_directories(s.path("c"));
    tooltest::Result joined = e2e::join_script(s,
                                               "@DefineProject\r\n@Name = \"End\"\r\n@Version = \"1\"\r\n"
                                               "@SubDir = \"\\\\E\"\r\n@OutDrive = C\r\n@EndProject\r\n" +
                                                   body,
                                               "c/INSTALL.EXE");
    EXPECT_EQ(joined.status, 0) << joined.output;
    tooltest::write_text(s.path("pc.toml"),
                         "[dos]\nstart = \"C:\\\\\"\n[bios]\n" + bios + "\n[drives.C]\npath = \"c\"\n");
    Ended e;
    e.status = e2e::run_joined(s, "c/INSTALL.EXE", "Esc Esc\n");
    e.err = e2e::slurp(s.path("err.txt"));
    return e;
}

TEST(RunEnd, ExitStatusesTheScriptChooses) {
    struct Case {
        std::string body, bios;
        int status;
        std::string err; // a line the standard error stream must hold
    };
    const Case cases[] = {
        {"@RETURNVALUE(3)\r\n", "", 3, ""},
        {"@RETURNVALUE(259)\r\n", "", 3, ""}, // the host keeps the low 8 bits
        {"@RETURNVALUE(3)\r\n@EXIT\r\n@RETURNVALUE(4)\r\n", "", 255, ""},
        {"@REBOOT(\"\")\r\n", "", 4, "The PC restarts: warm restart (flag 1234h at 0040:0072)."},
        {"@RETURNVALUE(9)\r\n@REBOOT(\"\", 0)\r\n", "", 4,
         "The PC restarts: cold restart (flag 0000h at 0040:0072)."},
        {"@RETURNVALUE(9)\r\n@REBOOT(\"\", 0)\r\n", "restart = false\n", 1, ""},
    };
    for (const Case& c : cases) {
        tooltest::Scratch s;
        Ended e = run_script(s, c.body, c.bios);
        EXPECT_EQ(e.status, c.status) << c.body << e.err;
        EXPECT_NE(e.err.find(c.err), std::string::npos) << c.body << e.err; // "" is always found
    }
}

TEST(RunEnd, FileBuiltinsStayOnTheirDrive) {
    // Every name below climbs out of C: with ".."; each stops at the drive's root, as on DOS.
    tooltest::Scratch s;
    tooltest::write_text(s.path("SECRET.TXT"), "outside the drive\r\n");
    Ended e = run_script(s, "@DefineVars @QString @LINE @Integer @AT @EndVars\r\n"
                            "@WRITE(\"C:\\\\..\\\\..\\\\SECRET.TXT\", \"w\", \"inside\\n\")\r\n"
                            "@AT = @READLN(\"C:\\\\..\\\\SECRET.TXT\", \"@@LINE\")\r\n"
                            "@COPY(\"C:\\\\..\\\\SECRET.TXT\", \"C:\\\\..\\\\GOT.TXT\")\r\n"
                            "@AT = (@AT + @DELETE(\"C:\\\\..\\\\..\\\\SECRET.TXT\"))\r\n"
                            "@RETURNVALUE(@AT)\r\n");
    EXPECT_EQ(e.status, 7) << e.err; // the line's end, and the deletion's 0
    EXPECT_EQ(e2e::slurp(s.path("SECRET.TXT")), "outside the drive\r\n");
    EXPECT_FALSE(std::filesystem::exists(s.path("GOT.TXT")));
    EXPECT_EQ(e2e::slurp(s.path("c/GOT.TXT")), "inside\n");
    EXPECT_FALSE(std::filesystem::exists(s.path("c/SECRET.TXT")));
}

} // namespace
