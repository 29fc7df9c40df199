// The selection list: a column of item texts in a block frame, a highlight bar moved with the cursor
// keys, and in check-box mode a YES/NO mark on every item, kept in a bit set that the caller fills
// before and reads after.
#pragma once

// items: texts of at most 76 characters; in check-box mode each must have room for right - left + 1
// characters, because the mark is written into the text while the list runs. Returns the chosen index,
// or -1 for Esc or an empty list (last < 0).
int list_choose(char** items, int top, int left, int bottom, int right, int last, int preselected,
                int checkbox);

int list_mark_get(int index);
int list_mark_set(int index, int on); // returns the new bit
void list_marks_clear();
void list_reset(); // forgets the mark set (vinit; its block goes with the allocator's release)
