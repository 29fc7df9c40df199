/*
 * Loads machine profiles from text, files and the environment, and checks both the resulting
 * MachineProfile and what the DOS calls then answer from it. The machine is one process-wide
 * object: a load that succeeds replaces it, machine() reads it, and the fixture resets it after
 * each test. Error texts are checked closely, because a user finds a mistake by the file, line and
 * key they name. Host directories are created before the load, as a drive whose directory is
 * missing is refused.
 */
#include "platform/dos/dos.h"
#include "platform/machine/machine.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

struct MachineTest : ::testing::Test {
    TempDir dir;
    // The variables outlive a test just as the machine does; left set, they would steer the next
    // machine_start().
    void TearDown() override {
        unsetenv("PAKVERO_MACHINE");
        unsetenv("PAKVERO_DRIVES");
        machine_reset();
    }
    // The temporary stream closes at the end of its statement, so the file is complete before its
    // name is returned.
    std::string write_profile(const std::string& text) {
        std::string file = dir.sub("pc.toml");
        std::ofstream(file) << text;
        return file;
    }
};

TEST_F(MachineTest, DefaultPcWithoutProfile) {
    std::string error;
    ASSERT_TRUE(machine_load_from_environment(error)) << error;
    const MachineProfile& m = machine();
    EXPECT_EQ(m.dos_major, 6);
    EXPECT_EQ(m.dos_minor, 22);
    EXPECT_EQ(m.conventional_kb, 640);
    EXPECT_EQ(m.free_bytes, 614400u);
    EXPECT_EQ(m.cpu, 486);
    EXPECT_TRUE(m.coprocessor);
    EXPECT_TRUE(m.xms.present);
    EXPECT_EQ(m.xms.version, 0x0300);
    EXPECT_FALSE(m.ems.present);
    EXPECT_EQ(m.video.adapter, "vga");
    EXPECT_EQ(m.com_ports[0], 0x3F8);
    EXPECT_EQ(m.lpt_ports[0], 0x378);
    EXPECT_FALSE(m.cdrom.present);
    EXPECT_FALSE(m.network.present);
    // Drives are indexed from A: as 0. A: exists but holds no disk; C: is the directory the
    // process runs in.
    EXPECT_TRUE(m.drives[0].present && m.drives[0].no_disk);
    EXPECT_EQ(m.drives[0].kind, DriveKind::Removable);
    EXPECT_EQ(m.drives[2].host_dir, std::filesystem::current_path().string());
    EXPECT_EQ(m.start_drive, 'C');
    EXPECT_STREQ(dos_getenv("COMSPEC"), "Z:\\COMMAND.COM");
    EXPECT_EQ(dos_version().major, 6);
}

