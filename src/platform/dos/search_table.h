// Searches in progress (find-first/find-next). The find record's 21 reserved bytes hold the drive, an
// index into this table and a serial number, so a stale or forged record reaches no other search.
#pragma once

#include "platform/dos/dos_state.h"
#include "platform/drives/drive.h"

#include <vector>

struct Search {
    uint32_t serial = 0;
    std::vector<DriveEntry> matches; // filtered by pattern and attributes when the search began
    size_t next = 0;
};

// DOS keeps no list of searches and never closes one; a program that abandons searches must not make
// the table grow without end, so the oldest gives way.
constexpr size_t kMaxSearches = 64;
