/*
 * Holds the shared disk block state and clears it on request.
 */
#include "script/disk_state.h"

DiskBlockState disk_state;

void reset_disk_state() {
    disk_state = DiskBlockState{};
}
