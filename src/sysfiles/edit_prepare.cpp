// Choosing how a start-up file is edited: the question, the boot-floppy check, the target files and
// the fall-backs from changing the file itself to a prototype file to the screen only.
#include "files/file_ops.h"
#include "runtime/critical_error.h"
#include "runtime/exit_hooks.h"
#include "script/keywords.h"
#include "script/output_target.h"
#include "script/variables.h"
#include "sysfiles/edit_state.h"
#include "ui/prompts.h"
#include "ui/screen.h"
#include "ui/window.h"

#include <cstdio>
#include <cstring>

namespace {

int boot_floppy_answer = -1; // once per run: 1 yes, 0 no

// The scratch files of the edit under way, deleted if the run ends before they are put in place.
struct Scratch {
    DosHandle handle = kNoHandle;
    char path[kEditPathSize] = "";
};
// Indexed by ScratchKind: the new text and the backup copy can both be pending at once.
Scratch pending_scratch[2];

// Exit hook. Each file is closed before it is deleted, and the slot is reset so that another run
// of the hook finds nothing. A slot with a path but no handle is a file that is closed but not yet
// renamed.
void drop_pending_scratch() {
    for (Scratch& s : pending_scratch) {
        if (s.handle != kNoHandle) dos_close(s.handle);
        if (s.path[0]) delete_file(s.path);
        s = Scratch{};
    }
}

char outdrive_letter(const Project& project) {
    return project.outdrive_var && project.outdrive_var->char_value ? char(project.outdrive_var->char_value)
                                                                    : 'C';
}

const char* subdir_text(const Project& project) {
    return project.subdir_var && project.subdir_var->text ? project.subdir_var->text : "\\";
}

void put_error_sentence(int box) {
    if (const char* text = last_error_text(nullptr)) wputs(box, "%s", text);
}

// Creates the scratch file in the directory of target; false when DOS refuses.
bool create_scratch(EditState& s, const char* target) {
    // target must contain a backslash. "C:\CONFIG.SYS" keeps "C:\" and gets the scratch name after
    // it. Being in the target's directory, the finished file can take its place by a change of
    // name instead of a copy.
    std::snprintf(s.scratch, sizeof s.scratch, "%s", target);
    char* slash = std::strrchr(s.scratch, '\\');
    std::snprintf(slash + 1, sizeof s.scratch - size_t(slash + 1 - s.scratch), "%s", s.names.scratch);
    // A scratch file left by a run that was cut off holds nothing anybody needs.
    if (file_exists(s.scratch)) delete_file(s.scratch);
    DosError error = dos_create_new(s.scratch, 0, s.out);
    if (error != DosError::None) {
        // Stored again so that the error sentence the callers show refers to this failure.
        dos_set_last_error(uint16_t(error));
        s.out = kNoHandle;
        return false;
    }
    // Registered only after the creation succeeded, so the exit hook never deletes a file this
    // edit did not make.
    scratch_pending(kNewText, s.scratch, s.out);
    return true;
}

void open_input(EditState& s) {
    if (file_exists(s.file)) s.in = s_open_file(s.file, kModeRead, kPermRead, "modify:open");
}

// "File X will be created on drive C:" with the name from its first backslash on.
void announce_new_file(const char* path) {
    // The first three characters are the drive, colon and backslash: "C:\CONFIG.SYS" is shown as
    // "CONFIG.SYS" on drive C.
    wputs(notice_box, "File %s will be created on drive %c:", path + 3, path[0]);
    show_and_wait(notice_box);
}

void fall_back_notice(const char* line) {
    wputs(notice_box, "%s", line);
    wputs(notice_box, "PAKVERO will attempt to create a disk prototype file");
    show_and_wait(notice_box);
}

// Decides whether the real system files can be edited, trying the silent tests before the
// question: an earlier answer, then COMSPEC's file being found, then a boot drive that is fixed
// and is also the output drive.
bool ask_boot_floppy(Project& project, char boot) {
    if (boot_floppy_answer >= 0) return boot_floppy_answer == 1;
    char comspec[kEditPathSize] = "";
    if (const char* text = env_lookup("COMSPEC")) std::snprintf(comspec, sizeof comspec, "%s", text);
    for (char* p = comspec; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = char(*p - 32);
    bool yes = comspec[0] && file_exists(comspec);
    char out = outdrive_letter(project);
    if (!yes) {
        // Drive numbers here count from 0 for A, hence the subtraction.
        settle_disk_type(project, boot - 'A');
        yes = boot == out && drive_is_fixed(boot - 'A');
    }
    if (!yes) {
        int b = question_box;
        wputs(b, "This system boots from drive %c:, which is a removable (floppy)", boot);
        wputs(b, "drive.  However, that drive does not currently contain the boot");
        wputs(b, "floppy.  In order for PAKVERO to modify the system files correctly,");
        wputs(b, "you must now insert the boot floppy which contains the file:");
        wputs(b, "    %s", comspec);
        wputs(b, "into drive %c:.", boot);
        wputs(b, nullptr);
        wputs(b, "Otherwise, you may instead have PAKVERO create sample system");
        wputs(b, "files in the directory");
        wputs(b, "    %c:%s", out, subdir_text(project));
        wputs(b, "rather than modifying the system files directly.");
        wputs(b, nullptr);
        wputs(b, "Press  Y  after inserting the boot diskette into drive %c:", boot);
        wputs(b, "Press  N  to create sample system files on drive %c: instead", out);
        yes = ask_yes_no(b, "yes_no.boot_floppy") == 1;
    }
    // Kept for the run, so the second start-up file is edited without asking again, until
    // forget_boot_floppy resets it.
    boot_floppy_answer = yes ? 1 : 0;
    return yes;
}

// The file itself: read from where it is, the new text beside it.
bool prepare_overwrite(EditState& s) {
    bool exists = file_exists(s.file);
    if (!create_scratch(s, s.file)) {
        put_error_sentence(notice_box);
        char line[kEditPathSize + 16];
        std::snprintf(line, sizeof line, "Unable to open %s", s.file);
        fall_back_notice(line);
        return false;
    }
    // Tells commit_edit to replace the file itself and not the prototype. It is set only once the
    // scratch file exists.
    s.replace_file = true;
    if (exists)
        open_input(s);
    else
        announce_new_file(s.file);
    return true;
}

// Returns false when no scratch file could be made, and prepare_edit then falls back to the
// screen.
bool prepare_disk_proto(Project& project, EditState& s) {
    if (!s.sample_files && file_exists(s.proto)) {
        if (!create_scratch(s, s.proto)) {
            put_error_sentence(notice_box);
            wputs(notice_box, "Unable to open %s", s.proto);
            show_and_wait(notice_box);
            return false;
        }
        open_input(s);
        return true;
    }
    // Sample files never go to the root. Otherwise the root is tried first, and the script's
    // subdirectory on the same drive is the second choice.
    bool created = !s.sample_files && create_scratch(s, s.proto);
    if (!created) {
        std::snprintf(s.proto, sizeof s.proto, "%c:%s%s", s.drive, subdir_text(project), s.names.proto);
        // closing_report needs this to name the directory in which the prototype lies.
        s.proto_in_subdir = true;
        created = create_scratch(s, s.proto);
    }
    if (!created) return false;
    announce_new_file(s.proto);
    return true;
}

// The last resort, which needs no output file: no handle is open for the new text, so commit_edit
// has nothing to put in place. The changed verb turns the reports into instructions, "should be
// added" for "has been added".
void prepare_screen(EditState& s) {
    s.mode = kTokScreenProto;
    s.verb = "should be";
    s.replace_file = false;
    open_input(s);
    clear_window();
    char heading[kEditPathSize + 64];
    std::snprintf(heading, sizeof heading, "\n The following changes need to be incorporated into: %s\n\n",
                  s.file);
    window_text(heading);
    draw_box(1, 1, 3, 78, 0, 31);
}

} // namespace

char boot_drive_letter(Project& project) {
    // The boot drive as the script sees it (on DOS before 4.0 COMSPEC's drive); a variable table
    // without the built-ins asks the machine.
    const Variable* boot = lookup_var(project, kNoHandle, "@BOOTDRIVE", 1);
    if (boot && boot->char_value >= 'A' && boot->char_value <= 'Z') return char(boot->char_value);
    // Counted from 1: 3 gives 'C'. A number outside 1 to 26 falls back to 'C' as well.
    uint8_t drive = dos_boot_drive();
    return drive >= 1 && drive <= 26 ? char('A' + drive - 1) : 'C';
}

void forget_boot_floppy() {
    boot_floppy_answer = -1;
}

// Call it as soon as the file is created. The owner then calls scratch_closed after closing the
// handle and scratch_settled once the file is renamed or deleted; until then the exit hook cleans
// up.
void scratch_pending(ScratchKind kind, const char* path, DosHandle handle) {
    Scratch& s = pending_scratch[kind];
    s.handle = handle;
    std::snprintf(s.path, sizeof s.path, "%s", path);
    add_exit_hook(drop_pending_scratch);
}

void scratch_closed(ScratchKind kind) {
    // The path stays, so the file is still deleted at exit. The handle must go, because DOS may
    // give the same number to another file, which the hook would then close.
    pending_scratch[kind].handle = kNoHandle;
}

// Settles mode, drive and paths, then opens the files. The drive must be final before the three
// paths are built from it.
void prepare_edit(Project& project, SysFileChanges& changes, char boot_drive, const StartupNames& names,
                  EditState& s) {
    s = EditState{};
    s.names = names;
    s.drive = boot_drive;
    s.mode = changes.mode;
    settle_disk_type(project, s.drive - 'A');
    clear_window();
    if (s.mode == kTokAskOverwrite) {
        wputs(question_box, "May I create/modify your %s file if needed (Y/N)?", names.file);
        // The first letter tells AUTOEXEC.BAT from CONFIG.SYS, so each has its own question name.
        const char* question = names.file[0] == 'A' ? "yes_no.modify_autoexec" : "yes_no.modify_config";
        s.mode = ask_yes_no(question_box, question) ? kTokOverwrite : kTokScreenProto;
    }
    if (!ask_boot_floppy(project, boot_drive)) {
        // Without the boot disk nothing real is changed: the edit moves to the output drive, and
        // an overwrite becomes a prototype file. Screen mode stays as it is.
        s.sample_files = true;
        if (s.mode != kTokScreenProto) s.mode = kTokDiskProto;
        s.drive = outdrive_letter(project);
    }
    std::snprintf(s.file, sizeof s.file, "%c:\\%s", s.drive, names.file);
    std::snprintf(s.backup, sizeof s.backup, "%c:\\%s", s.drive, names.backup);
    std::snprintf(s.proto, sizeof s.proto, "%c:\\%s", s.drive, names.proto);
    s.verb = "has been";
    // The three tests form a chain, each seeing the mode the one before left. An overwrite that
    // fails becomes a disk prototype and is tried on the next line; if that fails too, the last
    // line shows the changes on the screen.
    if (s.mode == kTokOverwrite && !prepare_overwrite(s)) s.mode = kTokDiskProto;
    if (s.mode == kTokDiskProto && !prepare_disk_proto(project, s)) s.mode = kTokScreenProto;
    if (s.mode != kTokOverwrite && s.mode != kTokDiskProto) prepare_screen(s);
}

void scratch_settled(ScratchKind kind) {
    // Clears the path as well, so the exit hook leaves alone whatever bears that name later.
    pending_scratch[kind] = Scratch{};
}
