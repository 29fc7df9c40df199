#include "builtins/check_arguments.h"

#include "runtime/alloc.h"
#include "runtime/check_mode.h"
#include "script/check_script.h"
#include "script/reader.h"
#include "script/strings.h"

#include <cstring>

namespace {

// Built-ins whose handlers act before they read anything: a bare command is started as soon as it is
// read, and @Exit reads nothing at all.
bool acts_before_reading(Project& project, DosHandle handle, const Variable& builtin) {
    if (std::strcmp(builtin.name, "@EXIT") == 0) {
        check_skip_arguments(handle);
        return true;
    }
    if (std::strcmp(builtin.name, "@SYSTEM") == 0 && skip_white(handle) == '"') {
        char* text = get_str(handle, project, 1);
        if (text) EMemFree(&text);
        return true;
    }
    return false;
}

} // namespace

void read_arguments_for_check(Project& project, DosHandle handle, Variable& builtin) {
    if (acts_before_reading(project, handle, builtin)) return;
    // @Assign reads an assignment, not a list, and a check runs assignments.
    if (std::strcmp(builtin.name, "@ASSIGN") == 0) return builtin.handler(project, handle, builtin);
    // The handler reads its own arguments, as in a run; its first argument reader ends the call.
    check_state.arguments_awaited = true;
    try {
        builtin.handler(project, handle, builtin);
    } catch (const CheckArgumentsRead&) {
    } catch (...) {
        check_state.arguments_awaited = false;
        throw;
    }
    check_state.arguments_awaited = false;
}
