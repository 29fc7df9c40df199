/*
 * Drives the question, notice and pause boxes with queued keys and checks the answer, the beeps
 * and the text that stood in the box at each key wait. A prompt either returns its answer or ends
 * the run, so calls that may end it go through run_to_exit, which hands back the exit status. A
 * closing notice waits for a key too, which is why many key lists hold one more key than the
 * question needs. Box text, the beep count and the exit code are shared state: tests compare beep
 * counts with a value taken beforehand and set the exit code where it matters.
 */
#include "ui/prompts.h"
#include "ui/save_stack.h"
#include "ui_capture.h"

#include <gtest/gtest.h>

using namespace ui_keys;

namespace {

const std::vector<std::string> kTerminated = {"Execution terminated.",
                                              "Press any key to return to the operating system ..."};

} // namespace

TEST(Prompts, YesNoTakesYAndNAndIgnoresTheRestSilently) {
    struct Case {
        std::vector<uint16_t> keys;
        int result;
    };
    const Case cases[] = {
        {{'y'}, 1},
        {{'N'}, 0},
        {{'x', '5', kEnter, kDown, 'Y'}, 1},
        {{'q', 'n'}, 0},
    };
    for (const Case& c : cases) {
        start_ui();
        for (uint16_t k : c.keys) bios_push_key(k);
        // The count runs on from earlier cases, so only the difference from this value means
        // anything.
        unsigned beeps = bios_beep_count();
        wputs(question_box, "Proceed?");
        EXPECT_EQ(ask_yes_no(question_box), c.result);
        EXPECT_EQ(bios_beep_count(), beeps);
        EXPECT_EQ(scr_depth(), 0);
        EXPECT_EQ(box_line_count(question_box), 0); // the next question starts empty
    }
}

TEST(Prompts, EscInAQuestionShowsExecutionTerminatedAndEndsTheRun) {
    start_ui();
    set_exit_code(7);
    // Esc answers the question and 'x' dismisses the notice that follows, which makes the two key
    // waits checked below.
    push_keys({kEsc, 'x'});
    wputs(question_box, "Proceed?");
    EXPECT_EQ(run_to_exit([] { ask_yes_no(question_box); }), 7);
    ASSERT_EQ(key_waits().size(), 2u);
    EXPECT_EQ(lines_at_wait(key_waits()[0], question_box), std::vector<std::string>{"Proceed?"});
    EXPECT_EQ(lines_at_wait(key_waits()[1], notice_box), kTerminated);
}

TEST(Prompts, RetryAbortBeepsAtOtherKeysAndAnArrowBeepsTwice) {
    start_ui();
    push_keys({'x', kLeft, 'r'});
    unsigned beeps = bios_beep_count();
    wputs(retry_box, "Drive not ready");
    ask_retry_abort(retry_box);
    // One beep for 'x' and two for the arrow make three; the accepted 'r' adds none.
    EXPECT_EQ(bios_beep_count() - beeps, 3u);
    EXPECT_EQ(lines_at_wait(key_waits()[0], retry_box),
              (std::vector<std::string>{"Drive not ready", "Do you want to Retry or Abort (R/A)?"}));
}

TEST(Prompts, RefusingAnswersEndTheRun) {
    // Abort or Esc at a question a failure raised leaves the installation undone: a failure for whoever
    // called the installer, 1 unless the script chose another code. Esc at the user's own question and
    // Cancel are the user's choice.
    struct Case {
        // A plain function pointer, so prompts that return a value or take a second argument are
        // wrapped in lambdas without captures.
        void (*ask)(int);
        int box;
        uint16_t key;
        // The exit code already set when the question comes. After a failure 0 turns into 1 but 6
        // stays 6; after the user's own choice both 0 and 5 stay as they are.
        uint16_t code_before;
        int status;
    };
    const Case cases[] = {
        {ask_retry_abort, retry_box, 'a', 0, 1},
        {ask_retry_abort, retry_box, kEsc, 0, 1},
        {ask_retry_abort, retry_box, 'a', 6, 6},
        {ask_ok_cancel, file_box, 'c', 0, 0},
        {ask_ok_cancel, file_box, kEsc, 5, 5},
        {[](int box) { ask_abort_retry_ignore(box); }, retry_box, 'A', 0, 1},
        {[](int box) { ask_abort_retry_ignore(box); }, retry_box, kEsc, 0, 1},
        {[](int box) { ask_yes_no_after_failure(box, "yes_no.skip_damaged"); }, question_box, kEsc, 0, 1},
        {[](int box) { ask_yes_no(box, "yes_no.overwrite"); }, question_box, kEsc, 0, 0},
    };
    for (const Case& c : cases) {
        start_ui();
        set_exit_code(c.code_before);
        push_keys({c.key, kEnter});
        EXPECT_EQ(run_to_exit([&] { c.ask(c.box); }), c.status);
        EXPECT_EQ(lines_at_wait(key_waits().back(), notice_box), kTerminated);
    }
    // The exit code outlives this test, and later tests expect 0 from a run they end without
    // setting a code.
    set_exit_code(0);
}

