/*
 * Holds the script variables in a hash table with one chain per bucket, newest entry first. Names
 * are stored in upper case and compared without regard to case. find_var just searches, while
 * lookup_var also runs a built-in's handler, which can read its arguments from the script at the
 * current position, before the variable is returned.
 */
#include "script/variables.h"

#include "runtime/alloc.h"
#include "runtime/check_mode.h"
#include "script/check_script.h"
#include "script/reader.h"
#include "ui/reports.h"

VariableTable variable_table;

namespace {

bool same_name(const char* a, const char* b) {
    while (*a && to_upper(static_cast<unsigned char>(*a)) == to_upper(static_cast<unsigned char>(*b)))
        ++a, ++b;
    return *a == 0 && *b == 0;
}

} // namespace

uint16_t variable_hash(const char* name) {
    // A leading @ is left out of the hash, though same_name still compares it; a lone @ is hashed
    // as it is.
    if (name[0] == '@' && name[1]) ++name;
    uint32_t h = 0;
    for (; *name; ++name) {
        // Names are stored in upper case; hashing the upper-case form lets any spelling find them.
        h = (h << 4) ^ uint32_t(to_upper(static_cast<unsigned char>(*name)));
        // Folds the top four bits back in and clears them, so the next shift loses nothing:
        // 10000041h becomes 51h.
        uint32_t g = h & 0xF0000000u;
        if (g) {
            h ^= g >> 24;
            h &= ~g;
        }
    }
    return uint16_t(h % kVariableBuckets);
}

// Does not look for an existing name: a duplicate goes in front and hides the older entry from
// find_var.
Variable* insert_var(Project&, const char* name, uint16_t type, uint8_t flags) {
    Variable* var = nullptr;
    EMemCalloc(&var, 1, sizeof(Variable), "insert_var");
    __EMemPerm(&var->name, name);
    for (char* p = var->name; *p; ++p) *p = char(to_upper(static_cast<unsigned char>(*p)));
    var->type = type;
    var->flags = flags;
    uint16_t bucket = variable_hash(var->name);
    var->next = variable_table.heads[bucket];
    variable_table.heads[bucket] = var;
    return var;
}

Variable* register_builtin(Project& project, const char* name, uint16_t type, VariableHandler handler) {
    Variable* var = insert_var(project, name, type, kVarFunction | kVarReadOnly);
    var->handler = handler;
    return var;
}

Variable* find_var(const char* name) {
    for (Variable* var = variable_table.heads[variable_hash(name)]; var; var = var->next)
        if (same_name(var->name, name)) return var;
    return nullptr;
}

Variable* lookup_var(Project& project, DosHandle handle, const char* name, int evaluate) {
    Variable* var = find_var(name);
    if (var && evaluate && (var->flags & kVarFunction) && var->handler) {
        if (check_state.active)
            check_builtin_arguments(project, handle, *var); // a check runs no built-in
        else
            var->handler(project, handle, *var);
    }
    return var;
}

Variable* get_var(Project&, const char* name) {
    Variable* var = find_var(name);
    if (!var) script_error("Nonexistent variable \"%s\" referenced!", name);
    return var;
}

void set_var_text(Variable& var, const char* text) {
    char* copy = nullptr;
    // Copied before the old text is freed, so text may be the variable's own. Null is stored as an
    // empty string.
    __EMemPerm(&copy, text ? text : "");
    if (var.text) EMemFree(&var.text);
    var.text = copy;
}
