// Searches in progress (find-first/find-next): the find record's reserved bytes hold an index into this
// table and a serial number, so a stale or forged record cannot reach another search.
#pragma once

#include "platform/dos_state.h"
#include "platform/drive.h"

#include <vector>

struct Search {
    uint32_t serial = 0;
    std::vector<DriveEntry> matches; // already filtered by pattern and attributes
    size_t next = 0;
};
