// The function-valued built-ins: every name with its result type and handler.
#pragma once

#include "records/project.h"

void register_function_builtins(Project& project);
