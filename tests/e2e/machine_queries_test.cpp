// What a script learns about the machine, through real runs of a joined installer with the scripted
// front end: every detected value and system query on three very different PCs, the drive functions
// over drives of every kind, and the argument errors.
#include "../tools/tool_run.h"
#include "e2e/run_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <map>

namespace {

using e2e::slurp;

// Put in front of every script in these tests. The output drive C is what @OUTDRIVE refers to in
// the drive test. The definition must stay above kValueScript, which is built from it during
// static initialization: within one source file that runs in order of definition.
const std::string kProject = "@DefineProject\r\n@Name = \"Probe\"\r\n@Version = \"1.0\"\r\n"
                             "@SubDir = \"\\\\PROBE\"\r\n@OutDrive = C\r\n@EndProject\r\n";

// The values a script shows, one "NAME=value" word each ("|" ends the names that may take "()").
const std::string kValueScript =
    kProject +
    "@Display\r\n"
    "OSMAJOR=@OSMAJOR OSMINOR=@OSMINOR CPU=@CPU NDP=@NDP MACHINEID=@MACHINEID\r\n"
    "RAMTOTAL=@RAMTOTAL RAMAVAIL=@RAMAVAIL EXTAVAIL=@EXTAVAIL EXTTOTAL=@EXTTOTAL\r\n"
    "KEYBOARD=@KEYBOARD ANSISYS=@ANSISYS COMTOTAL=@COMTOTAL LPTTOTAL=@LPTTOTAL NETBIOS=@NETBIOS\r\n"
    "EMMMAJOR=@EMMMAJOR EMMMINOR=@EMMMINOR EMMAVAIL=@EMMAVAIL EMMTOTAL=@EMMTOTAL\r\n"
    "XMSMAJOR=@XMSMAJOR XMSMINOR=@XMSMINOR XMSREVISION=@XMSREVISION XMSHANDLES=@XMSHANDLES\r\n"
    "XMSAVAIL=@XMSAVAIL XMSTOTAL=@XMSTOTAL\r\n"
    "VIDEOMODE=@VIDEOMODE VIDEORAM=@VIDEORAM VIDEOGRAPH=@VIDEOGRAPH\r\n"
    "VIDEOMONITOR=@VIDEOMONITOR VIDEOCARD=@VIDEOCARD\r\n"
    "CDROMMAJOR=@CDROMMAJOR CDROMMINOR=@CDROMMINOR CDROMFIRST=[@CDROMFIRST] CDROMTOTAL=@CDROMTOTAL\r\n"
    "@Pause\r\n"
    "@EndDisplay\r\n"
    "@Display\r\n"
    "COM1=@COM(1) COM2=@COM(2) COM3=@COM(3) LPT1=@LPT(1) LPT2=@LPT(2) BOOT=[@BOOTDRIVE]\r\n"
    "EGAMAJOR=@EGAMAJOR| EGAMINOR=@EGAMINOR()|\r\n"
    "LANVENDOR=@LANVENDOR| LANMAJOR=@LANMAJOR| LANMINOR=@LANMINOR|\r\n"
    "MACHINENUM=@MACHINENUM| MACHINENAME=[@MACHINENAME]\r\n"
    "APPEND=@DOSAPPEND| ASSIGN=@DOSASSIGN| DISPLAY=@DISPLAYSYS| DOSKEY=@DOSKEY()|\r\n"
    "DRIVER=@DRIVERSYS| GRAFTBL=@GRAFTBL| KEYB=@KEYBCOM| NLS=@NLSFUNC| PRINT=@DOSPRINT|\r\n"
    "SHARE=@DOSSHARE| VERIFY=@DOSVERIFY| XMA=@XMA2EMS|\r\n"
    "DOSMAJOR=@INTAL(33, 48, 0) MOUSE=@INTAH(51, 0, 0) CDD=@DRIVECDROM(D) CDE=@DRIVECDROM(E)\r\n"
    "RETCODE=@INTAL(33, 77, 0) STRATEGY=@INTAL(33, 88, 0)\r\n"
    "MCB=@MCBSIGNATURE(16, \"MOUSE\") MCBCASE=@MCBSIGNATURE(16, \"mouse\") "
    "MCBOFF=@MCBSIGNATURE(15, \"MOUSE\")\r\n"
    "@Pause\r\n"
    "@EndDisplay\r\n";

// GoogleTest makes a new fixture object for each TEST_F, so tests do not share a scratch folder.
// Tests that loop over machines or cases reuse one folder for all their runs, so the results must
// be read before the next run_installer().
class MachineRun : public ::testing::Test {
  protected:
    // Holds all that a run reads and leaves behind: the drive folders, pc.toml, the joined
    // installer, screen.log and err.txt.
    tooltest::Scratch s;

