/*
 * Lets the user pick numbered options from a list built out of a script block. options_block reads
 * the body, add_option stores the entries, and the choice is applied through option once the list
 * is closed. get_option allocates the two arrays, and release frees them together with the entry
 * texts on each way out that returns or reports a check problem.
 */
#include "runtime/alloc.h"
#include "runtime/check_mode.h"
#include "script/blocks.h"
#include "script/input_body.h"
#include "script/input_list.h"
#include "script/lexer.h"
#include "script/selection.h"
#include "script/strings.h"
#include "ui/list.h"
#include "ui/prompts.h"
#include "ui/reports.h"
#include "ui/screen.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kOptionsMax = 600;

// One index links a number, its text and its starting mark; count tells how many entries are
// filled and therefore how many texts release frees.
struct OptionList {
    uint16_t* numbers; // kOptionsMax, tag "get_option 1"
    char** items;      // kOptionsMax, tag "get_option 2"; each kItemSlot bytes, tag "get_options"
    bool checked[kOptionsMax];
    int count;
    bool checkbox;
};

void add_option(DosHandle handle, Project& project, OptionList& list) {
    uint16_t number = uint16_t(get_number(project, handle, "@Option", 0, 65535));
    expect_text(handle, "=");
    char* text = get_description(handle, project, list.checkbox);
    // Tested before the entry is touched, since the arrays have exactly kOptionsMax places.
    if (list.count == kOptionsMax)
        script_error("Too many options in one @GetOption block; limit is %d", kOptionsMax);
    char*& item = list.items[list.count];
    EMemCalloc(&item, 1, kItemSlot, "get_options");
    std::strcpy(item, text);
    EMemFree(&text);
    list.numbers[list.count] = number;
    // Uses the mode known so far, so options read before @CheckBox start unmarked.
    list.checked[list.count] = list.checkbox && option(project, number, kSelQuery);
    ++list.count;
}

void release(OptionList& list) {
    // The texts go first, as they can be reached only through the items array.
    for (int i = 0; i < list.count; ++i) EMemFree(&list.items[i]);
    EMemFree(&list.items);
    EMemFree(&list.numbers);
}

} // namespace

namespace {

bool options_block(DosHandle handle, Project& project, OptionList& list) {
    for (;;) {
        int code = body_token(handle, project);
        if (code == kTokEndOption) break;
        if (code == kTokOption) {
            add_option(handle, project, list);
        } else if (code == kTokCheckBox) {
            list.checkbox = true;
        } else if (code == kTokPrompt) {
            skip_item_text(handle, project);
        } else if (body_statement(handle, project, code)) {
            release(list);
            return true;
        }
    }
    if (list.count == 0) syntax_expected("@OPTION");
    // A longest text of 71 characters gives 75 and passes, 72 gives 76 and is refused; with check
    // boxes the last length that passes is 67.
    int width = longest_item(list.items, list.count) + 4 + (list.checkbox ? 4 : 0);
    if (width >= kListWidthLimit) script_error("%s string too long", "@OPTION");
    // Sized in full beforehand: the keys point into these strings, and a vector that grew could
    // move them.
    std::vector<std::string> numbers(size_t(list.count));
    std::vector<const char*> keys(size_t(list.count));
    for (int i = 0; i < list.count; ++i) {
        numbers[size_t(i)] = std::to_string(list.numbers[i]);
        keys[size_t(i)] = numbers[size_t(i)].c_str();
    }
    int chosen =
        choose_item(list.items, list.count, width, list.checked, list.checkbox, "options", keys.data());
    if (chosen < 0) terminate_run(0);
    // A single choice leaves the other options alone, while check boxes add or remove each listed
    // one.
    if (!list.checkbox) {
        option(project, list.numbers[chosen], kSelAdd);
    } else {
        for (int i = 0; i < list.count; ++i)
            option(project, list.numbers[i], list_mark_get(i) ? kSelAdd : kSelRemove);
    }
    release(list);
    clear_window();
    return false;
}

} // namespace

bool get_option(DosHandle handle, Project& project) {
    OptionList list{};
    EMemCalloc(&list.numbers, kOptionsMax, sizeof(uint16_t), "get_option 1");
    EMemCalloc(&list.items, kOptionsMax, sizeof(char*), "get_option 2");
    try {
        return options_block(handle, project, list);
    } catch (const CheckProblem&) {
        // A check reads on after the problem: the list goes now, as a run that ends would let it.
        if (list.items) release(list);
        throw;
    }
}
