// Real DOS programs, built with nasm at test time, run through the joined installer in DOSBox on the
// same drives. Without dosbox or nasm the tests skip, unless PAKVERO_REQUIRE_PEERS=1 (as in CI).
#include "../tools/tool_run.h"
#include "e2e/run_support.h"
#include "platform/fat_peers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <signal.h>
#include <unistd.h>

namespace {

using e2e::slurp;
using e2e::snapshots;

namespace fs = std::filesystem;

// PROG.COM: prints a line; writes OUT.TXT with DATA.TXT (beside it in the current directory), the
// PAKTEST variable and its own tail, "|" between them; exits with the number the tail starts with. A
// tail that starts with H writes HUNG.TXT and never ends.
const char* const kProgram = R"(org 100h
    mov si, 81h
skip:
    lodsb
    cmp al, ' '
    je skip
    cmp al, 'H'
    je hang
    xor bx, bx
digit:
    sub al, '0'
    cmp al, 9
    ja parsed
    mov ah, 0
    imul bx, bx, 10
    add bx, ax
    lodsb
    jmp digit
parsed:
    mov [code], bl
    mov dx, hello
    mov ah, 9
    int 21h
    mov di, text
    mov dx, data_name
    mov ax, 3D00h
    int 21h
    jc no_data
    mov bx, ax
    mov dx, di
    mov cx, 100
    mov ah, 3Fh
    int 21h
    jc no_data
    add di, ax
    mov ah, 3Eh
    int 21h
no_data:
    mov al, '|'
    stosb
    push ds
    mov ds, [2Ch]
    xor si, si
entry:
    cmp byte [si], 0
    je env_done
    push si
    push di
    mov di, var_name
    mov cx, var_len
    repe cmpsb
    pop di
    je found
    pop si
next:
    lodsb
    cmp al, 0
    jne next
    jmp entry
found:
    add sp, 2
copy:
    lodsb
    cmp al, 0
    je env_done
    stosb
    jmp copy
env_done:
    pop ds
    mov al, '|'
    stosb
    mov si, 81h
    xor cx, cx
    mov cl, [80h]
    rep movsb
    mov dx, out_name
    xor cx, cx
    mov ah, 3Ch
    int 21h
    jc done
    mov bx, ax
    mov dx, text
    mov cx, di
    sub cx, text
    mov ah, 40h
    int 21h
    mov ah, 3Eh
    int 21h
done:
    mov al, [code]
    mov ah, 4Ch
    int 21h
hang:
    mov dx, hung_name
    xor cx, cx
    mov ah, 3Ch
    int 21h
    mov bx, ax
    mov ah, 3Eh
    int 21h
forever:
    jmp forever
hello db 'HELLO FROM DOS', 13, 10, '$'
data_name db 'DATA.TXT', 0
out_name db 'OUT.TXT', 0
hung_name db 'HUNG.TXT', 0
var_name db 'PAKTEST='
var_len equ $ - var_name
code db 0
text:
)";

bool have(const char* tool) {
    return std::system(("command -v " + std::string(tool) + " > /dev/null 2>&1").c_str()) == 0;
}

class EmulatorRun : public ::testing::Test {
  protected:
    tooltest::Scratch s;
    std::string emulator = "[emulator]\nprogram = \"dosbox\"\n";

