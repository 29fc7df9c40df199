// What the two start-up file editors share: the names of a start-up file and its companions, the state
// of one edit, the file preparation, the output lines, the report lines and the closing report.
#pragma once

#include "platform/dos/dos.h"
#include "records/project.h"
#include "records/sysfile_changes.h"

#include <cstdint>

// A start-up file, its backup, its prototype, the scratch name the new text is written under until it
// is complete, and the scratch name of the copy that becomes the backup.
struct StartupNames {
    const char* file;
    const char* backup;
    const char* proto;
    const char* scratch;
    const char* backup_scratch;
    const char* caption; // of the closing of the files
};
constexpr StartupNames kAutoexecNames{"AUTOEXEC.BAT", "AUTOEXEC.BAK", "AUTOEXEC.NEW",
                                      "AUTOEXEC.$$$", "AUTOEXEC.$BK", "AUTOEXEC"};
constexpr StartupNames kConfigNames{"CONFIG.SYS", "CONFIG.BAK", "CONFIG.NEW",
                                    "CONFIG.$$$", "CONFIG.$BK", "CONFIG"};

constexpr int kEditPathSize = 80;

struct EditState {
    StartupNames names;
    DosHandle in = kNoHandle;
    DosHandle out = kNoHandle; // the scratch file
    char drive = 0;            // the target drive letter
    uint16_t mode = 0;
    const char* verb = "has been";
    bool changed = false;
    int path_state = 0; // 0 nothing done, 1 a directory added, 2 one refused for the length limit
    bool sample_files = false;
    char file[kEditPathSize] = "";    // X:\AUTOEXEC.BAT
    char backup[kEditPathSize] = "";  // X:\AUTOEXEC.BAK
    char proto[kEditPathSize] = "";   // X:\AUTOEXEC.NEW, or in the project directory
    char scratch[kEditPathSize] = ""; // beside what it will become
    bool proto_in_subdir = false;
    bool replace_file = false; // the scratch file becomes the start-up file itself
    bool reported = false;     // a failure has been told already; no closing report
};

// The boot drive's letter.
char boot_drive_letter(Project& project);
// Forgets the boot-floppy answer (a new run).
void forget_boot_floppy();

// Chooses the target, the mode and the files of an edit; returns with the input open when there is one
// and the scratch file created when output is wanted.
void prepare_edit(Project& project, SysFileChanges& changes, char boot_drive, const StartupNames& names,
                  EditState& state);

// The scratch files of an edit: the new text, and the copy of an old file that becomes the backup. Each
// is deleted if the run ends while it is pending (from its creation until it is closed and renamed or
// deleted).
enum ScratchKind { kNewText, kBackupCopy };
void scratch_pending(ScratchKind kind, const char* path, DosHandle handle);
void scratch_closed(ScratchKind kind = kNewText);
void scratch_settled(ScratchKind kind = kNewText);

// Writes one output line with its CR LF. flags: kLineEnd | kLineWanted, as every caller passes.
constexpr int kLineEnd = 1, kLineWanted = 2;
void finish_line(char drive, DosHandle out, const char* text, uint16_t mode, int flags);

// A report line in the current window, when the mode shows them: always on the screen only, and with
// the verbose flag when the file is changed directly.
void report_change(const EditState& state, const SysFileChanges& changes, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void window_text(const char* text);

// Puts the new text in place, in an order where the file's name holds the complete old text or the
// complete new one at every moment and the backup, once it changes, the old file. Closes both files.
void commit_edit(Project& project, EditState& state);

void closing_report(Project& project, const EditState& state);
