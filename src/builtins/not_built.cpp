/*
 * Ends the run with a script error naming the built-in.
 */
#include "builtins/not_built.h"

#include "ui/reports.h"

void not_built(const Variable& self) {
    script_error("%s is not available in this version of the program", self.name);
}