    void SetUp() override {
        for (const char* tool : {"dosbox", "nasm"})
            if (!have(tool)) {
                if (fatpeer::peers_required()) FAIL() << tool << " is not installed";
                GTEST_SKIP() << tool << " is not installed";
            }
        fs::create_directories(s.path("c/TOOLS"));
        tooltest::write_text(s.path("PROG.ASM"), kProgram);
        tooltest::Result built =
            tooltest::run("nasm -f bin -o '" + s.path("c/TOOLS/PROG.COM") + "' '" + s.path("PROG.ASM") + "'");
        ASSERT_EQ(built.status, 0) << built.output;
        tooltest::write_text(s.path("c/DATA.TXT"), "data beside");
    }
    // Joins INSTALL.EXE: the script's statements after the project block, then a page that shows @RA to
    // @RD, then the closing block; and the machine profile, with the emulator unless taken out.
    void join(const std::string& statements, const std::string& finish = "", const std::string& drives = "") {
        std::string script =
            "@DefineProject\r\n@Name = \"Demo\"\r\n@Version = \"1.0\"\r\n@SubDir = \"\\\\DEMO\"\r\n"
            "@OutDrive = C\r\n@EndProject\r\n"
            "@DefineVars\r\n@Integer @RA = 99\r\n@Integer @RB = 99\r\n@Integer @RC = 99\r\n"
            "@Integer @RD = 99\r\n@EndVars\r\n" +
            statements + "\r\n@Display\r\nResults @RA @RB @RC @RD\r\n@Pause\r\n@EndDisplay\r\n" +
            (finish.empty() ? ""
                            : "@Finish\r\n" + finish + "\r\nThe block goes on.\r\n@Pause\r\n@EndFinish\r\n");
        tooltest::Result joined = e2e::join_script(s, script, "INSTALL.EXE");
        ASSERT_EQ(joined.status, 0) << joined.output;
        tooltest::write_text(s.path("pc.toml"),
                             "[dos]\nstart = \"C:\\\\\"\nenvironment = [\"COMSPEC=Z:\\\\COMMAND.COM\", "
                             "\"PATH=C:\\\\TOOLS\"]\n[drives.C]\npath = \"c\"\n" +
                                 drives + emulator);
    }
    std::string screens() { return slurp(s.path("screen.log")); }
    bool shown(const std::string& text) { return screens().find(text) != std::string::npos; }
};

// @Spawn, @System and a batch file meet PROG.COM: each exit code comes back as the child's (and as
// ERRORLEVEL in the batch), the output file lands on the drive, the program sees @SetEnv's change and
// its tail as written, and its output goes where the command line redirected it.
TEST_F(EmulatorRun, ExitCodesComeBackAndTheProgramSeesTheDrives) {
    // On a write-protected drive the program cannot write either.
    fs::create_directory(s.path("d"));
    tooltest::write_text(s.path("c/KEPT.BAT"), "@D:\r\n@PROG.COM 7\r\n@C:\r\n");
    tooltest::write_text(s.path("c/RUN.BAT"),
                         "@ECHO OFF\r\nPROG 255 100%% sure\r\nIF ERRORLEVEL 255 MD TOP\r\n");
    join("@SetEnv(\"PAKTEST\", \"seen here\")\r\n@RA = @Spawn(\"C:\\\\TOOLS\\\\PROG.COM 0\")\r\n"
         "@RB = @System(\"PROG 3 > SHOWN.TXT\")\r\n@RC = @Spawn(\"KEPT.BAT\")\r\n@RD = "
         "@Spawn(\"RUN.BAT\")\r\n",
         "", "[drives.D]\npath = \"d\"\nwrite_protected = true\n");
    EXPECT_EQ(e2e::run_joined(s, "INSTALL.EXE", "x\n"), 0) << slurp(s.path("err.txt"));
    EXPECT_TRUE(shown("Results 0 3 7 255")) << screens();
    EXPECT_TRUE(fs::is_empty(s.path("d")));
    EXPECT_EQ(slurp(s.path("c/OUT.TXT")), "data beside|seen here| 255 100% sure");
    EXPECT_EQ(slurp(s.path("c/SHOWN.TXT")), "HELLO FROM DOS\r\n"); // the line's redirection
    EXPECT_TRUE(fs::is_directory(s.path("c/TOP")));
}

// @Execute of a real DOS program: the program takes the installer's place, its exit code the run's.
TEST_F(EmulatorRun, ExecuteHandsTheRunToTheProgram) {
    join("", "@Execute(\"C:\\\\TOOLS\\\\PROG.COM\", \"42 /Q\")");
    EXPECT_EQ(e2e::run_joined(s, "INSTALL.EXE", "x\n"), 42) << slurp(s.path("err.txt"));
    EXPECT_EQ(slurp(s.path("c/OUT.TXT")), "data beside|| 42 /Q");
}

// The record's text of a message: quotes and backslashes escaped.
std::string json_text(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return out;
}