TEST_F(MachineTest, ProfileSetsEveryKindOfFact) {
    // Both directories must exist before the load, which checks them. The profile names them by
    // relative paths, so they are looked up beside pc.toml.
    std::filesystem::create_directory(dir.sub("c"));
    std::filesystem::create_directory(dir.sub("cd"));
    // A raw string keeps the backslashes as typed, so the TOML parser sees the doubled backslash
    // as an escape and stores a PATH that ends in a single one.
    std::string file = write_profile(R"(
[dos]
version = "3.3"
boot_drive = "d"
verify = true
environment = ["COMSPEC=D:\\COMMAND.COM", "PATH=D:\\"]
start = "C:\\"
[memory]
conventional_kb = 512
free_bytes = 300000
extended_kb = 1024
[xms]
version = "2.0"
free_kb = 900
[ems]
present = true
version = "3.2"
total_pages = 64
free_pages = 10
[cpu]
type = 286
coprocessor = false
[video]
adapter = "EGA"
ega_switches = 6
memory_kb = 128
[ports]
com = [0x3F8, 0x2F8]
lpt = []
[network]
present = true
machine_name = "BENCH"
[resident]
programs = ["share", "EGA.SYS"]
[drives.C]
path = "c"
free = 5000
capacity = 10000
[drives.D]
path = "cd"
kind = "cdrom"
[emulator]
program = "bin/dosbox"
args = ["-conf", "mine.conf"]
time_limit = 600
)");
    std::string error;
    ASSERT_TRUE(machine_load_from_file(file.c_str(), error)) << error;
    const MachineProfile& m = machine();
    // A single digit after the point counts as tens: "3.3" is DOS 3.30, so the minor number is 30,
    // not 3.
    EXPECT_EQ(m.dos_minor, 30);
    EXPECT_EQ(m.boot_drive, 'D');
    EXPECT_EQ(m.free_bytes, 300000u);
    // The profile gives only extended_kb, and the BIOS figure follows it. The two can differ, as
    // in the full profile below with 0 and 8192.
    EXPECT_EQ(m.bios_extended_kb, 1024);
    EXPECT_EQ(m.xms.version, 0x0200);
    // The two memory managers pack their versions differently: EMS puts 3.2 into one byte, a digit
    // in each half, while XMS keeps the major number in the high byte, 2.0 as 0x0200.
    EXPECT_EQ(m.ems.version, 0x32);
    EXPECT_EQ(m.cpu, 286);
    EXPECT_EQ(m.video.adapter, "ega");
    EXPECT_EQ(m.video.ega_switches, 6);
    EXPECT_EQ(m.com_ports[1], 0x2F8);
    // An empty list takes away the default printer port 0x378; the slot then holds 0.
    EXPECT_EQ(m.lpt_ports[0], 0);
    EXPECT_TRUE(machine_has_resident(kResShare));
    EXPECT_TRUE(machine_has_resident(kResEgaSys));
    EXPECT_FALSE(machine_has_resident(kResDoskey));
    EXPECT_FALSE(m.drives[0].present); // the profile's drive list is the whole map
    // host_dir holds the resolved path, so the expected one goes through canonical() too;
    // otherwise a symbolic link in the temporary directory's path would make them differ.
    EXPECT_EQ(m.drives[2].host_dir, std::filesystem::canonical(dir.sub("c")).string());
    EXPECT_EQ(m.drives[2].free, 5000);
    EXPECT_EQ(m.cdrom.drives, "D"); // implied by the drive's kind
    EXPECT_TRUE(m.cdrom.present);
    EXPECT_TRUE(dos_get_verify());
    EXPECT_STREQ(dos_getenv("PATH"), "D:\\");
    char name[16];
    EXPECT_TRUE(dos_machine_name(name));
    // The name is padded with blanks to 15 characters, which with the closing NUL fill the 16
    // bytes of the buffer.
    EXPECT_STREQ(name, "BENCH          ");
    // The boot drive is counted from A = 1, so D is 4, whereas the drives array counts from 0.
    EXPECT_EQ(dos_boot_drive(), 4);
    EXPECT_EQ(m.emulator.program, dir.path + "/bin/dosbox"); // a path, from the profile's folder
    EXPECT_EQ(m.emulator.args, (std::vector<std::string>{"-conf", "mine.conf"}));
    EXPECT_EQ(m.emulator.time_limit, 600u);
}

