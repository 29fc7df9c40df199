/*
 * Checks the script built-ins that act on the machine: placing text, centring lists, emptying the
 * keyboard queue, setting the exit code, ending at once and restarting, along with the names kept
 * for graphical systems. Each test compiles short script bodies through the fixture and then looks
 * at what they left behind: the stop status, the screen cells, the key queue, the warm boot flag,
 * or the script variables read by n() and s(). Most run a table of cases and attach the script
 * text to each failure.
 */
#include "builtin_script.h"
#include "platform/bios/bios_restart.h"
#include "platform/bios/keyboard.h"
#include "runtime/restart.h"
#include "script/input_list.h"
#include "ui/ui_capture.h"

namespace {

class ActionFunctions : public BuiltinScript {
  protected:
    // Runs the body with the given keys in the queue; the exit status, -1 when it ran to its end.
    int run_with_keys(const std::string& body, std::initializer_list<uint16_t> keys) {
        // The fresh start comes before the keys are queued, and the queue is filled before the
        // script runs, so a wait in the body finds its key at once.
        fresh_builtins();
        push_keys(keys);
        return run_to_exit([&] { compile_script(kPrologue + body); });
    }
    std::vector<std::string> error_box_at_first_wait() {
        // Without a wait the result is an empty list, so a comparison fails normally instead of
        // indexing an empty vector.
        return key_waits().empty() ? std::vector<std::string>{} : lines_at_wait(key_waits()[0], error_box);
    }
};

TEST_F(ActionFunctions, MoveWritesAtTheFramePlace) {
    // Script coordinates count from the inside of the frame, one less than the screen's: (0, 0) is
    // screen cell (1, 1) and (22, 77) is (23, 78). Without a text @MOVE just places the cursor,
    // here at (6, 11).
    run_clean("@MOVE(0, 0, \"top left\")\r\n@MOVE(22, 77, \"Z\")\r\n@MOVE(5, 10)\r\n");
    EXPECT_EQ(screen_row(1).substr(1, 8), "top left");
    EXPECT_EQ(screen_attr(1, 1), screen().attr);
    EXPECT_EQ(screen_row(23)[78], 'Z');
    int row = 0, col = 0;
    get_cursor(row, col);
    EXPECT_EQ(row, 6);
    EXPECT_EQ(col, 11);

    // The values lie just outside the limits: rows 0 to 22 and columns 0 to 77 for @MOVE, while
    // @LOCALWINDOW counts from 1. The largest 32-bit number must also read as too high; adding the
    // frame offset before the test would overflow it.
    const std::pair<std::string, std::string> errors[] = {
        {"@MOVE(23, 0)", "Row argument to @MOVE() too high"},
        {"@MOVE(-1, 0)", "Row argument to @MOVE() too low"},
        {"@MOVE(0, 78)", "Column argument to @MOVE() too high"},
        {"@MOVE(0, -1)", "Column argument to @MOVE() too low"},
        {"@MOVE(2147483647, 0)", "Row argument to @MOVE() too high"},
        {"@MOVECSTR(1, 1, 7)", "String argument not specified to @MOVECSTR"},
        {"@MOVECCSTR()", "String argument not specified to @MOVECCSTR"},
        {"@LOCALWINDOW(0, 40)", "Coordinates for @LocalWindow() out of bounds"},
        {"@LOCALWINDOW(26, 40)", "Coordinates for @LocalWindow() out of bounds"},
        {"@LOCALWINDOW(12, 0)", "Coordinates for @LocalWindow() out of bounds"},
        {"@LOCALWINDOW(12, 81)", "Coordinates for @LocalWindow() out of bounds"},
    };
    for (const auto& [call, message] : errors) {
        Stop stop = run(call + "\r\n");
        EXPECT_EQ(stop.status, 1) << call;
        EXPECT_EQ(stop.lines, error_lines(message)) << call;
    }
}

TEST_F(ActionFunctions, PlacedTextsKeepTheCursorAndStayInTheFrame) {
    struct Case {
        std::string call;
        int row, col; // where the text starts on the screen
        uint8_t attr;
    };
    // The centred text starts at its column plus one, less half its length: 40 + 1 - 5 = 36. Rows
    // outside the frame are pulled to the nearest one inside, -9 to 1 and 40 to 23. An attribute
    // of 0 in the table stands for the current one.
    const Case cases[] = {
        {R"(@MOVECSTR(3, 4, 0x1E, "0123456789"))", 4, 5, 0x1E},
        {R"(@MOVECCSTR(3, 40, 0x1E, "0123456789"))", 4, 36, 0x1E},
        {R"(@MOVECCSTR(3, 0, 0x1E, "0123456789"))", 4, 1, 0x1E},  // centred before the frame: column 1
        {R"(@MOVECSTR(3, 75, 0x1E, "0123456789"))", 4, 68, 0x1E}, // moved back to end in column 78
        {R"(@MOVECSTR(-9, -9, 0x1E, "0123456789"))", 1, 1, 0x1E},
        {R"(@MOVECSTR(40, 0, 0x1E, "0123456789"))", 23, 1, 0x1E},
        {R"(@MOVECSTR(,,,,,, "0123456789"))", 11, 21, 0}, // at the cursor (10, 20) plus one, the attribute
    };
    for (const Case& c : cases) {
        fresh_builtins();
        set_cursor(10, 20);
        Stop stop = stop_of([&] { compile_script(kPrologue + c.call + "\r\n"); });
        EXPECT_EQ(stop.status, -1) << c.call;
        EXPECT_EQ(screen_row(c.row).substr(c.col, 10), "0123456789") << c.call;
        EXPECT_EQ(screen_attr(c.row, c.col), c.attr ? c.attr : screen().attr) << c.call;
        int row = 0, col = 0;
        get_cursor(row, col);
        // Row and column in one number: 1020 is (10, 20), where the cursor stood before the call.
        EXPECT_EQ(row * 100 + col, 1020) << c.call;
    }
}

TEST_F(ActionFunctions, LocalWindowAndTypedAheadKeys) {
    run_clean("@LOCALWINDOW(12, 40)\r\n");
    EXPECT_EQ(selection_centre.row, 12);
    EXPECT_EQ(selection_centre.col, 40);
    // A list of 5 rows and 20 columns stands around that point, kept inside the frame.
    int top = 5, left = 30, bottom = 9, right = 49;
    // place_list moves the bounds in place and keeps the size: rows 5 to 9 become 10 to 14 around
    // row 12, and columns 30 to 49 become 31 to 50 around column 40.
    place_list(top, left, bottom, right);
    EXPECT_EQ(top * 100 + left, 1031);
    EXPECT_EQ(bottom * 100 + right, 1450);
    // A centre in the screen's last corner would push the list over the edge; it has to stop at
    // row 23, column 78.
    selection_centre = {25, 80};
    top = 5, left = 30, bottom = 9, right = 49;
    place_list(top, left, bottom, right);
    EXPECT_EQ(bottom * 100 + right, 2378);

    // The built-in is accepted with and without brackets. The second run also shows that the
    // script goes on after it, since @NUM is set.
    EXPECT_EQ(run_with_keys("@FLUSHKEYBOARD\r\n", {'a', 'b', 0x011B}), -1);
    EXPECT_FALSE(bios_key_ready(nullptr));
    EXPECT_EQ(run_with_keys("@FLUSHKEYBOARD()\r\n@NUM = 1\r\n", {'a'}), -1);
    EXPECT_FALSE(bios_key_ready(nullptr));
    EXPECT_EQ(n(), 1);
}

TEST_F(ActionFunctions, ExitCodeAndTheImmediateEnd) {
    struct Case {
        std::string body;
        int status;         // -1: the script ran to its end
        uint16_t exit_code; // what the run returns through its orderly end
        int32_t num;
    };
    // The status and the exit code are separate: @EXIT ends the run with 255 but leaves the 3 set
    // before it. 65539 is 65536 + 3, so 3 remains of it, and -1 becomes 0xFFFF.
    const Case cases[] = {
        {"@RETURNVALUE(3)\r\n@NUM = 1\r\n", -1, 3, 1},
        {"@RETURNVALUE(65539)\r\n", -1, 3, 0}, // the low 16 bits
        {"@RETURNVALUE(-1)\r\n", -1, 0xFFFF, 0},
        {"@RETURNVALUE(3)\r\n@EXIT\r\n@NUM = 1\r\n", 255, 3, 0}, // nothing after it runs
        {"@EXIT @NUM = 1\r\n", 255, 0, 0},
    };
    for (const Case& c : cases) {
        Stop stop = run(c.body);
        EXPECT_EQ(stop.status, c.status) << c.body;
        EXPECT_EQ(get_exit_code(), c.exit_code) << c.body;
        EXPECT_EQ(n(), c.num) << c.body;
    }
}

TEST_F(ActionFunctions, RebootAsksThenRestarts) {
    const std::vector<std::string> kQuestion = {"PAKVERO will now reboot your machine.", "",
                                                "Press ESC to exit to DOS",
                                                "Press any other key to reboot your system"};
    struct Case {
        std::string call;
        uint16_t key;
        int status;
        uint16_t flag;
        bool asked;
    };
    // An omitted or nonzero second argument gives the flag 0x1234, a 0 gives 0. An empty first
    // argument drops the question, while an omitted one keeps it.
    const Case cases[] = {
        {"@REBOOT()", 0x1C0D, kRestartStatus, 0x1234, true},
        {"@REBOOT(, 0)", 0x1C0D, kRestartStatus, 0, true},
        {"@REBOOT(\"\", 7)", 0x1C0D, kRestartStatus, 0x1234, false}, // no message: at once
        {"@REBOOT(\"\", 0)", 0x1C0D, kRestartStatus, 0, false},
        {"@REBOOT()", 0x011B, 0, 0xFFFF, true}, // Esc: "Execution terminated." instead
    };
    for (const Case& c : cases) {
        // A value that neither kind of restart writes, so the Esc case can show that the flag was
        // left alone.
        bios_set_warm_boot_flag(0xFFFF);
        // The second key, Enter, is there for a further wait, such as the one on the message after
        // Esc.
        int status = run_with_keys(c.call + "\r\n@NUM = 1\r\n", {c.key, 0x1C0D});
        EXPECT_EQ(status, c.status) << c.call;
        EXPECT_EQ(bios_warm_boot_flag(), c.flag) << c.call;
        // The assignment after the call must not have run, whichever way the case ends.
        EXPECT_EQ(n(), 0) << c.call;
        std::vector<std::string> box = error_box_at_first_wait();
        if (c.asked) {
            EXPECT_EQ(box, kQuestion) << c.call;
        } else {
            EXPECT_TRUE(key_waits().empty()) << c.call;
        }
    }
}

TEST_F(ActionFunctions, AMachineThatCannotRestart) {
    boot("[bios]\nrestart = false\n[drives.C]\npath = \"@\"\n");
    // With restarting turned off in the configuration, the call ends in an ordinary error with
    // status 1 instead of kRestartStatus.
    Stop stop = run("@REBOOT(\"\", 0)\r\n");
    EXPECT_EQ(stop.status, 1);
    EXPECT_EQ(stop.lines, error_lines("PAKVERO could not reboot your system!"));
    EXPECT_EQ(bios_warm_boot_flag(), 0);
}

TEST_F(ActionFunctions, AssignAndTheNamesOfGraphicalSystems) {
    struct Case {
        std::string body;
        int32_t num;
        std::string text;
    };
    // @NUM starts at 9 in the cases where a function must return 0, so that a real 0 differs from
    // an assignment that did not happen. Where the call stands alone as a statement, the 9 has to
    // survive. "(none)" is what s() gives when the script set no text.
    const Case cases[] = {
        {"@ASSIGN @NUM = 5\r\n", 5, "(none)"},
        {"@ASSIGN @TEXT = \"t\"\r\n", 0, "t"},
        {"@ASSIGN 42\r\n", 0, "(none)"}, // no assignment: nothing happens
        {"@NUM = 9 @NUM = @RGB(1, 2, 3)\r\n", 0, "(none)"},
        {"@NUM = 9 @NUM = @WINEXIT()\r\n", 0, "(none)"},
        {"@NUM = 9 @NUM = @WINDOWSEXIT(4)\r\n", 0, "(none)"},
        {"@NUM = 9 @NUM = (@WINEXITEXEC(\"x\") + @WINDOWSEXITEXEC(\"x\"))\r\n", 0, "(none)"},
        {"@NUM = 9 @NUM = (@ADDFONT(\"f\") + @REMOVEFONT(\"f\") + @PROGRAMMANAGER(\"p\"))\r\n", 0, "(none)"},
        {"@NUM = 9 @NUM = (@SETINI(\"a\", \"b\") + @SETINI(\"a\", \"b\", \"c\", \"d\"))\r\n", 0, "(none)"},
        {"@NUM = 9 @NUM = (@WINSCREENCAPS(2) + @WINEXEC() + @WINEXEC(\"w\", 1, 2, 3))\r\n", 0, "(none)"},
        {"@NUM = 9 @TEXT = \"x\" @TEXT = @GETINI(\"a\", \"b\", \"c\")\r\n", 9, ""},
        {"@NUM = 9 @TEXTFORMAT(3) @DLGCTRLSIZE(1, 2, 3, 4, 5)\r\n", 9, "(none)"},
        {"@NUM = 9 @NUM = @BACKGROUNDMODE(1, 2, 3)\r\n", 0, "(none)"}, // the record's own value stays
    };
    for (const Case& c : cases) {
        run_clean(c.body);
        EXPECT_EQ(n(), c.num) << c.body;
        EXPECT_EQ(s(), c.text) << c.body;
    }
    // Their arguments are read as for any built-in.
    Stop stop = run("@NUM = @ADDFONT(5)\r\n");
    EXPECT_EQ(stop.status, 1);
    EXPECT_EQ(stop.lines,
              expected(kFirstBodyLine, "Quoted string or @QString variable for argument 1 in @ADDFONT()"));
}

} // namespace