// No emulator, one that is not there, or one that runs nothing: -1 for @Spawn; the message, "Invalid format"
// and the block going on for @Execute. The interpreter's message for @Spawn is soon under the
// installer's screen again, so standard error at the end and the record's reason keep it.
TEST_F(EmulatorRun, WithoutAnEmulatorTheProgramDoesNotRun) {
    struct Case {
        std::string section, message;
    } cases[] = {
        {"", "name one in the machine profile, for example [emulator] program = \"dosbox\""},
        {"[emulator]\nprogram = \"/nonexistent/dosbox\"\n",
         "The emulator \"/nonexistent/dosbox\" cannot be started: no program there"},
        {"[emulator]\nprogram = \"true\"\n", "The emulator ended without the DOS program's exit code"},
    };
    for (const Case& c : cases) {
        emulator = c.section;
        join("@RA = @Spawn(\"PROG 3\")\r\n", "@Execute(\"C:\\\\TOOLS\\\\PROG.COM\", \"4\")");
        EXPECT_EQ(e2e::run_joined(s, "INSTALL.EXE", "x y z\n", "PAKVERO_LOG='" + s.path("log.jsonl") + "'"),
                  0)
            << slurp(s.path("err.txt"));
        std::vector<std::string> shots = snapshots(screens());
        ASSERT_EQ(shots.size(), 4u) << screens();
        EXPECT_NE(shots[0].find("Results -1 99 99 99"), std::string::npos) << shots[0];
        for (const char* text : {c.message.c_str(), "Invalid format", "Unable to execute @Execute command"})
            EXPECT_NE(shots[1].find(text), std::string::npos) << shots[1];
        EXPECT_NE(shots[2].find("The block goes on."), std::string::npos) << shots[2];
        EXPECT_FALSE(fs::exists(s.path("c/OUT.TXT")));
        const std::string err = slurp(s.path("err.txt")), record = slurp(s.path("log.jsonl"));
        size_t note = err.find("C:\\TOOLS\\PROG.COM did not run: ");
        EXPECT_TRUE(note != std::string::npos && err.find(c.message + "\n", note) != std::string::npos)
            << err;
        size_t line =
            record.find("{\"event\":\"program\",\"command\":\"PROG 3\",\"exit_code\":-1,\"reason\":");
        EXPECT_TRUE(line != std::string::npos &&
                    record.find(json_text(c.message) + "\"}\n", line) != std::string::npos)
            << record;
    }
}

// A drive on a floppy image or on a hard-disk image's partition is mounted as that image: the program
// reads and writes there, and what it wrote is what the installer reads and writes next, on a volume
// fsck.fat still finds sound.
TEST_F(EmulatorRun, DiskImageDrivesAreMountedAsTheirImages) {
    REQUIRE_FAT_PEERS();
    struct Case {
        bool hard_disk;
        char letter;
        std::string kind;
    } cases[] = {{false, 'A', "removable"}, {true, 'D', "fixed"}};
    for (const Case& c : cases) {
        const std::string image = s.path("disk.img");
        uint64_t offset = c.hard_disk ? fatpeer::kPartitionStart * 512 : 0;
        ASSERT_EQ(
            (c.hard_disk ? fatpeer::make_hard_disk(image, 20) : fatpeer::make_floppy(image, 1440)).status, 0);
        tooltest::write_text(s.path("DATA.TXT"), "on the image");
        ASSERT_EQ(
            fatpeer::mtools("mcopy " + fatpeer::sq(s.path("DATA.TXT")) + " ::DATA.TXT", image, offset).status,
            0);
        tooltest::write_text(s.path("c/GO.BAT"), "@ECHO OFF\r\n" + std::string(1, c.letter) +
                                                     ":\r\nPROG 5\r\nCOPY OUT.TXT COPY.TXT\r\nC:\r\n");
        join("@RA = @Spawn(\"GO.BAT\")\r\n", "",
             std::string("[drives.") + c.letter + "]\nimage = \"disk.img\"\nkind = \"" + c.kind + "\"\n");
        EXPECT_EQ(e2e::run_joined(s, "INSTALL.EXE", "x\n"), 0) << slurp(s.path("err.txt"));
        EXPECT_TRUE(shown("Results 5 99 99 99")) << screens();
        EXPECT_EQ(fatpeer::mread(image, "OUT.TXT", offset), "on the image|| 5") << c.letter;
        EXPECT_EQ(fatpeer::mread(image, "COPY.TXT", offset), "on the image|| 5") << c.letter;
        tooltest::Result checked = fatpeer::fsck(image, offset);
        EXPECT_EQ(checked.status, 0) << checked.output;
    }
}

