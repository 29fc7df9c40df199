/*
 * Asks the questions of the run in text boxes and ends the run when the user refuses. A prompt
 * first keeps the box's text as a possible failure reason, then adds its own line, shows the box,
 * waits for a key and takes the box down. During a check no key is awaited: a prompt either passes
 * with a fixed result or stops the check. Refusals meet in terminate_run, which shows the closing
 * notice and leaves the program; those that follow a failure mark the run failed and note the kept
 * text beforehand.
 */
#include "ui/prompts.h"

#include "platform/bios/keyboard.h"
#include "platform/bios/video.h"
#include "platform/machine/answers_record.h"
#include "runtime/check_mode.h"
#include "runtime/exit_hooks.h"
#include "runtime/run_failure.h"
#include "ui/answers.h"
#include "ui/key_reader.h"
#include "ui/reports.h"
#include "ui/save_stack.h"
#include "ui/screen.h"
#include "ui/window.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kEsc = 27;

// The answer words; their first letters are the keys.
constexpr const char* kOkay = "Okay";
constexpr const char* kCancel = "Cancel";
constexpr const char* kRetry = "Retry";
constexpr const char* kAbort = "Abort";
constexpr const char* kYes = "Yes";
constexpr const char* kNo = "No";
constexpr int kIgnore = 'I';

int upper(int key) {
    return (key >= 'a' && key <= 'z') ? key - 32 : key;
}

// What the last box that waits said, without its prompt: the reason a failure gives outside the screen
// when the run ends on it. Taken before the prompt's own line goes in; a question the caller wrote is
// its last line.
std::string last_shown;

// A last line ending in ")?", such as "Continue (Y/N)?", is left out. If nothing else remains, the
// text of an earlier box stays as the reason.
void keep_text(int box) {
    std::string text;
    const int count = box_line_count(box);
    for (int i = 0; i < count; ++i) {
        const char* line = box_line(box, i);
        if (!line) continue;
        const size_t length = std::strlen(line);
        const bool question = i == count - 1 && length >= 2 && std::strcmp(line + length - 2, ")?") == 0;
        if (!question) text += std::string(line) + "\n";
    }
    if (!text.empty()) last_shown = text;
}

void show(int box) {
    if (Window* w = window_record(box)) w->flags |= kBoxShown;
    put_window(box);
}

void fail_with_last_box() {
    note_failure(last_shown.empty() ? "Execution terminated." : last_shown.c_str(), failure_script_line());
}

void take_down(int box) {
    if (Window* w = window_record(box)) w->flags &= static_cast<uint8_t>(~kBoxShown);
    clear_box(box);
    scr_pop();
}

// Leaves the saved screen on the stack, unlike take_down. The caller pops it once it knows that
// the run goes on.
void unshow(int box) {
    if (Window* w = window_record(box)) w->flags &= static_cast<uint8_t>(~kBoxShown);
    clear_box(box);
}

// One key; the scan code of a key without a character is read and dropped.
int read_whole_key() {
    int key = get_key();
    if (key == 0) get_key();
    return key;
}

void beep() {
    bios_beep();
}

// The end a refusal gives: a run the installation was driven out of is a failure whatever key ended it.
[[noreturn]] void refuse(bool failed) {
    if (failed) {
        mark_run_failed();
        fail_with_last_box();
    }
    terminate_run(0);
}

// In a check the answer is yes, and the box, never shown, is only cleared: a scr_pop there would
// have no push to match. Otherwise the answers file comes before the keyboard, and only an answer
// given by key is recorded. A question without a name skips both the file and the record.
int yes_no(int box, const char* name, bool failed) {
    keep_text(box);
    if (check_state.active) {
        clear_box(box);
        return 1;
    }
    show(box);
    if (name) {
        const int answer = answered_yes_no(name);
        if (answer >= 0) {
            take_down(box);
            return answer;
        }
    }
    int key = 0;
    for (;;) {
        key = upper(get_key());
        if (key == kEsc) refuse(failed);
        if (key == kYes[0] || key == kNo[0]) break;
    }
    if (name) answers_record_flag(name, key == kYes[0]);
    take_down(box);
    return key == kYes[0] ? 1 : 0;
}

} // namespace

int ask_yes_no(int box, const char* name) {
    return yes_no(box, name, false);
}

int ask_yes_no_after_failure(int box, const char* name) {
    return yes_no(box, name, true);
}

void ask_retry_abort(int box) {
    keep_text(box);
    // check_stop throws, so the lines below run only outside a check.
    if (check_state.active) {
        clear_box(box);
        check_stop("the run would stop here with a question the check cannot answer");
    }
    wputs(box, "Do you want to Retry or Abort (R/A)?");
    show(box);
    for (;;) {
        int key = upper(get_key());
        if (key == kRetry[0]) break;
        if (key == kAbort[0] || key == kEsc) refuse(true);
        beep();
    }
    take_down(box);
}