    // Joins the installer with the script, runs it on the PC that profile describes (drive folders c,
    // d, e and f exist beside it), feeding keys; the exit status. join_options go to the joining tool.
    int run_installer(const std::string& profile, const std::string& script, const std::string& keys,
                      const std::string& join_options = "") {
        // The folders come first because the joined installer is written into c.
        // create_directories accepts folders that already exist, which lets a test call this
        // function repeatedly. A folder becomes a drive only if the profile has an entry for it: e
        // exists on every run, but E: only with a [drives.E] table.
        for (const char* drive : {"c", "d", "e", "f"}) std::filesystem::create_directories(s.path(drive));
        // The installer lies inside drive C's folder, while the profile is written beside the
        // drive folders; that is why the profiles can name their paths simply as "c" or "d".
        tooltest::Result joined = e2e::join_script(s, script, "c/INSTALL.EXE", join_options);
        // An EXPECT, since GoogleTest's ASSERT macros return without a value and cannot be used in
        // a function returning int. After a failed join the code therefore still goes on to the
        // run, and the joining tool's output explains the later failures.
        EXPECT_EQ(joined.status, 0) << joined.output;
        tooltest::write_text(s.path("pc.toml"), profile);
        return e2e::run_joined(s, "c/INSTALL.EXE", keys);
    }

    // Reads the log anew at each call, so it must be called after the run whose screens are
    // wanted.
    std::string screens() { return slurp(s.path("screen.log")); }

