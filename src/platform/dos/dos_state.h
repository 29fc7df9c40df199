// The DOS side's one state record: what DOS keeps for the running program (current drive and
// directories, open files, searches, environment, handlers). Internal to the platform.
#pragma once

#include "platform/dos/dos.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Drive;
struct OpenFile;
struct Search;

struct DosState {
    std::array<std::unique_ptr<Drive>, 26> drives;  // null = absent
    uint8_t current_drive = 2;                      // 0 = A:
    std::array<std::string, 26> cwd;                // "\" or "\DIR\SUB", upper case
    std::vector<std::unique_ptr<OpenFile>> handles; // index = handle; null = free
    std::vector<std::unique_ptr<Search>> searches;  // index kept in the find record
    uint32_t search_serial = 0;
    bool verify = false;
    // "NAME=value" entries. Each lives in its own block and a replaced or removed one is kept, so a
    // value the program read stays valid, as the run-time library's strings do.
    std::vector<std::unique_ptr<std::string>> environment;
    std::vector<std::unique_ptr<std::string>> retired_environment;
    std::string program_path; // DOS path of the running executable, "" when not reachable
    CriticalHandler critical = nullptr;
    BreakHandler on_break = nullptr;
    std::atomic<bool> break_pending = false; // may be raised from outside the run (a watchdog)
    uint16_t last_error = 0;
    uint16_t return_code = 0; // of the last child (4Dh): AH how it ended, AL its exit code
    bool booted = false;
};

// The state, booted from the machine profile on first use.
DosState& dos_state();

// The clock as dos_get_date_time reads it, for the platform's own stamps (no break is delivered).
DosDateTime dos_clock_now();

// Every DOS call starts here: a pending break is delivered to the program's handler first.
void dos_enter();

// Records a failed call's error (as the run-time library keeps it) and returns it.
DosError dos_fail(DosError error);
// A call's answer: an error is recorded as dos_fail does, success leaves the last error alone.
DosError dos_answer(DosError error);

// The DOS status bits of a critical error (high byte of the status word), for disk errors.
constexpr uint8_t kCritWrite = 0x01;
constexpr uint8_t kCritAreaDirectory = 0x04, kCritAreaData = 0x06;
constexpr uint8_t kCritAllowed = 0x38; // fail, retry and ignore may be answered

constexpr uint16_t kCritWriteProtect = 0, kCritNotReady = 2, kCritWriteFault = 10;

// Raises a critical error on a drive (0 = A:) once. True when the handler asked to retry; otherwise the
// call must fail with FailedCritical (already recorded as the last error).
bool dos_critical(uint8_t drive, uint16_t code, uint8_t status_bits);
