// What the emulator is given for one run: its configuration file, whose start-up section mounts the
// drives (folders and disk images) and calls the run's batch file on a scratch drive; the batch file sets the
// environment, goes to the program's drive and directory, runs it and writes its exit code beside itself.
// Internal to the platform.
#pragma once

#include "platform/machine/machine.h"
#include "platform/shell/emulator.h"

#include <string>
#include <vector>

struct EmulatorMount {
    char letter = 'C';
    std::string host_dir;
    DriveKind kind = DriveKind::Fixed;
    // A drive on a disk image instead: the image file, and for a hard-disk image the cylinders of the
    // geometry it is given (the emulator cannot work that out; 0 for a floppy image).
    std::string image;
    uint32_t cylinders = 0;
};

// The cylinders of 63 sectors and 16 heads that hold an image of so many bytes.
uint32_t emulator_cylinders(uint64_t image_bytes);

struct EmulatorFiles {
    std::string conf;  // the configuration file
    std::string batch; // kEmulatorBatch on the scratch drive, CR LF lines
};

constexpr const char* kEmulatorBatch = "RUN.BAT";
constexpr const char* kEmulatorCode = "CODE.TXT";
constexpr const char* kEmulatorInput = "INPUT.TXT";   // the program's redirected standard input
constexpr const char* kEmulatorOutput = "OUTPUT.TXT"; // and its standard output

// The files for the request, or false with the message that says what the emulator cannot be given.
bool emulator_files(const EmulatorRequest& request, const std::vector<EmulatorMount>& mounts, char scratch,
                    const std::string& scratch_dir, EmulatorFiles& files, std::string& message);

// The exit code the batch file wrote, or -1 when the text holds none.
int emulator_exit_code(const std::string& text);
