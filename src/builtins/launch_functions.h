// Running programs through the command interpreter.
// Handlers of function-valued built-ins: each reads its own arguments and leaves its result in self.
#pragma once

#include "script/variables.h"

void b_system(Project& project, DosHandle handle, Variable& self); // @SYSTEM
void b_spawn(Project& project, DosHandle handle, Variable& self);  // @SPAWN
