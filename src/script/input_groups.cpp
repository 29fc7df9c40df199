/*
 * Lets the user pick installation groups from a list built out of a script block. groups_block
 * reads the body, add_group turns its @Set items into list entries, and the choice is applied
 * through f_setgroups once the list is closed. get_groups owns the description storage and
 * releases it when a check problem cuts the block short.
 */
#include "runtime/alloc.h"
#include "runtime/check_mode.h"
#include "runtime/exit_hooks.h"
#include "script/blocks.h"
#include "script/input_body.h"
#include "script/input_list.h"
#include "script/lexer.h"
#include "script/reader.h"
#include "script/selection.h"
#include "script/strings.h"
#include "ui/list.h"
#include "ui/prompts.h"
#include "ui/reports.h"
#include "ui/screen.h"
#include "ui/window.h"

#include <cstring>

namespace {

constexpr int kGroupsMax = 26;

// The arrays run in parallel: one index gives a group's text, letter and starting mark. The items
// point into slots, so freeing that single block ends them all.
struct GroupList {
    char* slots; // kGroupsMax descriptions of kItemSlot bytes, tag "get_groups"
    char* items[kGroupsMax];
    char letters[kGroupsMax];
    bool checked[kGroupsMax];
    int count;
    bool checkbox;
};

void add_group(DosHandle handle, Project& project, GroupList& list) {
    skip_white(handle);
    int letter = to_upper(readch(handle, 1));
    if (!is_letter(letter)) syntax_expected("a group designation letter");
    expect_text(handle, "=");
    char* text = get_description(handle, project, list.checkbox);
    if (list.count == kGroupsMax) script_error("only 26 groups are allowed");
    char* slot = list.slots + list.count * kItemSlot;
    std::strcpy(slot, text);
    EMemFree(&text);
    list.items[list.count] = slot;
    list.letters[list.count] = char(letter);
    // The group's present state is asked for in check-box mode only, so @CheckBox has to stand
    // before the @Set items whose marks should reflect it.
    list.checked[list.count] = list.checkbox && f_setgroups(project, letter, kSelQuery);
    ++list.count;
}

} // namespace

namespace {

bool groups_block(DosHandle handle, Project& project, GroupList& list) {
    for (;;) {
        int code = body_token(handle, project);
        if (code == kTokEndGroups) break;
        if (code == kTokSet) {
            add_group(handle, project, list);
        } else if (code == kTokCheckBox) {
            list.checkbox = true;
        } else if (code == kTokPrompt) {
            skip_item_text(handle, project);
        } else if (body_statement(handle, project, code)) {
            EMemFree(&list.slots);
            return true;
        }
    }
    if (list.count == 0) syntax_expected("@SET");
    // A longest text of 20 characters gives a width of 23, or 27 with room for the check mark.
    int width = longest_item(list.items, list.count) - 1 + 4 + (list.checkbox ? 4 : 0);
    if (width >= kListWidthLimit) {
        script_notice("WARNING: %s string too long", "@SET");
        // The list must stay on the screen and inside the description slots.
        width = kListWidthMax;
    }
    // The second byte stays zero and closes each one-letter key.
    char letters[kGroupsMax][2] = {};
    const char* keys[kGroupsMax] = {};
    for (int i = 0; i < list.count; ++i) {
        letters[i][0] = list.letters[i];
        keys[i] = letters[i];
    }
    int chosen = choose_item(list.items, list.count, width, list.checked, list.checkbox, "groups", keys);
    if (chosen < 0) {
        wputs(notice_box, "Aborting installation");
        show_and_wait(notice_box);
        exit_program();
    }
    // A plain choice adds its group and leaves the others as they were; check boxes settle each
    // listed group, removing the unmarked ones.
    if (!list.checkbox) {
        f_setgroups(project, list.letters[chosen], kSelAdd);
    } else {
        for (int i = 0; i < list.count; ++i)
            f_setgroups(project, list.letters[i], list_mark_get(i) ? kSelAdd : kSelRemove);
    }
    EMemFree(&list.slots);
    clear_window();
    return false;
}

} // namespace

bool get_groups(DosHandle handle, Project& project) {
    GroupList list{};
    EMemCalloc(&list.slots, kGroupsMax, kItemSlot, "get_groups");
    try {
        return groups_block(handle, project, list);
    } catch (const CheckProblem&) {
        // A check reads on after the problem: the list goes now, as a run that ends would let it.
        if (list.slots) EMemFree(&list.slots);
        throw;
    }
}