TEST(Prompts, AbortRetryIgnoreAnswers) {
    start_ui();
    push_keys({'r', 'i'});
    // Retry answers 2 and Ignore answers 0. Abort has no value to check here because it ends the
    // run.
    EXPECT_EQ(ask_abort_retry_ignore(retry_box), 2);
    EXPECT_EQ(ask_abort_retry_ignore(retry_box), 0);
    start_ui();
    push_keys({'o'});
    ask_ok_cancel(file_box);
    EXPECT_EQ(scr_depth(), 0);
}

TEST(Prompts, ErrorReportShowsTheErrorThenTerminatesInTheErrorBox) {
    start_ui();
    // Each key serves one wait: 'x' is refused with a beep, Esc leaves wait_for_esc, and Enter
    // dismisses the closing text.
    push_keys({'x', kEsc, kEnter});
    unsigned beeps = bios_beep_count();
    int status = run_to_exit([] {
        wputs(error_box, "Path not found");
        wait_for_esc(error_box);
        terminate_run(1);
    });
    EXPECT_EQ(status, 1) << "an error that ends the run is a failure";
    EXPECT_EQ(bios_beep_count() - beeps, 1u);
    ASSERT_EQ(key_waits().size(), 3u);
    EXPECT_EQ(lines_at_wait(key_waits()[1], error_box),
              (std::vector<std::string>{"Path not found", "Press the [Esc] key..."}));
    // The closing text takes the place of the error in the same box, so neither "Path not found"
    // nor the Esc line may remain.
    EXPECT_EQ(lines_at_wait(key_waits()[2], error_box), kTerminated);
}

TEST(Prompts, ShowAndWaitShowsTheErrorBoxWithoutItsTitleOnce) {
    start_ui();
    push_keys({'k'});
    wputs(error_box, "notice");
    EXPECT_EQ(show_and_wait(error_box), 'k');
    // The one-line box has its top border on row 8. The later box gets a second line from
    // wait_for_esc, so its border, where the title belongs, is on row 7.
    EXPECT_EQ(key_waits()[0].rows[8].find("ERROR"), std::string::npos);
    EXPECT_EQ(scr_depth(), 0);
    EXPECT_EQ(box_line_count(error_box), 0);
    push_keys({kEsc});
    wputs(error_box, "again");
    wait_for_esc(error_box);
    // Leaving out the title holds for one showing only; the next use of the error box has it
    // again.
    EXPECT_NE(key_waits()[1].rows[7].find(" ERROR "), std::string::npos);
    // A key without a character answers 0 and its scan code does not come back.
    push_keys({kDown, 'z'});
    wputs(notice_box, "x");
    EXPECT_EQ(show_and_wait(notice_box), 0);
    EXPECT_EQ(get_key(), 'z');
}

TEST(Prompts, PauseBoxIsPlacedBelowTheCursorWithinLimits) {
    struct Case {
        int row, col, centre_row, centre_col;
    };
    // Row 10 gives 11, one below the cursor, while rows 0 and 24 are held at 3 and 22. Columns 5
    // and 70 are drawn in to 22 and 57 so that the box stays on the screen.
    const Case cases[] = {{0, 40, 3, 40}, {24, 40, 22, 40}, {10, 5, 11, 22}, {10, 70, 11, 57}};
    for (const Case& c : cases) {
        start_ui();
        set_cursor(c.row, c.col);
        push_keys({' '});
        pause_prompt();
        EXPECT_EQ(box_centre_row(pause_box), c.centre_row);
        EXPECT_EQ(box_centre_col(pause_box), c.centre_col);
        EXPECT_EQ(lines_at_wait(key_waits()[0], pause_box),
                  std::vector<std::string>{"Press [Esc] to quit, any other key to continue ... "});
    }
    start_ui();
    push_keys({kEsc, ' '});
    EXPECT_EQ(run_to_exit(pause_prompt), 0);
}

TEST(Prompts, PollEscapeSwallowsKeysAndAsksOnlyAfterEsc) {
    start_ui();
    EXPECT_EQ(poll_escape(), 0);
    push_keys({'q'});
    EXPECT_EQ(poll_escape(), 0);
    EXPECT_FALSE(bios_key_ready(nullptr));
    // Two polls but one wait: with no key ready the first poll returned at once instead of
    // blocking.
    ASSERT_EQ(key_waits().size(), 1u);
    EXPECT_TRUE(key_waits()[0].boxes.empty());
    push_keys({kEsc, 'n'});
    EXPECT_EQ(poll_escape(), 0);
    EXPECT_EQ(lines_at_wait(key_waits().back(), question_box),
              std::vector<std::string>{"Do you wish to abort the installation (Y/N)?"});
    // 'y' ends the run and the space dismisses the closing notice. The status is 0 because
    // aborting here is the user's choice.
    push_keys({kEsc, 'y', ' '});
    EXPECT_EQ(run_to_exit([] { poll_escape(); }), 0);
}

TEST(Prompts, ScreenUnderABoxComesBack) {
    start_ui();
    write_at(12, 30, "underneath", 0x1E);
    std::string before = screen_row(12);
    push_keys({'y'});
    wputs(question_box, "A question that covers row twelve");
    ask_yes_no(question_box);
    EXPECT_EQ(screen_row(12), before);
    EXPECT_EQ(screen_attr(12, 30), 0x1E);
}