    // Every "NAME=value" word the screens showed; a later screen's word wins.
    std::map<std::string, std::string> shown() {
        // Finds each '=' and widens from there: left over letters and digits for the name, right
        // to the end of the value. With "CPU=386 NDP=1" the first '=' is at 3, the name starts at
        // 0 and the value ends at 7, giving CPU and 386.
        std::map<std::string, std::string> words;
        std::string log = screens();
        size_t at = 0;
        while ((at = log.find('=', at)) != std::string::npos) {
            size_t start = at;
            while (start > 0 && std::isalnum(static_cast<unsigned char>(log[start - 1]))) --start;
            size_t end = at + 1;
            // A bracketed value runs to its closing bracket and keeps both. It may thus contain
            // spaces, as in [OFFICE-7       ], and an empty answer still shows as [] rather than
            // as nothing.
            if (end < log.size() && log[end] == '[') {
                end = log.find(']', end);
                // A bracket that never closes ends the scan; the words found before it are still
                // returned.
                if (end == std::string::npos) break;
                ++end;
            } else {
                while (end < log.size() && log[end] != ' ' && log[end] != '|' && log[end] != '\n') ++end;
            }
            // An '=' with no letter or digit directly before it has no name and is left out. The
            // length end - at - 1 drops the '=' itself: for "CPU=386" it is 7 - 3 - 1 = 3.
            if (start < at) words[log.substr(start, at - start)] = log.substr(at + 1, end - at - 1);
            // The end is always past the current '=', so the loop moves forward, and an '=' inside
            // a value is not taken for the start of another word.
            at = end;
        }
        return words;
    }
};

// The drives every profile below ends with.
const char* const kDrives =
    "[drives.A]\nkind = \"removable\"\nno_disk = true\n\n"
    "[drives.C]\npath = \"c\"\nkind = \"fixed\"\ncapacity = 10485760\nfree = 5242880\n";

// One PC: the name labels failures, the profile becomes pc.toml, and expected must list every word
// that kValueScript shows, zeros included, because the test also compares the counts.
struct Machine {
    const char* name;
    std::string profile;
    std::map<std::string, std::string> expected;
};

std::vector<Machine> machines() {
    std::map<std::string, std::string> none = {
        {"EMMMAJOR", "0"},     {"EMMMINOR", "0"},   {"EMMAVAIL", "0"},    {"EMMTOTAL", "0"},
        {"XMSMAJOR", "0"},     {"XMSMINOR", "0"},   {"XMSREVISION", "0"}, {"XMSHANDLES", "0"},
        {"XMSAVAIL", "0"},     {"XMSTOTAL", "0"},   {"CDROMMAJOR", "0"},  {"CDROMMINOR", "0"},
        {"CDROMFIRST", "[]"},  {"CDROMTOTAL", "0"}, {"EGAMAJOR", "0"},    {"EGAMINOR", "0"},
        {"LANVENDOR", "0"},    {"LANMAJOR", "0"},   {"LANMINOR", "0"},    {"MACHINENUM", "0"},
        {"MACHINENAME", "[]"}, {"APPEND", "0"},     {"ASSIGN", "0"},      {"DISPLAY", "0"},
        {"DOSKEY", "0"},       {"DRIVER", "0"},     {"GRAFTBL", "0"},     {"KEYB", "0"},
        {"NLS", "0"},          {"PRINT", "0"},      {"SHARE", "0"},       {"VERIFY", "0"},
        {"XMA", "0"},          {"MOUSE", "0"},      {"CDD", "0"},         {"CDE", "0"},
        {"MCB", "0"},          {"MCBCASE", "0"},    {"MCBOFF", "0"},      {"NETBIOS", "0"},
        {"RETCODE", "0"},      {"STRATEGY", "0"},
    };
    auto with = [&](std::map<std::string, std::string> changes) {
        std::map<std::string, std::string> all = none;
        for (auto& [k, v] : changes) all[k] = v;
        return all;
    };
    return {
        {"DOS 3.30 on an 8088 with CGA",
         std::string(
             "[dos]\nversion = \"3.3\"\nstart = \"C:\\\\\"\nenvironment = [\"COMSPEC=A:\\\\COMMAND.COM\"]\n"
             "[memory]\nfree_bytes = 524288\nextended_kb = 0\n[xms]\npresent = false\n"
             "[cpu]\ntype = 86\ncoprocessor = false\n[keyboard]\nenhanced = false\n"
             "[bios]\nmodel_byte = 0xFE\n[video]\nadapter = \"cga\"\nstart_mode = 3\n"
             "[ports]\ncom = [0x3F8]\nlpt = [0x378]\n") +
             kDrives,
         with({{"OSMAJOR", "3"},       {"OSMINOR", "30"},      {"CPU", "86"},          {"NDP", "0"},
               {"MACHINEID", "254"},   {"RAMTOTAL", "655360"}, {"RAMAVAIL", "524288"}, {"EXTAVAIL", "0"},
               {"EXTTOTAL", "0"},      {"KEYBOARD", "0"},      {"ANSISYS", "0"},       {"COMTOTAL", "1"},
               {"LPTTOTAL", "1"},      {"VIDEOMODE", "3"},     {"VIDEORAM", "16"},     {"VIDEOGRAPH", "6"},
               {"VIDEOMONITOR", "67"}, {"VIDEOCARD", "67"},    {"COM1", "1016"},       {"COM2", "0"},
               {"COM3", "0"},          {"LPT1", "888"},        {"LPT2", "0"},          {"BOOT", "[A]"},
               {"DOSMAJOR", "3"}})},
        {"DOS 5.0 on a 386 with EGA on a mono monitor, EMS 4.0, old CD-ROM extensions",
         std::string("[dos]\nversion = \"5.0\"\nstart = \"C:\\\\\"\nansi = true\nverify = true\n"
                     "[memory]\nfree_bytes = 600000\nextended_kb = 1024\nbios_extended_kb = 512\n"
                     "[xms]\npresent = false\n[ems]\npresent = true\nversion = \"4.0\"\ntotal_pages = 64\n"
                     "free_pages = 40\n[cpu]\ntype = 386\n[bios]\nmodel_byte = 0xFC\n"
                     "[video]\nadapter = \"ega\"\nmonitor = \"mono\"\nega_switches = 11\nmemory_kb = 128\n"
                     "start_mode = 7\nbios_state_byte = 0x22\n[ports]\ncom = [0x3F8, 0x2F8]\nlpt = [0x378]\n"
                     "[cdrom]\nversion = \"0.0\"\ndrives = \"E\"\n"
                     "[resident]\nprograms = [\"APPEND\", \"PRINT\", \"KEYB\"]\n") +
             kDrives + "[drives.E]\npath = \"e\"\nkind = \"cdrom\"\n",
         with({{"OSMAJOR", "5"},        {"OSMINOR", "0"},
               {"CPU", "386"},          {"NDP", "1"},
               {"MACHINEID", "252"},    {"RAMTOTAL", "655360"},
               {"RAMAVAIL", "600000"},  {"EXTAVAIL", "524288"},
               {"EXTTOTAL", "1048576"}, {"KEYBOARD", "1"},
               {"ANSISYS", "1"},        {"COMTOTAL", "2"},
               {"LPTTOTAL", "1"},       {"EMMMAJOR", "4"},
               {"EMMAVAIL", "655360"},  {"EMMTOTAL", "1048576"},
               {"VIDEOMODE", "7"},      {"VIDEORAM", "128"},
               {"VIDEOGRAPH", "15"},    {"VIDEOMONITOR", "77"},
               {"VIDEOCARD", "69"},     {"CDROMMAJOR", "1"},
               {"CDROMFIRST", "[E]"},   {"CDROMTOTAL", "1"},
               {"COM1", "1016"},        {"COM2", "760"},
               {"COM3", "0"},           {"LPT1", "888"},
               {"LPT2", "0"},           {"BOOT", "[C]"},
               {"APPEND", "1"},         {"PRINT", "1"},
               {"KEYB", "1"},           {"VERIFY", "1"},
               {"DOSMAJOR", "5"},       {"CDE", "1"}})},
        {"DOS 6.22 on a 486 with VGA, XMS 3.0, a network, a CD-ROM drive and resident programs",
         std::string(
             "[dos]\nversion = \"6.22\"\nstart = \"C:\\\\\"\n[memory]\nextended_kb = 8192\n"
             "[xms]\nversion = \"3.0\"\nrevision = 0x0395\nfree_kb = 7000\nlargest_kb = 6000\n"
             "handles = 40\n[ports]\ncom = [0x3F8, 0x2F8, 0x3E8]\nlpt = [0x378, 0x278]\n"
             "[cdrom]\nversion = \"2.21\"\ndrives = \"D\"\n"
             "[network]\npresent = true\nversion = \"3.11\"\nmachine_name = \"OFFICE-7\"\n"
             "machine_number = 7\n"
             "[resident]\nprograms = [\"DOSKEY\", \"SHARE\", \"EGA.SYS\", \"NLSFUNC\", \"ASSIGN\", "
             "\"DISPLAY.SYS\", \"DRIVER.SYS\", \"GRAFTABL\", \"XMA2EMS\"]\nega_sys_version = \"1.20\"\n"
             "images = [{ offset = 16, text = \"MOUSE\" }]\n"
             "[[interrupt]]\nnumber = 0x33\nax = 0\nanswer_ax = 0xFFFF\n") +
             kDrives +
             "[drives.D]\npath = \"d\"\nkind = \"cdrom\"\n[drives.F]\npath = \"f\"\nkind = \"remote\"\n",
         with({{"OSMAJOR", "6"},
               {"OSMINOR", "22"},
               {"CPU", "486"},
               {"NDP", "1"},
               {"MACHINEID", "252"},
               {"RAMTOTAL", "655360"},
               {"RAMAVAIL", "614400"},
               {"EXTAVAIL", "8388608"},
               {"EXTTOTAL", "8388608"},
               {"KEYBOARD", "1"},
               {"ANSISYS", "0"},
               {"COMTOTAL", "3"},
               {"LPTTOTAL", "2"},
               {"NETBIOS", "1"},
               {"XMSMAJOR", "3"},
               {"XMSREVISION", "917"},
               {"XMSHANDLES", "40"},
               {"XMSAVAIL", "6144000"},
               {"XMSTOTAL", "7168000"},
               {"VIDEOMODE", "3"},
               {"VIDEORAM", "256"},
               {"VIDEOGRAPH", "18"},
               {"VIDEOMONITOR", "72"},
               {"VIDEOCARD", "86"},
               {"CDROMMAJOR", "2"},
               {"CDROMMINOR", "21"},
               {"CDROMFIRST", "[D]"},
               {"CDROMTOTAL", "1"},
               {"COM1", "1016"},
               {"COM2", "760"},
               {"COM3", "1000"},
               {"LPT1", "888"},
               {"LPT2", "632"},
               {"BOOT", "[C]"},
               {"EGAMAJOR", "1"},
               {"EGAMINOR", "20"},
               {"LANVENDOR", "3"},
               {"LANMAJOR", "3"},
               {"LANMINOR", "11"},
               {"MACHINENUM", "7"},
               {"MACHINENAME", "[OFFICE-7       ]"},
               {"DOSKEY", "1"},
               {"SHARE", "1"},
               {"NLS", "1"},
               {"ASSIGN", "1"},
               {"DISPLAY", "1"},
               {"DRIVER", "1"},
               {"GRAFTBL", "1"},
               {"XMA", "1"},
               {"DOSMAJOR", "6"},
               {"MOUSE", "255"},
               {"CDD", "1"},
               {"MCB", "1"}})},
    };
}

} // namespace

