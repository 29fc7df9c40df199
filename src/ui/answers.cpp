#include "ui/answers.h"

#include "platform/front/frontend.h"
#include "platform/machine/answers_file.h"
#include "platform/machine/run_options.h"
#include "runtime/check_mode.h"
#include "runtime/exit_hooks.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

std::string where(uint32_t line) {
    return line ? " (script line " + std::to_string(publisher_line(line)) + ")" : "";
}

[[noreturn]] void unanswered(const char* question, uint32_t line, const std::string& why) {
    answers_report_missing("PAKVERO_ANSWERS: " + why + " for the question " + question + where(line));
    end_process(3);
}

// The file's answer, or None when the question is to be asked; stops the run when nothing may ask it.
Answer lookup(const char* question, uint32_t line) {
    // None comes back in two cases: there is no answers file, or a key script is there as well,
    // and then a missing answer must not stop the run.
    if (!answers_active()) return {};
    Answer a = answers_lookup(question);
    if (a.kind == AnswerKind::None && !answers_keys_given()) unanswered(question, line, "no answer");
    return a;
}

void note(const char* question, const std::string& value) {
    frontend_log_screen(
        ("answered " + std::string(question) + " = " + value + " from PAKVERO_ANSWERS").c_str());
}

// Case is ignored, and the key counts as well as the shown text. Only the item text loses its
// surrounding blanks; the wanted name and the key are compared as they stand.
bool names_item(const std::string& wanted, const char* item, const char* key) {
    auto same = [](const std::string& a, const char* b) {
        if (a.size() != std::strlen(b)) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::toupper(static_cast<unsigned char>(a[i])) !=
                std::toupper(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    };
    std::string text = item;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    size_t start = text.find_first_not_of(' ');
    text = start == std::string::npos ? "" : text.substr(start);
    return (key && same(wanted, key)) || same(wanted, text.c_str());
}

// Of two items with the same name the first one wins. keys may be null as a whole or hold null
// entries; then only the text counts.
int find_item(const std::string& wanted, char* const* items, const char* const* keys, int count) {
    for (int i = 0; i < count; ++i)
        if (names_item(wanted, items[i], keys ? keys[i] : nullptr)) return i;
    return -1;
}

// Strict answers: a list serves every block of its kind, so a name one block does not offer may be
// another's; it is wrong only once the script has asked all it will ask before installing.
struct Unoffered {
    std::string question;
    uint32_t line; // the last block of the kind that did not offer it
};
std::map<std::string, Unoffered> unoffered; // by question and name
std::set<std::string> offered;

void note_offers(const char* question, uint32_t line, const std::vector<std::string>& names,
                 char* const* items, const char* const* keys, int count) {
    if (!run_options.strict_answers) return;
    for (const std::string& wanted : names) {
        const std::string id = std::string(question) + "\n" + wanted;
        if (find_item(wanted, items, keys, count) >= 0) {
            offered.insert(id);
            unoffered.erase(id);
        } else if (!offered.count(id)) {
            unoffered[id] = {question, line};
        }
    }
}

} // namespace

bool answered_text(const char* question, uint32_t line, char* buffer, int max_length) {
    Answer a = lookup(question, line);
    if (a.kind == AnswerKind::None) return false;
    if (a.kind != AnswerKind::Text && a.kind != AnswerKind::Number)
        unanswered(question, line, "the answer is not a text");
    // A longer answer is cut, not refused: with max_length 8, ABCDEFGHIJ leaves ABCDEFGH and its
    // NUL, while the log line below shows it whole.
    std::snprintf(buffer, size_t(max_length) + 1, "%s", a.text.c_str());
    note(question, a.text);
    return true;
}

int answered_choice(const char* question, uint32_t line, char* const* items, const char* const* keys,
                    int count) {
    Answer a = lookup(question, line);
    if (a.kind == AnswerKind::None) return -1;
    // A list answers every block of its kind: the first name that this block offers counts.
    const std::vector<std::string> names =
        a.kind == AnswerKind::List ? a.list : std::vector<std::string>{a.text};
    note_offers(question, line, names, items, keys, count);
    for (const std::string& wanted : names) {
        const int found = find_item(wanted, items, keys, count);
        if (found < 0) continue;
        note(question, wanted);
        return found;
    }
    unanswered(question, line, "the answer names none of the choices");
}

bool answered_marks(const char* question, uint32_t line, char* const* items, const char* const* keys,
                    int count, bool* marks) {
    Answer a = lookup(question, line);
    if (a.kind == AnswerKind::None) return false;
    for (int i = 0; i < count; ++i) marks[i] = false;
    note_offers(question, line, a.list, items, keys, count);
    std::string shown;
    for (const std::string& wanted : a.list) {
        const int found = find_item(wanted, items, keys, count);
        // One answer serves every block of its kind: a name that this block does not offer is left.
        if (found < 0) continue;
        marks[found] = true;
        shown += (shown.empty() ? "" : ", ") + wanted;
    }
    note(question, "[" + shown + "]");
    return true;
}

bool pass_key_wait(const char* what) {
    if (!answers_active() || answers_keys_given()) return false;
    frontend_log_screen((std::string(what) + " passed (PAKVERO_ANSWERS)").c_str());
    return true;
}

int answered_yes_no(const char* question) {
    // Tested before lookup, which would end the run over a missing answer even during a check.
    if (check_state.active || !answers_active()) return -1;
    Answer a = lookup(question, 0);
    if (a.kind == AnswerKind::None) return -1;
    note(question, a.flag ? "yes" : "no");
    return a.flag ? 1 : 0;
}

void check_strict_answers() {
    if (unoffered.empty()) return;
    const auto& [id, u] = *unoffered.begin();
    const std::string name = id.substr(id.find('\n') + 1);
    unanswered(u.question.c_str(), u.line, "the answer \"" + name + "\" names no item offered");
}
