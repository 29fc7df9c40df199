// The option numbers a run has set, held in the Project; group letters are a plain text there.
#pragma once

#include <cstdint>

// One range of set options; a new range goes to the head of the list and ranges are never merged.
struct OptionRange {
    uint16_t low, high; // low <= high
    OptionRange* next;
};