// Runs one script on all three PCs, so a difference between the results can come only from the
// profile.
TEST_F(MachineRun, EveryValueAndQueryComesFromTheVirtualPc) {
    // The temporary vector lives until the loop ends, so the reference m stays valid.
    for (const Machine& m : machines()) {
        SCOPED_TRACE(m.name);
        // Two keys, one for each @Pause in kValueScript. A failed run stops the test here, since
        // the values on its screens would mean nothing.
        ASSERT_EQ(run_installer(m.profile, kValueScript, "x x\n"), 0)
            << slurp(s.path("err.txt")) << screens();
        std::map<std::string, std::string> words = shown();
        // Looking up a missing name with [] inserts it with an empty value, which differs from
        // every expected value and so fails under that name.
        for (const auto& [name, value] : m.expected) EXPECT_EQ(words[name], value) << name;
        // After the loop every expected name is in the map, if need be inserted by the lookup, so
        // a differing size means that the screens showed a word nobody expects. It must stay after
        // the loop.
        EXPECT_EQ(words.size(), m.expected.size()) << screens();
    }
}

// A PC with a drive of every kind: A: removable with no disk, C: fixed with capacity and free space
// set, D: CD-ROM, F: remote, and no E:.
const std::string kAllDrives =
    std::string("[dos]\nstart = \"C:\\\\\"\n[cdrom]\nversion = \"2.21\"\ndrives = \"D\"\n") + kDrives +
    "[drives.D]\npath = \"d\"\nkind = \"cdrom\"\n" + "[drives.F]\npath = \"f\"\nkind = \"remote\"\n";

