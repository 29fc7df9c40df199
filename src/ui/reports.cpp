#include "ui/reports.h"

#include "runtime/check_mode.h"
#include "runtime/exit_hooks.h"
#include "runtime/run_failure.h"
#include "ui/prompts.h"
#include "ui/window.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

ScriptPlace script_place = nullptr;
bool reading_script = false;

// A box can show 21 lines; the message keeps room for the prompt line under it.
constexpr int kBoxLineWidth = 72;
constexpr int kMessageLines = 18;

// Writes the text line by line as the box would cut it, stopping before the box overflows, so that a
// long or many-lined offending text still leaves a box that can be shown.
void box_message(int box, const char* text) {
    constexpr size_t kPiece = 6 * kBoxLineWidth; // within what one wputs call may format
    int lines = 0;
    const char* p = text;
    while (lines < kMessageLines) {
        const char* end = std::strchr(p, '\n');
        size_t length = end ? size_t(end - p) : std::strlen(p);
        if (length == 0) {
            wputs(box, "%s", "");
            ++lines;
        }
        for (size_t done = 0; done < length && lines < kMessageLines; done += kPiece) {
            size_t piece = length - done < kPiece ? length - done : kPiece;
            size_t room = size_t(kMessageLines - lines) * kBoxLineWidth;
            if (piece > room) piece = room;
            wputs(box, "%.*s", int(piece), p + done);
            lines += int((piece + kBoxLineWidth - 1) / kBoxLineWidth);
        }
        if (!end) break;
        p = end + 1;
    }
}

unsigned long report_line() {
    const char* name = "";
    unsigned long line = 0;
    if (script_place) script_place(&name, &line, false);
    return line;
}

[[noreturn]] void syntax_report(const char* verdict, const char* format, va_list args) {
    char text[kSyntaxErrorSize];
    if (check_state.active) {
        std::vsnprintf(text, sizeof text, format, args);
        std::string finding = std::string("\"") + text + "\" " + verdict;
        check_stop(finding.c_str());
    }
    const char* name = "";
    unsigned long line = 0;
    if (script_place) script_place(&name, &line, false);
    int used = std::snprintf(text, sizeof text, "SCRIPT FILE: %s LINE: %lu SYNTAX ERROR:\n\n\"", name, line);
    if (used < 0 || used >= int(sizeof text)) used = int(sizeof text) - 1;
    // The offending text is cut, never the verdict.
    size_t tail = 3 + std::strlen(verdict) + 1;
    size_t room = sizeof text - size_t(used) > tail ? sizeof text - size_t(used) - tail : 1;
    int more = std::vsnprintf(text + used, room, format, args);
    if (more > 0) used += more < int(room) ? more : int(room) - 1;
    std::snprintf(text + used, sizeof text - size_t(used), "\"\n\n%s", verdict);
    // The same text outside the box, without the box's heading: what is quoted and the verdict.
    const char* quoted = std::strchr(text, '"');
    note_failure(quoted ? quoted : text, failure_script_line());
    box_message(error_box, text);
    wputs(error_box, "%s", "");
    wait_for_esc(error_box);
    end_process(1);
}

} // namespace

// In a check the problem is noted with its line and the compiler reads on after it.
void check_stop(const char* text) {
    if (check_state.block_left_open && check_state.block_left_open()) throw CheckProblem{};
    check_note(check_state.pinned_line ? check_state.pinned_line : report_line(), text);
    throw CheckProblem{};
}

void report_lines(const char* const* lines, int count) {
    for (int i = 0; i < count; ++i) {
        if (lines[i]) {
            wputs(error_box, "%s", lines[i]);
        } else {
            wputs(error_box, nullptr);
        }
    }
    wait_for_esc(error_box);
}

void set_script_place(ScriptPlace place) {
    script_place = place;
}

void set_reading_script(bool reading) {
    reading_script = reading;
}

unsigned long failure_script_line() {
    if (!reading_script || !script_place) return 0;
    const char* name = "";
    unsigned long line = 0;
    script_place(&name, &line, true);
    return publisher_line(line);
}

void script_error(const char* format, ...) {
    char text[kScriptErrorSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (check_state.active) check_stop(text);
    note_failure(text, failure_script_line());
    box_message(error_box, text);
    wait_for_esc(error_box);
    end_process(1);
}

void script_notice(const char* format, ...) {
    char text[kScriptErrorSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    box_message(notice_box, text);
    show_and_wait(notice_box);
}

void syntax_unexpected(const char* format, ...) {
    va_list args;
    va_start(args, format);
    syntax_report("was not expected", format, args);
}

void syntax_expected(const char* format, ...) {
    va_list args;
    va_start(args, format);
    syntax_report("expected but not found", format, args);
}
