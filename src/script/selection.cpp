/*
 * Keeps two selections in the Project: group letters as a C string in no set order, option numbers
 * as a linked list of inclusive ranges that may overlap. The script built-ins read their arguments
 * and pass an operation code to f_setgroups or set_option, which carry out the change. Conditions
 * reach the same two functions through the query adapters that use_selection_queries hands over. A
 * null string or list means that nothing is selected, so neither needs setting up before the first
 * add.
 */
#include "script/selection.h"

#include "runtime/alloc.h"
#include "script/arguments.h"
#include "script/expressions.h"
#include "script/reader.h"
#include "script/variables.h"
#include "ui/reports.h"

#include <cstring>

namespace {

constexpr int kGroupLettersMax = 26;

// An adapter fixed to kSelQuery, so that a condition can ask about the set but not change it.
int group_query(Project& project, uint8_t letter) {
    return f_setgroups(project, letter, kSelQuery);
}

int option_query(Project& project, uint16_t number) {
    return option(project, number, kSelQuery);
}

// Links the range in at the head without merging it or looking for overlaps; set_option checks
// first whether the numbers are already held.
void add_range(Project& project, uint16_t low, uint16_t high) {
    OptionRange* range = nullptr;
    EMemCalloc(&range, 1, sizeof(OptionRange), "set_option: allocating new option");
    range->low = low;
    range->high = high;
    range->next = project.option_ranges;
    project.option_ranges = range;
}

// Takes low to high out of every range: inside ones go, end overlaps shrink, a middle hit splits.
void clear_range(Project& project, uint16_t low, uint16_t high) {
    // link is the address of the pointer that leads to the current range, so the first range and a
    // later one are unlinked by the same assignment.
    OptionRange** link = &project.option_ranges;
    while (OptionRange* range = *link) {
        if (range->high < low || range->low > high) {
            link = &range->next;
            continue;
        }
        // With a range of 10 to 20, clearing 13 to 15 keeps both ends (10 to 12 and 16 to 20),
        // clearing 5 to 12 keeps 13 to 20, and clearing 5 to 30 removes it.
        bool keeps_below = range->low<low, keeps_above = range->high> high;
        if (!keeps_below && !keeps_above) {
            *link = range->next;
            // link stays where it is, since it already leads to the range after the removed one.
            EMemFree(&range);
            continue;
        }
        // The bounds computed below cannot wrap: keeps_below means low is at least 1, and
        // keeps_above means high is below 65535.
        if (keeps_below && keeps_above) {
            uint16_t top = range->high;
            range->high = uint16_t(low - 1);
            add_range(project, uint16_t(high + 1), top);
            // The new range went to the head, before the link; the walk goes on after this one.
        } else if (keeps_below) {
            range->high = uint16_t(low - 1);
        } else {
            range->low = uint16_t(high + 1);
        }
        link = &range->next;
    }
}

} // namespace

void b_flush_options(Project& project, DosHandle handle, Variable&) {
    get_optional_empty_args(project, handle);
    set_option(project, 0, 0, kSelFlush);
}

void b_set_option(Project& project, DosHandle handle, Variable&) {
    uint16_t a = 0, b = 0;
    int given = get_args(project, handle, {arg_word(a), arg_optional(), arg_word(b)});
    // A second number counts when it is the larger: (5, 9) selects 5 to 9, while (9, 5) and (9)
    // both select 9 alone.
    if (given > 1 && b > a)
        set_option(project, a, b, kSelAdd);
    else
        option(project, a, kSelAdd);
}

void b_clear_option(Project& project, DosHandle handle, Variable&) {
    uint16_t n = 0;
    get_args(project, handle, {arg_word(n)});
    option(project, n, kSelRemove);
}

void b_flush_groups(Project& project, DosHandle handle, Variable&) {
    get_optional_empty_args(project, handle);
    f_setgroups(project, 0, kSelFlush);
}

void b_set_group(Project& project, DosHandle handle, Variable&) {
    uint8_t letter = 0;
    get_args(project, handle, {arg_char(letter)});
    f_setgroups(project, letter, kSelAdd);
}

void b_clear_group(Project& project, DosHandle handle, Variable&) {
    uint8_t letter = 0;
    get_args(project, handle, {arg_char(letter)});
    f_setgroups(project, letter, kSelRemove);
}

int f_setgroups(Project& project, int letter, int operation) {
    letter = to_upper(letter);
    char*& set = project.group_letters;
    // The test for 0 is needed because strchr would find the terminator and report letter 0 as
    // selected.
    char* found = set && letter ? std::strchr(set, letter) : nullptr;
    switch (operation) {
    case kSelQuery: return found ? 1 : 0;
    case kSelAdd: {
        if (found || letter == 0) return 0;
        if (!set) EMemCalloc(&set, 1, kGroupLettersMax + 1, "f_setgroups: allocating new group list");
        size_t n = std::strlen(set);
        // The block starts zeroed and a removal writes its zero back, so the byte after the new
        // letter is already the terminator.
        if (n < size_t(kGroupLettersMax)) set[n] = char(letter); // only letters come here: at most 26
        return 0;
    }
    case kSelRemove: {
        if (!found) return 0;
        // Taking A from "ACD" gives "DC".
        size_t n = std::strlen(set);
        if (n == 1) {
            EMemFree(&set);
            return 0;
        }
        *found = set[n - 1]; // the last letter takes its place; order carries no meaning
        set[n - 1] = 0;
        return 0;
    }
    case kSelFlush:
        if (set) EMemFree(&set);
        return 0;
    default: return 0;
    }
}

int set_option(Project& project, uint16_t low, uint16_t high, int operation) {
    // One range must cover the whole request: with 1 to 5 and 6 to 9 held separately, a query for
    // 4 to 7 answers 0, and an add of 4 to 7 links in a third, overlapping range. That is why
    // clear_range walks the whole list instead of stopping at its first hit.
    auto held = [&] {
        for (OptionRange* r = project.option_ranges; r; r = r->next)
            if (r->low <= low && high <= r->high) return true;
        return false;
    };
    switch (operation) {
    case kSelQuery: return held() ? 1 : 0;
    case kSelAdd:
        if (!held()) add_range(project, low, high);
        return 0;
    case kSelRemove: clear_range(project, low, high); return 0;
    case kSelFlush:
        while (OptionRange* range = project.option_ranges) {
            project.option_ranges = range->next;
            EMemFree(&range);
        }
        return 0;
    default: script_error("Internal error: Unknown option() command");
    }
}

int option(Project& project, uint16_t n, int operation) {
    return set_option(project, n, n, operation);
}

bool group_item_passes(Project& project, const char* letters) {
    if (!project.group_letters) return false;
    for (const char* p = letters; *p; ++p)
        if (f_setgroups(project, static_cast<unsigned char>(*p), kSelQuery)) return true;
    return false;
}

void use_selection_queries() {
    set_selection_queries({group_query, option_query});
}

void register_selection_builtins(Project& project) {
    register_builtin(project, "@FLUSHOPTIONS", kVarAction, b_flush_options);
    register_builtin(project, "@SETOPTION", kVarAction, b_set_option);
    register_builtin(project, "@CLEAROPTION", kVarAction, b_clear_option);
    register_builtin(project, "@FLUSHGROUPS", kVarAction, b_flush_groups);
    register_builtin(project, "@SETGROUP", kVarAction, b_set_group);
    register_builtin(project, "@CLEARGROUP", kVarAction, b_clear_group);
}