// Asks five questions about each of five letters, then tries other ways to name a drive: lower
// case, no argument, a bare letter and @OUTDRIVE.
TEST_F(MachineRun, DriveFunctionsOverDrivesOfEveryKind) {
    std::string script = kProject + "@Display\r\n";
    for (char letter : std::string("ACDEF")) {
        // A string rather than the char itself, because adding a char to a literal would be
        // pointer arithmetic, not joining. For A the row begins "AEXISTS=@DRIVEEXISTS(A)
        // ASIZE=@DRIVESIZE(A)".
        std::string l(1, letter);
        script += l + "EXISTS=@DRIVEEXISTS(" + l + ") " + l + "SIZE=@DRIVESIZE(" + l + ") " + l +
                  "FREE=@DRIVEFREE(" + l + ") " + l + "REMOTE=@DRIVEREMOTE(" + l + ") " + l +
                  "CD=@DRIVECDROM(" + l + ")\r\n";
    }
    // Drives are told apart by kind: the CD-ROM drive D counts as removable (DREM is 1) and the
    // fixed C does not. @REMOVABLE without an argument is expected to answer 0, and the '|' after
    // it ends the word for shown().
    script += "LOWER=@DRIVEEXISTS(c) AREM=@REMOVABLE(A) CREM=@REMOVABLE(C) DREM=@REMOVABLE(d) "
              "OUTREM=@REMOVABLE|\r\n"
              "CDISK=@DISKSIZE C CFREE=@DISKFREE(C) OUTFREE=@DISKFREE @OUTDRIVE ADISK=@DISKSIZE(a)\r\n"
              "@Pause\r\n@EndDisplay\r\n";
    // The script has a single @Pause, which takes the x; the Esc before it is for the message
    // about drive A that is checked below.
    ASSERT_EQ(run_installer(kAllDrives, script, "Esc x\n"), 0) << slurp(s.path("err.txt")) << screens();
    std::map<std::string, std::string> words = shown();
    // Having a drive and having a disk differ: A exists (1) but its size and free space are -1.
    // The missing E gives 0 for existence and CD-ROM, but -1 for the remote query. D and F have no
    // capacity in the profile and are expected to give -1 too.
    std::map<std::string, std::string> expected = {
        {"AEXISTS", "1"}, {"ASIZE", "-1"},  {"AFREE", "-1"},       {"AREMOTE", "0"},
        {"ACD", "0"},     {"CEXISTS", "1"}, {"CSIZE", "10485760"}, {"CFREE", "5242880"},
        {"CREMOTE", "0"}, {"CCD", "0"},     {"DEXISTS", "1"},      {"DSIZE", "-1"},
        {"DFREE", "-1"},  {"DREMOTE", "0"}, {"DCD", "1"},          {"EEXISTS", "0"},
        {"ESIZE", "-1"},  {"EFREE", "-1"},  {"EREMOTE", "-1"},     {"ECD", "0"},
        {"FEXISTS", "1"}, {"FSIZE", "-1"},  {"FFREE", "-1"},       {"FREMOTE", "1"},
        {"FCD", "0"},     {"LOWER", "1"},   {"AREM", "1"},         {"CREM", "0"},
        {"DREM", "1"},    {"OUTREM", "0"},  {"CDISK", "10485760"}, {"OUTFREE", "5242880"},
        {"ADISK", "-1"},
    };
    for (const auto& [name, value] : expected) EXPECT_EQ(words[name], value) << name;
    // The empty drive fails through the critical-error handler: the program's own message, no DOS
    // prompt.
    std::string log = screens();
    EXPECT_NE(log.find("Unable to access disk drive A:"), std::string::npos) << log;
    // The search is case-sensitive, so it looks for the capitalized word of the DOS prompt only.
    EXPECT_EQ(log.find("Abort"), std::string::npos) << log;
}

