// The two selections that decide which files are installed: the set of group letters and the set of
// option numbers, both held in the Project, and the built-ins that change them.
#pragma once

#include "records/project.h"
#include "records/selections.h"
#include "script/variables.h"

#include <cstdint>

// Operations on either set.
constexpr int kSelQuery = 0, kSelAdd = 1, kSelRemove = 2, kSelFlush = 3;

// letter is folded to upper case first. Query: 1 when it is selected; the others return 0.
int f_setgroups(Project& project, int letter, int operation);
// Query: 1 when one range holds the whole of low to high. Set, clear and flush return 0; any other
// operation stops the run.
int set_option(Project& project, uint16_t low, uint16_t high, int operation);
// set_option for the single number n.
int option(Project& project, uint16_t n, int operation);

// A file entry's @Group item: at least one of its letters is selected (never with no group selected).
bool group_item_passes(Project& project, const char* letters);

// Lets the [= and [! tests of conditions ask these two sets.
void use_selection_queries();
// The handlers of @FlushOptions, @SetOption, @ClearOption, @FlushGroups, @SetGroup, @ClearGroup.
void b_flush_options(Project& project, DosHandle handle, Variable& self);
void b_set_option(Project& project, DosHandle handle, Variable& self);
void b_clear_option(Project& project, DosHandle handle, Variable& self);
void b_flush_groups(Project& project, DosHandle handle, Variable& self);
void b_set_group(Project& project, DosHandle handle, Variable& self);
void b_clear_group(Project& project, DosHandle handle, Variable& self);
// Registers just these six, for a variable table without the other built-ins.
void register_selection_builtins(Project& project);