int ask_abort_retry_ignore(int box) {
    keep_text(box);
    if (check_state.active) {
        clear_box(box);
        check_stop("the run would stop here with a question the check cannot answer");
    }
    wputs(box, "Do you want to Abort, Retry, or Ignore (A/R/I)?");
    show(box);
    int result = 0;
    for (;;) {
        int key = upper(get_key());
        if (key == kRetry[0]) {
            result = 2;
            break;
        }
        if (key == kIgnore) {
            result = 0;
            break;
        }
        if (key == kAbort[0] || key == kEsc) refuse(true);
        beep();
    }
    take_down(box);
    return result;
}

void ask_ok_cancel(int box) {
    keep_text(box);
    if (check_state.active) {
        clear_box(box);
        check_stop("the run would stop here with a question the check cannot answer");
    }
    wputs(box, "Continue installation: Ok or Cancel (O/C)?");
    show(box);
    for (;;) {
        int key = upper(get_key());
        if (key == kOkay[0]) break;
        // Cancel is the user's own choice, so the run ends without being marked failed, unlike A
        // in the two prompts above.
        if (key == kCancel[0] || key == kEsc) terminate_run(0);
        beep();
    }
    take_down(box);
}

// Here Esc lets the run go on, where the other prompts take it as a refusal.
void wait_for_esc(int box) {
    keep_text(box);
    if (check_state.active) {
        clear_box(box);
        return;
    }
    wputs(box, "Press the [Esc] key...");
    show(box);
    if (pass_key_wait("message")) {
        take_down(box);
        return;
    }
    while (get_key() != kEsc) beep();
    take_down(box);
}

int show_and_wait(int box) {
    keep_text(box);
    if (check_state.active) {
        clear_box(box);
        return '\r';
    }
    Window* w = window_record(box);
    char* title = nullptr;
    // The error box is shown without its title, which is put back before Esc can end the run.
    if (w && box == error_box) {
        title = w->title;
        w->title = nullptr;
    }
    show(box);
    int key = pass_key_wait("message") ? '\r' : read_whole_key();
    unshow(box);
    if (w && box == error_box) w->title = title;
    if (key == kEsc) terminate_run(0);
    scr_pop();
    return key;
}

void pause_prompt() {
    if (check_state.active) return;
    int row = 0, col = 0;
    get_cursor(row, col);
    row += 1;
    // The centre is one row below the cursor, held to rows 3 to 22 and columns 22 to 57: a cursor
    // at row 10, column 5 gives 11 and 22.
    row = row < 3 ? 3 : row > 22 ? 22 : row;
    col = col < 22 ? 22 : col > 57 ? 57 : col;
    set_box_centre(pause_box, row, col);
    wputs(pause_box, "Press [Esc] to quit, any other key to continue ... ");
    show(pause_box);
    int key = pass_key_wait("pause") ? '\r' : read_whole_key();
    unshow(pause_box);
    if (key == kEsc) terminate_run(0);
    scr_pop();
}

int poll_escape() {
    if (check_state.active) return 0;
    // Looks without waiting, so that a caller in the middle of work is not held up when no key is
    // there.
    if (!bios_key_ready(nullptr)) return 0;
    if (get_key() != kEsc) return 0;
    wputs(question_box, "Do you wish to abort the installation (Y/N)?");
    if (ask_yes_no(question_box)) terminate_run(0);
    return 0;
}

void terminate_run(uint8_t box_choice) {
    int box = box_choice ? error_box : notice_box;
    // An end in the error box is one the installation was driven to; the notice box is the user's choice.
    if (box_choice) mark_run_failed();
    // Clearing drops the box's earlier lines, but their text survives in last_shown, which
    // keep_text filled; the failure note below takes its reason from there.
    clear_box(box);
    if (check_state.active) check_stop("the run would end here");
    if (box_choice) fail_with_last_box();
    wputs(box, "Execution terminated.");
    wputs(box, "Press any key to return to the operating system ...");
    show(box);
    if (!pass_key_wait("end")) read_whole_key();
    take_down(box);
    exit_program();
}

// Works without the boxes: the text goes to stderr and the key comes straight from the BIOS. The
// failure is noted before the wait.
void diag_stop(const char* text) {
    std::fprintf(stderr, "\n%s\n", text);
    std::fputs("Press any key to continue ...", stderr);
    std::fflush(stderr);
    note_failure(text, 0, true);
    bios_read_key();
    mark_run_failed();
    exit_program();
}
