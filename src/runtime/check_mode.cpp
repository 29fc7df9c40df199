#include "runtime/check_mode.h"

#include "platform/machine/check_report.h"

#include <cstdio>
#include <cstring>
#include <string>

CheckState check_state{};

namespace {

// Tabs and line breaks would split a finding: they travel as blanks.
std::string field(const char* text) {
    std::string out = text ? text : "";
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
}

} // namespace

unsigned long publisher_line(unsigned long reader_line) {
    return reader_line > 1 ? reader_line - 1 : 1;
}

void check_note(unsigned long reader_line, const char* text) {
    CheckState& c = check_state;
    ++c.problems;
    std::string line = "problem\t" + std::to_string(publisher_line(reader_line)) + "\t" + field(text);
    if (c.hint_line == reader_line && c.hint[0]) line += "\t" + field(c.hint);
    // Cleared even when the hint was for another line, so an old hint cannot join a later problem.
    c.hint_line = 0;
    c.hint[0] = 0;
    check_report_line(line);
}

bool check_claim_arguments() {
    const bool claimed = check_state.active && check_state.arguments_awaited;
    check_state.arguments_awaited = false;
    return claimed;
}

void check_arguments_done(bool claimed) {
    if (claimed) throw CheckArgumentsRead{};
}

void check_warn(unsigned long reader_line, const char* text) {
    check_report_line("warning\t" + std::to_string(publisher_line(reader_line)) + "\t" + field(text));
}

void check_hint(unsigned long reader_line, const char* hint) {
    check_state.hint_line = reader_line;
    std::snprintf(check_state.hint, sizeof check_state.hint, "%s", hint);
}

void check_file(unsigned long reader_line, const char* library, const char* name, uint32_t size,
                bool certain) {
    check_report_line("file\t" + std::to_string(publisher_line(reader_line)) + "\t" + field(library) + "\t" +
                      field(name) + "\t" + std::to_string(size) + "\t" + (certain ? "1" : "0"));
}
