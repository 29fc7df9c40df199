/*
 * Shared by the group and option questions: reads item descriptions, measures them, and runs the
 * selection list. choose_item tries the answers file first and shows the list only when that gives
 * no answer; what the user picks is then recorded. In check-box mode the result lies in the list's
 * marks, which callers read after the return.
 */
#include "script/input_list.h"

#include "platform/machine/answers_record.h"
#include "runtime/check_mode.h"
#include "script/reader.h"
#include "script/strings.h"
#include "ui/answers.h"
#include "ui/list.h"
#include "ui/reports.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

char* get_description(DosHandle handle, Project& project, bool checkbox) {
    skip_white(handle);
    // Taken before the text is read, because get_str may move on to later lines.
    const uint32_t opened = script_reader.line;
    char* text = get_str(handle, project, 1);
    if (check_state.active && std::strchr(text, '\n'))
        check_note(opened,
                   "the description of @Set runs past its line end (hint: a closing quote is missing)");
    // Callers copy the text into a slot of kItemSlot bytes without measuring it again, so this
    // limit protects that copy: 76 characters and the null take 77 of 80. The caller frees the
    // returned text.
    if (std::strlen(text) > size_t(checkbox ? kCheckDescriptionMax : kDescriptionMax))
        script_error("string too long");
    return text;
}

int longest_item(char* const* items, int count) {
    int longest = 0;
    for (int i = 0; i < count; ++i) {
        int n = int(std::strlen(items[i]));
        if (n > longest) longest = n;
    }
    return longest;
}

namespace {

// An item as an answer names it: by its key (a group's letter, an option's number), else by its text.
std::string answer_name(char* const* items, const char* const* keys, int i) {
    // Without a key the text loses its outer blanks, so "  Tools " is named "Tools"; a text of
    // blanks alone gives an empty name.
    if (keys && keys[i] && keys[i][0]) return keys[i];
    std::string text = items[i];
    const size_t start = text.find_first_not_of(' '), end = text.find_last_not_of(' ');
    return start == std::string::npos ? "" : text.substr(start, end - start + 1);
}

void record_choice(const char* question, char* const* items, const char* const* keys, int count,
                   bool checkbox, int chosen) {
    std::vector<std::string> names;
    // In check-box mode the marks are what counts and chosen is ignored; with no marks an empty
    // list is recorded.
    if (checkbox) {
        for (int i = 0; i < count; ++i)
            if (list_mark_get(i)) names.push_back(answer_name(items, keys, i));
    } else if (chosen >= 0 && chosen < count) {
        names.push_back(answer_name(items, keys, chosen));
    }
    answers_record_list(question, names);
}

} // namespace

int choose_item(char** items, int count, int width, const bool* checked, bool checkbox, const char* question,
                const char* const* keys) {
    if (question && checkbox) {
        std::unique_ptr<bool[]> marks(new bool[size_t(count)]());
        if (answered_marks(question, script_reader.token_line, items, keys, count, marks.get())) {
            list_marks_clear();
            for (int i = 0; i < count; ++i)
                if (marks[i]) list_mark_set(i, 1);
            // Means just "not Esc" here: the answer itself is in the marks.
            return 0;
        }
    } else if (question) {
        const int chosen = answered_choice(question, script_reader.token_line, items, keys, count);
        if (chosen >= 0) return chosen;
    }
    if (checkbox) {
        list_marks_clear();
        for (int i = 0; i < count; ++i)
            if (checked[i]) list_mark_set(i, 1);
    }
    // A width of 30 gives columns 25 to 55; the widest list, 77, gives 1 to 78.
    int left = (80 - width) / 2;
    int span = count > 12 ? 12 : count - 1;
    int top = 5, bottom = 5 + span, right = left + width;
    place_list(top, left, bottom, right);
    const int chosen = list_choose(items, top, left, bottom, right, count - 1, 0, checkbox ? 1 : 0);
    if (question && chosen >= 0) record_choice(question, items, keys, count, checkbox, chosen);
    return chosen;
}

namespace {

// Shifts [low, high] to centre on middle, then back inside [first, last] as far as it fits.
void centre_span(int& low, int& high, int middle, int first, int last) {
    // Rows 5 to 17 centred on 20 first move to 14, then back to 11 so that they end at 23. The
    // lower bound is tested last, so a span too large for the range starts at first and runs past
    // last.
    int size = high - low;
    low = middle - size / 2;
    if (low + size > last) low = last - size;
    if (low < first) low = first;
    high = low + size;
}

} // namespace

void place_list(int& top, int& left, int& bottom, int& right) {
    const SelectionCentre& c = selection_centre;
    if (c.row == 0 && c.col == 0) return;
    centre_span(top, bottom, c.row, 1, 23);
    centre_span(left, right, c.col, 1, 78);
}