// Covers values of the wrong kind, numbers out of range and a drive that is not there. An absent
// port is no error: @COM(2) gives 0 on a PC with one port, while @COM(5) stops the run. Likewise
// @DRIVEEXISTS(E) answers 0, but @REMOVABLE(E) is fatal.
TEST_F(MachineRun, ArgumentErrorsStopTheRunWithTheirMessages) {
    struct Case {
        const char* call;
        // Includes the quotation marks that the installer puts around the offending part, so they
        // are matched as well.
        const char* message;
        const char* verdict;
    } cases[] = {
        {"@DRIVEEXISTS(49)", "\"A drive letter between A and Z in @DRIVEEXISTS\"", "expected but not found"},
        {"@DRIVECDROM(@RAMTOTAL)", "\"A drive letter between A and Z in @DRIVECDROM\"",
         "expected but not found"},
        {"@COM(5)", "\"Parameter to @COM() out of range\"", "was not expected"},
        {"@LPT(0)", "\"Parameter to @LPT() out of range\"", "was not expected"},
        {"@DISKSIZE 1", "\"1 as an argument for @DISKSIZE\"", "was not expected"},
        {"@DISKFREE(?)", "\"? as an argument for @DISKFREE\"", "was not expected"},
        {"@DISKFREE @RAMTOTAL", "\"@RAMTOTAL as argument for @DISKFREE\"", "was not expected"},
        {"@REMOVABLE(E)", "Reference to unavailable drive E: by @Removable", ""},
    };
    // One run for each call, because the first error ends the run and later calls in the same
    // script would not be reached.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // The call stands in displayed text, so it is evaluated only when the page is drawn. The
        // expected exit status is 1, and the page's @Pause is never meant to be reached.
        std::string script = kProject + "@Display\r\nvalue " + c.call + "\r\n@Pause\r\n@EndDisplay\r\n";
        // The joining tool's check would refuse the letter forms it can read without running them.
        EXPECT_EQ(run_installer(kAllDrives, script, "Esc\n", "--force"), 1);
        std::string log = screens();
        // Message and verdict are searched for separately, so the test does not depend on how the
        // screen divides the text between them.
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        EXPECT_NE(log.find(c.verdict), std::string::npos) << log;
    }
}

// Values set in a @Simulate block replace the detected ones for the pages that follow. The block
// has to come before the @Display that shows them.
TEST_F(MachineRun, SimulateSetsTheDetectedValues) {
    std::string script = kProject + "@Simulate\r\n@RAMTOTAL = 327680\r\n@CPU = 586\r\n@EndSimulate\r\n"
                                    "@Display\r\nRAM=@RAMTOTAL CPU=@CPU\r\n"
                                    "@Pause\r\n@EndDisplay\r\n";
    ASSERT_EQ(run_installer(kAllDrives, script, "x\n"), 0) << screens();
    std::map<std::string, std::string> words = shown();
    // 327680 is 320 KB, unlike the 655360 that the machines above report, so a detected value
    // would not pass for the simulated one.
    EXPECT_EQ(words["RAM"], "327680");
    EXPECT_EQ(words["CPU"], "586");
}
