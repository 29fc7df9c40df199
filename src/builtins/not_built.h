// Stands in for a built-in whose handler is still to come: the run stops with a message naming it.
#pragma once

#include "script/variables.h"

[[noreturn]] void not_built(const Variable& self);
