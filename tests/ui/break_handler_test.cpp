/*
 * Checks that the break and critical-error handlers are put in and taken out again, that a break
 * leads to a question, and that the installation frame is drawn. Keys are queued before the code
 * under test runs, and the screen is examined afterwards as it stood at each recorded key wait.
 * The handler tests change process-wide vectors, so they put them back before they end.
 */
#include "platform/dos/dos.h"
#include "runtime/critical_error.h"
#include "ui/break_handler.h"
#include "ui/frame.h"
#include "ui_capture.h"

#include <gtest/gtest.h>

using namespace ui_keys;

namespace {

const std::vector<std::string> kQuestion = {"Do you wish to terminate installation (Y/N)?"};

uint8_t other_critical(uint16_t, uint16_t, const void*) {
    return 0;
}
void other_break() {}

} // namespace

TEST(BreakHandler, InstallAndRestoreTheHandlers) {
    start_ui();
    // Handlers other than null are set first, so that restoring the former ones can be told from
    // merely clearing them.
    dos_set_critical_handler(other_critical);
    dos_set_break_handler(other_break);
    install_handlers();
    EXPECT_EQ(dos_get_critical_handler(), &critical_error_handler);
    EXPECT_EQ(dos_get_break_handler(), &on_break);
    restore_vectors();
    EXPECT_EQ(dos_get_critical_handler(), &other_critical);
    EXPECT_EQ(dos_get_break_handler(), &other_break);
    dos_set_critical_handler(nullptr);
    dos_set_break_handler(nullptr);
}

TEST(BreakHandler, TheQuestionComesAtTheNextDosCall) {
    struct Case {
        uint16_t answer;
        int status; // -1: the run goes on
        std::vector<std::string> last_box;
    };
    const Case cases[] = {
        {'n', -1, kQuestion},
        {'Y', 4, kQuestion},
        {kEsc, 4, {"Execution terminated.", "Press any key to return to the operating system ..."}},
    };
    for (const Case& c : cases) {
        start_ui();
        set_exit_code(4);
        install_handlers();
        write_at(12, 30, "the work", 0x1F);
        // The 'x' ahead of the answer must not settle the question. Enter is there for the Esc
        // case, where the closing notice waits for one more key.
        push_keys({'x', c.answer, kEnter});
        dos_raise_break();
        // Raising the break only notes it: no key has been waited for until the DOS call below
        // brings up the question.
        EXPECT_TRUE(key_waits().empty());
        int status = run_to_exit([] { dos_get_verify(); });
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(lines_at_wait(key_waits().back(), c.answer == kEsc ? notice_box : question_box),
                  c.last_box);
        // Only 'n' lets the call return. The box must then have given back the text under it, and
        // the handler must still be in place for another break.
        if (status == -1) {
            EXPECT_EQ(screen_row(12).substr(30, 8), "the work"); // back where it was
            EXPECT_EQ(dos_get_break_handler(), &on_break);
        }
        restore_vectors();
    }
}

TEST(Frame, InstallationScreen) {
    for (const char* word : {static_cast<const char*>(nullptr), "MONO"}) {
        start_ui(word);
        draw_frame();
        uint8_t inside = word ? 0x0F : 0x1F;
        EXPECT_EQ(screen_row(0), std::string(80, '\xDC'));
        EXPECT_EQ(screen_row(24), std::string(80, '\xDF'));
        EXPECT_EQ(screen_char(12, 0), 0xDB);
        EXPECT_EQ(screen_char(12, 79), 0xDB);
        EXPECT_EQ(screen_attr(0, 5), 0x0F);
        EXPECT_EQ(screen_attr(12, 40), inside);
        int row = 0, col = 0;
        get_cursor(row, col);
        // Row and column are packed into one number: 101 is row 1, column 1, the top left cell
        // inside the frame.
        EXPECT_EQ(row * 100 + col, 101);
        EXPECT_EQ(screen().top, 1);
        EXPECT_EQ(screen().left, 1);
        EXPECT_EQ(screen().bottom, 23);
        EXPECT_EQ(screen().right, 78);
    }
}