// A bad profile is refused with file, line and key, and the machine in force stays as it was.
TEST_F(MachineTest, MalformedProfilesNameFileLineAndKey) {
    struct Case {
        const char* toml;
        const char* message;
    } cases[] = {
        {"[dos]\nversion = 6\n", "machine profile pc.toml:2: key dos.version: expected a string"},
        {"[dos]\nversion = \"six\"\n", "machine profile pc.toml:2: key dos.version: expected a version"},
        // A host shell once named here: the key that replaced it is named.
        {"[dos]\ncommand_interpreter = \"/bin/sh -c\"\n",
         "machine profile pc.toml:2: key dos.command_interpreter: no longer exists: commands now run in the "
         "virtual PC's own command interpreter (COMSPEC)"},
        {"[memory]\n\nconventinal_kb = 640\n",
         "machine profile pc.toml:3: key memory.conventinal_kb: unknown key"},
        {"[memory]\nconventional_kb = 640\nfree_bytes = 700000\n",
         "machine profile pc.toml:3: key memory.free_bytes: more than the conventional memory"},
        {"[cpu]\ntype = 487\n", "machine profile pc.toml:2: key cpu.type: expected 86, 186"},
        {"[video]\nadapter = \"hercules\"\n", "machine profile pc.toml:2: key video.adapter: expected"},
        {"[ports]\ncom = [1, 2, 3, 4, 5]\n", "machine profile pc.toml:2: key ports.com: at most four ports"},
        {"[resident]\nprograms = [\"TSR\"]\n", "machine profile pc.toml:2: key resident.programs: unknown"},
        {"[resident]\nimages = [{ offset = 1 }]\n",
         "machine profile pc.toml:2: key resident.images.text: missing"},
        {"[resident]\nimages = [{ text = \"\" }]\n",
         "machine profile pc.toml:2: key resident.images.text: expected 1 to 255 characters"},
        {"[memory]\nconventional_kb = 64\nfree_bytes = 1000\n[resident]\nimages = [{ offset = 0xF000, text = "
         "\"X\" }]\n",
         "machine profile pc.toml:5: key resident.images: more than fits in conventional memory"},
        {"[network]\ncheck_ah = 256\n",
         "machine profile pc.toml:2: key network.check_ah: out of range 0-255"},
        {"[[interrupt]]\nnumber = 0x33\nax = 0\n",
         "machine profile pc.toml:1: key interrupt.answer_ax: missing"},
        {"[[interrupt]]\nnumber = 0x133\nanswer_ax = 1\n",
         "machine profile pc.toml:2: key interrupt.number: out of range 0-255"},
        {"[interrupt]\nnumber = 1\n",
         "machine profile pc.toml:1: key interrupt: expected [[interrupt]] tables"},
        {"[drives.C]\nkind = \"fixed\"\n", "machine profile pc.toml:1: key drives.C.path: missing"},
        {"[drives.C]\npath = \"/nonexistent/pakvero\"\n",
         "machine profile pc.toml:2: key drives.C.path: host directory /nonexistent/pakvero: No such file"},
        {"[drives.C]\npath = \"/tmp\"\nkind = \"tape\"\n",
         "machine profile pc.toml:3: key drives.C.kind: expected"},
        {"[drives.CD]\npath = \"/tmp\"\n",
         "machine profile pc.toml:1: key drives.CD: expected a drive letter"},
        {"[drives]\nwrite_behind = 1\n", "machine profile pc.toml:2: key drives.write_behind: expected true"},
        {"[dos]\nversion = \"6.22\"\nversion = \"5.0\"\n", "machine profile pc.toml:3: "},
        // Texts that break what the TOML parser takes for granted.
        {"[#bios]\n", "machine profile pc.toml:1: Error while parsing key"},
        {"[ports]\ncom = [1,} 2]\n", "machine profile pc.toml:2: Error while parsing value"},
        {"[dos]\nenvironment = [\"PATH=C:\\\\\",\n  \"PATH\"]\n",
         "machine profile pc.toml:3: key dos.environment: expected \"NAME=value\""},
        {"[emulator]\nargs = []\n", "machine profile pc.toml:1: key emulator.program: missing"},
        {"[emulator]\nprogram = \"\"\n",
         "machine profile pc.toml:2: key emulator.program: must not be empty"},
        {"[emulator]\nprogram = \"dosbox\"\nargs = \"-c\"\n",
         "machine profile pc.toml:3: key emulator.args: expected a list of strings"},
        {"[emulator]\nprogram = \"dosbox\"\ntime_limit = -1\n",
         "machine profile pc.toml:3: key emulator.time_limit: out of range 0-86400"},
        {"[drives.A]\nno_disk = true\n",
         "machine profile pc.toml: start drive C: is not a drive with a disk"},
        {"[dos]\nstart = \"C:\\\\NO\\\\SUCH\"\n",
         "machine profile pc.toml: start directory C:\\NO\\SUCH does not exist"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(machine_load_from_text(c.toml, "pc.toml", error)) << c.toml;
        // rfind() with position 0 can match only at the start, so this tests for a prefix; a
        // message found further in does not pass.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.toml << "\ngot: " << error;
    }
    EXPECT_EQ(machine().dos_major, 6);
}

// The write-behind switch sits among the drives but is no drive: alone, it leaves the default map.
TEST_F(MachineTest, TheWriteBehindSwitchLeavesTheDriveMap) {
    std::string error;
    ASSERT_TRUE(machine_load_from_text("[drives]\nwrite_behind = false\n", "pc.toml", error)) << error;
    EXPECT_FALSE(machine().write_behind);
    EXPECT_TRUE(machine().drives[2].present);
}

TEST_F(MachineTest, EnvironmentNamesTheProfileAndTheDriveMapOverridesIt) {
    std::filesystem::create_directory(dir.sub("c"));
    std::filesystem::create_directory(dir.sub("cd"));
    setenv("PAKVERO_MACHINE", write_profile("[dos]\nversion = \"5.0\"\n").c_str(), 1);
    setenv("PAKVERO_DRIVES", ("C=" + dir.sub("c") + ",D=" + dir.sub("cd") + ":cdrom").c_str(), 1);
    std::string error;
    ASSERT_TRUE(machine_start(error)) << error;
    EXPECT_EQ(machine().dos_major, 5);
    // The list in PAKVERO_DRIVES is a whole map, not an addition: A:, present by default, is gone
    // because the list names only C and D.
    EXPECT_FALSE(machine().drives[0].present);
    EXPECT_EQ(machine().drives[3].kind, DriveKind::CdRom);
    EXPECT_EQ(machine().cdrom.drives, "D");
}

TEST_F(MachineTest, DriveMapEntries) {
    // Entries are separated by commas, and options follow the directory after colons. With nodisk
    // the directory may be empty, while the same gap in "C=" is an error below.
    std::string good = "A=:removable:nodisk,C=" + dir.path + ":protected:free=100:capacity=200";
    std::array<DriveProfile, 26> drives;
    std::string error;
    ASSERT_TRUE(machine_parse_drive_map(good.c_str(), drives, error)) << error;
    EXPECT_TRUE(drives[0].no_disk);
    EXPECT_EQ(drives[0].kind, DriveKind::Removable);
    EXPECT_TRUE(drives[2].write_protected);
    EXPECT_EQ(drives[2].free, 100);
    EXPECT_EQ(drives[2].capacity, 200);

    // The message is looked for anywhere in the error, so the cases with a temporary path need not
    // spell it out.
    struct Case {
        std::string text;
        const char* message;
    } bad[] = {
        {"C", "PAKVERO_DRIVES: entry \"C\": expected LETTER=DIRECTORY"},
        {"C=", "PAKVERO_DRIVES: entry \"C=\": no host directory"},
        {"C=" + dir.path + ":floppy", "unknown option \"floppy\""},
        {"C=" + dir.path + ",C=" + dir.path, "drive given twice"},
        {"C=" + dir.sub("missing"), "No such file or directory"},
    };
    for (const Case& c : bad) {
        EXPECT_FALSE(machine_parse_drive_map(c.text.c_str(), drives, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\ngot: " << error;
    }
}

TEST_F(MachineTest, ANulByteInTheProfileIsRefusedWithItsLine) {
    const std::string path =
        write_profile(std::string("[dos]\nversion = \"5.0\"\n") + '\0' + "\nbogus = 1\n");
    const std::string expected = "machine profile " + path +
                                 ":3: a NUL byte; a profile is text, and nothing after it could be checked";
    setenv("PAKVERO_MACHINE", path.c_str(), 1);
    std::string error;
    EXPECT_FALSE(machine_start(error));
    EXPECT_EQ(error, expected);
    error.clear();
    EXPECT_FALSE(machine_load_from_file(path.c_str(), error));
    EXPECT_EQ(error, expected);
}

TEST_F(MachineTest, UnreadableProfileFileIsReported) {
    setenv("PAKVERO_MACHINE", dir.sub("none.toml").c_str(), 1);
    std::string error;
    EXPECT_FALSE(machine_start(error));
    EXPECT_EQ(error, "machine profile " + dir.sub("none.toml") + ": cannot read: No such file or directory");
}

} // namespace

namespace {

TEST_F(MachineTest, FullProfileFromTheTestData) {
    // Copied into the temporary directory because a profile's relative drive paths start from its
    // own folder; c is then the directory made below, not one in the source tree.
    std::filesystem::copy_file(std::string(PAKVERO_SOURCE_DIR) + "/tests/data/machines/full.toml",
                               dir.sub("full.toml"));
    // Made before the load: a start directory that does not exist is refused.
    std::filesystem::create_directories(dir.sub("c/INSTALL"));
    std::string error;
    ASSERT_TRUE(machine_load_from_file(dir.sub("full.toml").c_str(), error)) << error;
    const MachineProfile& m = machine();
    EXPECT_EQ(m.dos_major, 5);
    EXPECT_EQ(m.dos_minor, 0);
    EXPECT_TRUE(m.ansi_driver);
    EXPECT_EQ(m.start_dir, "\\INSTALL");
    EXPECT_EQ(m.environment.size(), 3u);
    EXPECT_EQ(m.bios_extended_kb, 0);
    EXPECT_EQ(m.extended_kb, 8192);
    EXPECT_EQ(m.xms.revision, 0x0205);
    EXPECT_EQ(m.xms.largest_kb, 6000);
    EXPECT_EQ(m.xms.free_handles, 16);
    EXPECT_EQ(m.ems.total_pages, 128);
    EXPECT_FALSE(m.enhanced_keyboard);
    EXPECT_EQ(m.model_byte, 0xF8);
    EXPECT_EQ(m.video.monitor, "enhanced");
    EXPECT_EQ(m.video.start_mode, 7);
    EXPECT_EQ(m.video.bios_state_byte, 0x20);
    EXPECT_TRUE(m.video.retrace_snow);
    EXPECT_EQ(m.lpt_ports[2], 0x3BC);
    EXPECT_EQ(m.cdrom.version, 0x020A);
    EXPECT_EQ(m.cdrom.drives, "E"); // named explicitly, though no drive E: exists
    EXPECT_EQ(m.network.major, 3);
    EXPECT_EQ(m.network.minor, 10);
    EXPECT_EQ(m.network.machine_number, 7);
    EXPECT_TRUE(machine_has_resident(kResDisplaySys));
    EXPECT_EQ(m.ega_sys_minor, 20);
    EXPECT_TRUE(m.drives[3].write_protected);
    EXPECT_EQ(m.drives[3].kind, DriveKind::Remote);
    EXPECT_TRUE(m.drives[3].force_space);
    EXPECT_EQ(m.drives[3].space_bx, 10);
    char cwd[64];
    // Drive 0 stands for the current drive. The answer leaves out the drive and the leading
    // backslash, so start_dir \INSTALL comes back as INSTALL.
    ASSERT_EQ(dos_getcwd(0, cwd), DosError::None);
    EXPECT_STREQ(cwd, "INSTALL");
}

} // namespace
