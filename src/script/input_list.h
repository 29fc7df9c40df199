// The group and option lists: their descriptions, width and place on the screen.
#pragma once

#include "platform/dos/dos.h"
#include "records/project.h"

constexpr int kItemSlot = 80;            // bytes of one description's storage
constexpr int kDescriptionMax = 76;      // characters of a description
constexpr int kCheckDescriptionMax = 73; // in check-box mode, where the mark takes room
constexpr int kListWidthLimit = 76;      // a list this wide is too wide
constexpr int kListWidthMax = 77;        // widest list that fits inside the screen's frame

// The quoted description of a @Set item, after its "=": a registered copy, refused when too long. One
// that runs over its line end has lost its closing quote, which a check names at the opening line.
char* get_description(DosHandle handle, Project& project, bool checkbox);
int longest_item(char* const* items, int count);
// Centred from row 5 on, at most 13 rows; the marks are set from checked in check-box mode. The chosen
// index, or -1 for Esc.
// With a question ("groups", "options") the answers file may choose instead (ui/answers.h); keys are
// the items' short names (group letters, option numbers).
int choose_item(char** items, int count, int width, const bool* checked, bool checkbox,
                const char* question = nullptr, const char* const* keys = nullptr);

// Where @LOCALWINDOW centres the selection lists: a screen row 1-25 and column 1-80; 0, 0 leaves each
// list at its own place.
struct SelectionCentre {
    int row = 0, col = 0;
};
inline SelectionCentre selection_centre;

// Moves a list's rectangle so that its middle stands on the selection centre, when one is set, kept
// inside the screen's frame (rows 1-23, columns 1-78).
void place_list(int& top, int& left, int& bottom, int& right);
