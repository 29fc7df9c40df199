#include "script/input_list.h"

#include "ui/list.h"
#include "ui/reports.h"

#include <cstring>

void check_description(const char* text, bool checkbox) {
    if (std::strlen(text) > size_t(checkbox ? kCheckDescriptionMax : kDescriptionMax))
        script_error("string too long");
}

int longest_item(char* const* items, int count) {
    int longest = 0;
    for (int i = 0; i < count; ++i) {
        int n = int(std::strlen(items[i]));
        if (n > longest) longest = n;
    }
    return longest;
}

int choose_item(char** items, int count, int width, const bool* checked, bool checkbox) {
    if (checkbox) {
        list_marks_clear();
        for (int i = 0; i < count; ++i)
            if (checked[i]) list_mark_set(i, 1);
    }
    int left = (80 - width) / 2;
    int span = count > 12 ? 12 : count - 1;
    return list_choose(items, 5, left, 5 + span, left + width, count - 1, 0, checkbox ? 1 : 0);
}
