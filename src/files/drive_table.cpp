/*
 * Keeps what is known of the 26 drive letters: presence, kind, flags and space. scan_drives fills
 * the table by selecting each drive in turn and asking DOS and the CD-ROM extensions about it.
 * Space readings go through read_space, which shows a note, checks the answer and may ask the user
 * to assume enough room; that choice is written back into the same table. All functions share one
 * static DriveState, so kinds and presence are only as fresh as the last scan.
 */
#include "files/drive_table.h"

#include "files/cdrom_query.h"
#include "platform/dos/dos.h"
#include "runtime/critical_error.h"
#include "runtime/fatal.h"
#include "ui/prompts.h"
#include "ui/reports.h"
#include "ui/save_stack.h"
#include "ui/window.h"

#include <cstdint>

namespace {

constexpr int kDrives = 26;
constexpr int32_t kAssumedSpace = 0x7FFFFFFF;

// The last free-space answer that was taken.
struct SpaceAnswer {
    uint32_t sectors_per_cluster, available_clusters, bytes_per_sector, total_clusters;
};

struct DriveState {
    DriveInfo drives[kDrives] = {};
    SpaceAnswer last_answer = {};
    bool assumed[kDrives] = {};
    bool quiet = false;
};

DriveState& drive_state() {
    static DriveState state;
    return state;
}

// The minor number counts only when the majors are equal: 4.00 passes a test for 3.10.
bool at_least(DosVersion version, uint8_t major, uint8_t minor) {
    return version.major > major || (version.major == major && version.minor >= minor);
}

// Refreshes one entry and leaves its drive selected; scan_drives puts the original one back.
void scan_one(int index, DosVersion version) {
    DriveInfo& drive = drive_state().drives[index];
    drive.required = 0;
    drive.overwritten = 0;
    drive.output_disks = nullptr;
    drive.current_output_disk = nullptr;
    drive.total = -1;
    drive.free = -1;

    // Presence is found by selecting the drive and reading back the current one: a letter that did
    // not become current is taken as absent.
    dos_select_drive(static_cast<uint8_t>(index));
    if (dos_get_drive() != index) {
        drive.drive_flags &= static_cast<uint8_t>(~(kDrivePresent | kDriveRemote | kDriveCdrom));
        drive.kind = kDriveUnknown;
        return;
    }
    drive.drive_flags |= kDrivePresent;
    // These calls count from 1 for A, while dos_select_drive counts from 0.
    uint8_t number = static_cast<uint8_t>(index + 1);
    uint16_t attr = 0;
    if (at_least(version, 3, 10) && dos_ioctl_remote(number, attr) == DosError::None && (attr & 0x1000)) {
        drive.drive_flags |= kDriveRemote;
        drive.kind = kDriveUnknown;
    } else {
        drive.drive_flags &= static_cast<uint8_t>(~kDriveRemote);
        bool fixed = false;
        if (at_least(version, 3, 0) && dos_ioctl_removable(number, fixed) == DosError::None)
            drive.kind = fixed ? kDriveFixed : kDriveRemovable;
        else
            drive.kind = kDriveUnknown;
    }
    // Only fixed drives are measured during a scan; the others keep -1 for total and free.
    if (drive.kind == kDriveFixed) {
        drive.total = read_total_space('A' + index);
        drive.free = read_free_space('A' + index);
    }
    // This comes last because it overrides the results above: a CD-ROM drive ends up removable and
    // not remote, whatever the IOCTL calls reported.
    if (cdrom_query(kCdIsCdRom, 'A' + index)) {
        drive.kind = kDriveRemovable;
        drive.drive_flags |= kDriveCdrom;
        drive.drive_flags &= static_cast<uint8_t>(~kDriveRemote);
    }
}

// The note stays on screen while DOS is asked, and goes before anything else is shown.
void show_note() {
    if (Window* w = window_record(question_box)) w->flags |= kBoxShown;
    put_window(question_box);
}

// Takes down what show_note put up, so every show_note needs one close_note before another box is
// used.
void close_note() {
    if (Window* w = window_record(question_box)) w->flags &= static_cast<uint8_t>(~kBoxShown);
    clear_box(question_box);
    scr_pop();
}

// Returns bytes, capped at 7FFFFFFFh, or -1 when the drive cannot be read. Values below 65 are
// indexes and the rest letters: 2, 'c' and 'C' all mean drive C.
int32_t read_space(int drive, bool total) {
    DriveState& state = drive_state();
    int letter = drive < 65 ? drive + 65 : drive;
    if (letter >= 'a' && letter <= 'z') letter -= 32;
    bool valid = letter >= 'A' && letter <= 'Z';
    char shown = valid ? static_cast<char>(letter) : '?';

    wputs(question_box,
          total ? "Reading total space from drive %c:" : "Reading free space from drive %c:", shown);
    wputs(question_box, nullptr);
    show_note();
    // Preset to the failure mark, so an invalid letter takes the same error path as an unreadable
    // drive without DOS being asked.
    DosFreeSpace answer = {0xFFFF, 0, 0, 0};
    if (valid) answer = dos_get_free_space(static_cast<uint8_t>(letter - 'A' + 1));
    close_note();

    if (answer.sectors_per_cluster == 0xFFFF) {
        if (!state.quiet) {
            wputs(error_box, "Unable to access disk drive %c:", shown);
            wait_for_esc(error_box);
        }
        return -1;
    }
    bool plausible = answer.sectors_per_cluster >= 1 && answer.sectors_per_cluster <= 512 &&
                     answer.available_clusters <= answer.total_clusters && answer.bytes_per_sector <= 10240;
    if (plausible) {
        state.last_answer = {answer.sectors_per_cluster, answer.available_clusters, answer.bytes_per_sector,
                             answer.total_clusters};
        uint64_t clusters = total ? answer.total_clusters : answer.available_clusters;
        // Multiplied in 64 bits because the product can pass 32-bit signed range: 65535 clusters
        // of 128 sectors of 512 bytes make 4294901760, which is returned as 2147483647.
        uint64_t bytes = uint64_t{answer.bytes_per_sector} * clusters * answer.sectors_per_cluster;
        return bytes > uint64_t{kAssumedSpace} ? kAssumedSpace : static_cast<int32_t>(bytes);
    }
    // In quiet mode an implausible answer counts as unreadable, and no question is put.
    if (state.quiet) return -1;

    wputs(question_box, "INTERNAL MS-DOS ERROR DETECTED");
    wputs(question_box, "AX: %4.4X, BX: %4.4X, CX: %4.4X, DX: %4.4X\n", unsigned{answer.sectors_per_cluster},
          unsigned{answer.available_clusters}, unsigned{answer.bytes_per_sector},
          unsigned{answer.total_clusters});
    wputs(question_box, "AX: Sectors per cylinder");
    wputs(question_box, "BX: Available clusters on media");
    wputs(question_box, "CX: Bytes per sector");
    wputs(question_box, "DX: Total clusters on media\n");
    wputs(question_box, "Unable to determine the size of drive %c:\n", shown);
    wputs(question_box, "Would you like PAKVERO to assume that there is");
    wputs(question_box, "adequate free disk space on drive %c: and", shown);
    wputs(question_box, "attempt to install files even though the disk");
    wputs(question_box, "size could not be determined (Y/N)?");
    if (!ask_yes_no_after_failure(question_box, "yes_no.assume_space")) terminate_run(1);

    state.last_answer = {1, uint32_t{kAssumedSpace}, 512, uint32_t{kAssumedSpace}};
    // The letter is valid here, since an invalid one has already returned -1. Total and free are
    // both set, whichever was asked for.
    DriveInfo& info = state.drives[letter - 'A'];
    info.total = kAssumedSpace;
    info.free = kAssumedSpace;
    state.assumed[letter - 'A'] = true;
    return kAssumedSpace;
}

} // namespace

