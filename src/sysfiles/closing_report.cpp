// The last word of a start-up file edit: what was done, or what the user should do.
#include "script/keywords.h"
#include "script/variables.h"
#include "sysfiles/edit_state.h"
#include "ui/prompts.h"
#include "ui/window.h"

// Picks the closing message from the state the edit left behind, so it must run after commit_edit,
// which may have turned an overwrite into a prototype or set reported after showing a failure of
// its own. An unchanged file is tested before the mode, and path_state 2 there means that the only
// thing left to do is shorten the PATH.
void closing_report(Project& project, const EditState& s) {
    if (s.reported) return;
    const StartupNames& n = s.names;
    int b = notice_box;
    if (!s.changed) {
        if (s.path_state == 2) {
            wputs(b, "No changes have been made to %s, but please", n.file);
            wputs(b, "remember to reduce the size of and insert ");
            wputs(b, "the new node(s) into your PATH statement.");
        } else {
            wputs(b, "No changes need to be made to %s.", n.file);
        }
    } else if (s.mode == kTokOverwrite) {
        wputs(b, "The %s file on drive %c: has been created/modified.", n.file, s.drive);
        wputs(b, "The original %s file has been renamed to %s", n.file, n.backup);
        wputs(b, "If you have any problems with the new %s file when", n.file);
        wputs(b, "you reboot your computer, you should restore the original file.");
    } else if (s.mode == kTokDiskProto) {
        // The subdirectory is named only when the prototype really went there; otherwise it lies
        // in the root of s.drive.
        const char* dir = s.proto_in_subdir && project.subdir_var && project.subdir_var->text
                              ? project.subdir_var->text
                              : "\\";
        wputs(b, "The file %c:%s%s has been created containing a prototype", s.drive, dir, n.proto);
        wputs(b, "%s file.  You should incorporate the %c:%s%s", n.file, s.drive, dir, n.proto);
        wputs(b, "file into any existing %s file on your boot disk.", n.file);
    } else {
        // In screen mode the changes are already listed in the window, so it only waits for a key
        // and skips the notice box.
        window_text("\n");
        pause_prompt();
        return;
    }
    show_and_wait(b);
}
