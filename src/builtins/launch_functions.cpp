#include "builtins/launch_functions.h"

#include "builtins/not_built.h"

void b_system(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_spawn(Project&, DosHandle, Variable& self) {
    not_built(self);
}
