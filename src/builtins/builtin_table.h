// The function-valued built-ins: every name with its result type and handler.
#pragma once

#include "records/project.h"

// Registers the entries from first through last, in the table's order (create_builtins registers them
// in several runs between its other steps).
void register_function_builtins(Project& project, const char* first, const char* last);
