/*
 * Keeps the first failure of the process in one shared state. note_failure flattens the message,
 * stores it and records the event at once; report_failure prints the stored line later, on the
 * exit path, and sets said so that it appears once.
 */
#include "runtime/run_failure.h"

#include "platform/front/cp437.h"
#include "runtime/run_record.h"

#include <cstdio>
#include <string>

namespace {

struct FailureState {
    bool noted = false;
    bool said = false;
    std::string line; // as written on the standard error stream
};

FailureState& failure() {
    static FailureState state;
    return state;
}

// The box's lines as one: blanks between them, runs of blanks and the empty lines dropped.
std::string one_line(const char* message) {
    std::string text;
    bool blank = false;
    for (const char* p = message; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\n' || c == '\r' || c == ' ' || c == '\t') {
            // A blank is only remembered here and written before the next visible character, so
            // leading and trailing ones vanish: " a \n b " becomes "a b".
            blank = !text.empty();
            continue;
        }
        if (blank) text += ' ';
        blank = false;
        if (c < 0x80) {
            text += char(c);
        } else {
            char utf8[4];
            text.append(utf8, size_t(cp437_to_utf8(c, utf8)));
        }
    }
    return text;
}

} // namespace

void note_failure(const char* message, unsigned long script_line, bool said) {
    FailureState& f = failure();
    if (f.noted) return;
    f.noted = true;
    f.said = said;
    const std::string text = one_line(message ? message : "");
    // The line number is a prefix here but a field of its own in the record, which therefore gets
    // the bare text.
    f.line = script_line ? "line " + std::to_string(script_line) + ": " + text : text;
    if (script_line) {
        record_event("error", {host_field("message", text), number_field("line", int64_t(script_line))});
    } else {
        record_event("error", {host_field("message", text)});
    }
}

bool failure_noted() {
    return failure().noted;
}

void report_failure(int status) {
    FailureState& f = failure();
    if (!f.noted || f.said || status == 0) return;
    std::fprintf(stderr, "%s\n", f.line.c_str());
    f.said = true;
}

const char* failure_line() {
    return failure().line.c_str();
}
