// The emulator's files for one run: what its command interpreter would read otherwise is refused.
#include "platform/shell/emulator_conf.h"

#include <gtest/gtest.h>

namespace {

EmulatorRequest request(std::vector<std::string> environment, std::string tail) {
    EmulatorRequest r;
    r.program = "C:\\SETUP\\SOUND.EXE";
    r.tail = std::move(tail);
    r.environment = std::move(environment);
    r.drive = 'C';
    r.directory = "\\SETUP";
    return r;
}

// A line break would start a command of its own there, a redirection would write where the program
// never asked to, and a % in a variable is lost by the emulator's SET.
TEST(EmulatorFiles, WhatTheEmulatorWouldReadOtherwiseIsRefused) {
    struct Case {
        std::vector<std::string> environment;
        std::string tail, host_dir, message;
    } cases[] = {
        {{"PATH=C:\\", "MODE=A%B"}, "", "/dos/c", "environment variable MODE: it holds %"},
        {{"NEXT=x\r\nMOUNT E /"}, "", "/dos/c", "environment variable NEXT: it holds"},
        {{}, " /Q > NUL", "/dos/c", "command tail \" /Q > NUL\": it holds <, >, |"},
        {{}, " a\nMOUNT E /", "/dos/c", "command tail"},
        {{}, "", "/dos/\"c", "Drive C: cannot be mounted in the emulator"},
        {{}, "", "/dos/c\nMOUNT E /", "Drive C: cannot be mounted in the emulator"},
    };
    for (const Case& c : cases) {
        EmulatorFiles files;
        std::string message;
        EXPECT_FALSE(emulator_files(request(c.environment, c.tail),
                                    {{'C', c.host_dir, DriveKind::Fixed, "", 0}}, 'Y', "/tmp/scratch", files,
                                    message))
            << c.tail;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

TEST(EmulatorFiles, MountsRunsAndBringsTheCodeOut) {
    EmulatorFiles files;
    std::string message;
    ASSERT_TRUE(emulator_files(request({"COMSPEC=C:\\COMMAND.COM", "TEMP=C:\\TMP"}, "/Q 100%"),
                               {{'A', "", DriveKind::Removable, "/img/setup.img", 0},
                                {'B', "/dos/b", DriveKind::Removable, "", 0},
                                {'C', "/dos/my c", DriveKind::Fixed, "", 0},
                                {'D', "/media/cd", DriveKind::CdRom, "", 0},
                                {'E', "", DriveKind::Fixed, "/img/hd.img", emulator_cylinders(20 << 20)}},
                               'Y', "/tmp/scratch", files, message))
        << message;
    // A hard-disk image's geometry covers it whole: 20 MB is 40.6 cylinders of 63 sectors and 16 heads.
    EXPECT_EQ(files.conf,
              "[autoexec]\n@ECHO OFF\nIMGMOUNT A \"/img/setup.img\" -t floppy\n"
              "MOUNT B \"/dos/b\" -t floppy\nMOUNT C \"/dos/my c\"\nMOUNT D \"/media/cd\" -t cdrom\n"
              "IMGMOUNT E \"/img/hd.img\" -size 512,63,16,41 -t hdd -fs fat\n"
              "MOUNT Y \"/tmp/scratch\"\nCALL Y:\\RUN.BAT\nEXIT\n");
    // The emulator's own COMSPEC stays; the variables it sets itself go when the DOS one lacks them.
    EXPECT_EQ(
        files.batch.rfind("@ECHO OFF\r\nSET BLASTER=\r\nSET TEMP=C:\\TMP\r\nSET PATH=\r\nC:\r\n"
                          "CD \\SETUP\r\nC:\\SETUP\\SOUND.EXE /Q 100%%\r\nIF ERRORLEVEL 255 GOTO C255\r\n",
                          0),
        0u)
        << files.batch;
    EXPECT_NE(files.batch.find(":C7\r\nECHO 7>Y:\\CODE.TXT\r\nGOTO END\r\n"), std::string::npos);
    // Redirected, the program reads and writes files on the scratch drive.
    EmulatorRequest redirected = request({}, "");
    redirected.input_given = redirected.output_wanted = true;
    ASSERT_TRUE(emulator_files(redirected, {}, 'Y', "/tmp/scratch", files, message)) << message;
    EXPECT_NE(files.batch.find("\r\nC:\\SETUP\\SOUND.EXE <Y:\\INPUT.TXT >Y:\\OUTPUT.TXT\r\n"),
              std::string::npos)
        << files.batch;
}

TEST(EmulatorFiles, TheExitCodeIsReadBack) {
    EXPECT_EQ(emulator_exit_code("7\r\n"), 7);
    EXPECT_EQ(emulator_exit_code("255 \r\n"), 255);
    EXPECT_EQ(emulator_exit_code(""), -1);
    EXPECT_EQ(emulator_exit_code("ECHO is off\r\n"), -1);
    EXPECT_EQ(emulator_exit_code("256\r\n"), -1);
}

} // namespace