// The break-out key during a DOS program that never ends: the emulator and all it started end, the
// program counts as not run, and the installation goes on.
TEST_F(EmulatorRun, TheBreakKeyEndsAHungProgram) {
    join("@RA = @Spawn(\"PROG H\")\r\n");
    tooltest::write_text(s.path("keys.txt"), "x\n");
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(s.dir.c_str()) != 0) _exit(120);
        unsetenv("PAKVERO_DRIVES");
        setenv("PAKVERO_MACHINE", "pc.toml", 1);
        setenv("PAKVERO_KEYS", "@keys.txt", 1);
        setenv("PAKVERO_SCREEN", "screen.log", 1);
        if (!freopen("/dev/null", "r", stdin) || !freopen("out.txt", "w", stdout) ||
            !freopen("err.txt", "w", stderr))
            _exit(121);
        execl("./INSTALL.EXE", "INSTALL.EXE", static_cast<char*>(nullptr));
        _exit(122);
    }
    for (int waited = 0; waited < 200 && !fs::exists(s.path("c/HUNG.TXT")); ++waited) usleep(50 * 1000);
    ASSERT_TRUE(fs::exists(s.path("c/HUNG.TXT"))) << slurp(s.path("err.txt"));
    usleep(200 * 1000);
    kill(pid, SIGQUIT);
    int status = 0;
    for (int waited = 0; waited < 200 && waitpid(pid, &status, WNOHANG) == 0; ++waited) usleep(50 * 1000);
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the installer did not end after the break key";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(s.path("err.txt"));
    EXPECT_TRUE(shown("Results -1 99 99 99")) << screens();
}

// A program that never ends (as one waiting for a key that a key script cannot press) is ended at the
// [emulator] time limit, with the emulator and all it started: -1 for @Spawn, the reason on the
// closing page for @Execute, and the run goes on.
TEST_F(EmulatorRun, TheTimeLimitEndsAHungProgram) {
    emulator += "time_limit = 2\n";
    const std::string tmp = s.path("tmp");
    fs::create_directory(tmp);
    join("@RA = @Spawn(\"PROG H\")\r\n", "@Execute(\"C:\\\\TOOLS\\\\PROG.COM\", \"H\")");
    EXPECT_EQ(e2e::run_joined(s, "INSTALL.EXE", "x y z\n", "TMPDIR='" + tmp + "' PAKVERO_LOG=log.jsonl"), 0)
        << slurp(s.path("err.txt"));
    std::vector<std::string> shots = snapshots(screens());
    ASSERT_EQ(shots.size(), 4u) << screens();
    EXPECT_NE(shots[0].find("Results -1 99 99 99"), std::string::npos) << shots[0];
    for (const char* text : {"The DOS program was ended at the emulator's time limit of 2 seconds",
                             "Unable to execute @Execute command"})
        EXPECT_NE(shots[1].find(text), std::string::npos) << shots[1];
    EXPECT_NE(shots[2].find("The block goes on."), std::string::npos) << shots[2];
    EXPECT_TRUE(fs::exists(s.path("c/HUNG.TXT")));
    EXPECT_NE(slurp(s.path("log.jsonl"))
                  .find("\"reason\":\"The DOS program was ended at the emulator's time limit"),
              std::string::npos)
        << slurp(s.path("log.jsonl"));
    EXPECT_TRUE(fs::is_empty(tmp));
    // No emulator is left running on the run's scratch folders.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error))
        EXPECT_EQ(slurp((entry.path() / "cmdline").string()).find(tmp), std::string::npos) << entry.path();
}

} // namespace