DriveInfo& drive_table(int index) {
    if (index < 0 || index >= kDrives) fatal_stop("Reference to drive_table() out of range");
    return drive_state().drives[index];
}

bool drive_is_present(char letter) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
    if (letter < 'A' || letter > 'Z') return false;
    return drive_state().drives[letter - 'A'].drive_flags & kDrivePresent;
}

// Selecting drives changes the current one, so it is remembered first and restored at the end. The
// assumed mark is cleared before scan_one, because a reading made there may set it again.
void scan_drives() {
    uint8_t current = dos_get_drive();
    DosVersion version = dos_version();
    for (int i = 0; i < kDrives; ++i) {
        drive_state().assumed[i] = false;
        scan_one(i, version);
    }
    dos_select_drive(current);
}

int32_t read_total_space(int drive) {
    return read_space(drive, true);
}

int32_t read_free_space(int drive) {
    return read_space(drive, false);
}

// Silences the error box and the question about assuming space; the note shown while reading still
// appears.
void set_space_quiet(bool quiet) {
    drive_state().quiet = quiet;
}

// Returns -1 for a drive not marked removable, 1 when it gives no answer, and 0 when it does.
// CD-ROM drives are tested too, as the scan marks them removable.
int ckdrive_open(int drive) {
    int index;
    if (drive >= 'a' && drive <= 'z')
        index = drive - 'a';
    else if (drive >= 'A' && drive <= 'Z')
        index = drive - 'A';
    else if (drive >= 0 && drive < kDrives)
        index = drive;
    else
        syntax_unexpected("Invalid drive in ckdrive_open()");
    if (drive_state().drives[index].kind != kDriveRemovable) return -1;
    // Reading the boot sector asks the drive for its disk; the free-space call does the same here.
    DosFreeSpace answer = dos_get_free_space(static_cast<uint8_t>(index + 1));
    // The direct sector read never reaches the critical-error handler: nothing stays recorded.
    last_error_text(nullptr);
    return answer.sectors_per_cluster == 0xFFFF ? 1 : 0;
}

// An index outside 0-25 answers false here, whereas drive_table stops the run.
bool space_assumed(int index) {
    return index >= 0 && index < kDrives && drive_state().assumed[index];
}
