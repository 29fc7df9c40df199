// The commands of batch files: GOTO, SHIFT, CALL, IF, FOR.
#include "platform/dos/dos.h"
#include "platform/dos/dos_name.h"
#include "platform/shell/commands.h"
#include "platform/shell/console.h"
#include "platform/shell/interpreter.h"
#include "platform/shell/shell_state.h"
#include "platform/shell/words.h"

#include <cctype>

namespace {

// Runs the commands that steer batch files. shell.batches is a stack whose last element is the
// innermost running file, and jumps and shifts act on that element. The conditional and the loop
// read their own tail left to right, with one position passed from helper to helper, and give the
// command text that remains to shell_run_expanded. A missing word comes back as an empty string,
// which the commands test before going on.
bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The next word of text from at (blanks skipped before it), and at moved past it.
std::string next_word(const std::string& text, size_t& at) {
    while (at < text.size() && is_blank(text[at])) ++at;
    size_t start = at;
    while (at < text.size() && !is_blank(text[at])) ++at;
    return text.substr(start, at - start);
}

std::string rest_of(const std::string& text, size_t at) {
    while (at < text.size() && is_blank(text[at])) ++at;
    // At the end of the text at equals the size, for which substr gives "" and does not throw.
    return text.substr(at);
}

bool exists(const std::string& name) {
    DosFindRecord record{};
    if (dos_find_first(name.c_str(), 0, record) == DosError::None) return true;
    // "IF EXIST DIR\NUL": a device in a directory that exists.
    uint8_t attr = 0;
    return dos_is_device_name(name.substr(dir_part(name).size())) &&
           dos_get_attr(name.c_str(), attr) == DosError::None;
}

// IF's two strings: "a==b", with or without blanks around the equal signs; quotes are part of them.
bool read_comparison(const std::string& text, size_t& at, std::string& left, std::string& right) {
    while (at < text.size() && is_blank(text[at])) ++at;
    // For "a == b echo hi" the left side is "a", the right side "b", and at stops before " echo
    // hi". An empty left side, or one with a blank inside, is refused.
    size_t eq = text.find("==", at);
    if (eq == std::string::npos) return false;
    left = trim(text.substr(at, eq - at));
    if (left.empty() || left.find_first_of(" \t") != std::string::npos) return false;
    // Further equal signs are passed over, so a===b also compares a with b.
    at = eq + 2;
    while (at < text.size() && text[at] == '=') ++at;
    right = next_word(text, at);
    return !right.empty();
}

} // namespace

void cmd_goto(Shell& shell, const std::string& tail) {
    if (shell.batches.empty()) return;
    std::string label = trim(tail);
    if (!label.empty() && label[0] == ':') label = label.substr(1);
    if (batch_goto(shell.batches.back(), label)) return;
    shell_message(shell, "Label not found\n");
    // The first batch holds the echo state of the whole nest, so it must be read before the vector
    // is cleared. A missing label ends every nested batch, not just the current one.
    shell.echo = shell.batches.front().echo_before;
    shell.batches.clear();
}

void cmd_shift(Shell& shell, const std::string&) {
    // The arguments stay in place: after one SHIFT %0 reads args[1]. The count may pass the last
    // argument, as batch_arg answers "" there.
    if (!shell.batches.empty()) ++shell.batches.back().shift;
}

void cmd_call(Shell& shell, const std::string& tail) {
    std::string line = trim(tail);
    if (line.empty()) return;
    size_t at = 0;
    // The tail passed on below keeps the blank that ended the name; cmd_echo counts on such a
    // separator and drops it.
    std::string name = next_word(line, at);
    const ShellCommand* internal = find_command(upper(name));
    if (internal)
        run_internal(shell, *internal, line.substr(at));
    else
        shell_run_external(shell, name, line.substr(at), true);
}

void cmd_if(Shell& shell, const std::string& tail) {
    size_t at = 0;
    // Marks where the current word began, so that a comparison can be read again from there.
    size_t before = at;
    std::string word = upper(next_word(tail, at));
    bool negate = word == "NOT";
    if (negate) {
        before = at;
        word = upper(next_word(tail, at));
    }
    bool holds = false;
    if (word == "ERRORLEVEL") {
        std::string number = next_word(tail, at);
        bool digits = !number.empty();
        for (char c : number) digits = digits && std::isdigit(static_cast<unsigned char>(c));
        if (!digits) {
            shell_message(shell, "Syntax error\n");
            return;
        }
        // True at or above the number: with errorlevel 3, IF ERRORLEVEL 1 holds. The digit check
        // above and the cut to six digits keep std::stoul from throwing.
        holds = shell.errorlevel >= std::stoul(number.substr(0, 6));
    } else if (word == "EXIST") {
        std::string name = next_word(tail, at);
        if (name.empty()) {
            shell_message(shell, "Syntax error\n");
            return;
        }
        holds = exists(name);
    } else {
        std::string left, right;
        // The word read to look for a keyword may have swallowed all of "a==b", so reading goes
        // back to its start.
        at = before;
        if (!read_comparison(tail, at, left, right)) {
            shell_message(shell, "Syntax error\n");
            return;
        }
        holds = left == right;
    }
    // Looked for before the result counts, so a missing command is an error even when the
    // condition is false.
    std::string command = rest_of(tail, at);
    if (command.empty()) {
        shell_message(shell, "Syntax error\n");
        return;
    }
    if (holds != negate) shell_run_expanded(shell, command);
}

void cmd_for(Shell& shell, const std::string& tail) {
    // FOR %V IN (set) DO command: the variable is one character after the percent sign.
    size_t at = 0;
    std::string variable = next_word(tail, at);
    std::string in = upper(next_word(tail, at));
    while (at < tail.size() && is_blank(tail[at])) ++at;
    size_t close = tail.find(')', at);
    if (variable.size() != 2 || variable[0] != '%' || in != "IN" || at >= tail.size() || tail[at] != '(' ||
        close == std::string::npos) {
        shell_message(shell, "Syntax error\n");
        return;
    }
    // The length cannot go below zero, since ')' was searched from the '(' on; "()" gives an empty
    // set and no runs.
    std::string set = tail.substr(at + 1, close - at - 1);
    at = close + 1;
    std::string keyword = upper(next_word(tail, at));
    std::string command = rest_of(tail, at);
    if (keyword != "DO" || command.empty()) {
        shell_message(shell, "Syntax error\n");
        return;
    }
    // The list is complete before the first command runs, so files the commands make or delete do
    // not change it. A plain item needs no file of that name; a pattern without matches adds
    // nothing.
    std::vector<std::string> items;
    for (const std::string& item : batch_split(set)) {
        if (!dos_has_wildcards(item)) {
            items.push_back(item);
            continue;
        }
        for (const std::string& name : find_names(item, 0)) items.push_back(name);
    }
    // Batches above this depth were started by the loop's own command.
    size_t depth = shell.batches.size();
    for (const std::string& item : items) {
        if (shell.exit) break;
        std::string line;
        for (size_t i = 0; i < command.size(); ++i) {
            // The letter is matched with its case: for %f and the item X.TXT, "type %f" becomes
            // "type X.TXT", while %F stays.
            if (command[i] == '%' && i + 1 < command.size() && command[i + 1] == variable[1]) {
                line += item;
                ++i;
            } else {
                line.push_back(command[i]);
            }
        }
        shell_run_expanded(shell, line);
        // A batch file the command called runs to its end before the next item.
        if (shell.batches.size() > depth) shell_run_batches(shell, depth);
    }
}
