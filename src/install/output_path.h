// Where an entry of the disk list is written: its own full path, or the project directory on the
// output drive followed by its output name.
#pragma once

#include "records/declarations.h"
#include "records/project.h"

#include <cstddef>

char* output_path(const Project& project, const FileEntry& entry, char* out, size_t size);
