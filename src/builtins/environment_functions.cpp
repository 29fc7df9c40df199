// The installer's own environment, which the programs it starts later inherit.
#include "builtins/builtin_args.h"
#include "builtins/file_functions.h"
#include "files/env_store.h"
#include "files/file_ops.h"
#include "runtime/alloc.h"
#include "script/arguments.h"

#include <cstdio>
#include <cstring>

void b_setenv(Project& project, DosHandle handle, Variable&) {
    char *name = nullptr, *value = nullptr;
    get_args(project, handle, {arg_text(name), arg_optional(), arg_text(value)});
    upcase(name);
    const char* given = value ? value : "";
    size_t size = std::strlen(name) + std::strlen(given) + 2;
    // Cut to what the store could never hold anyway: it refuses the text with its own message.
    if (size > 4 * kEnvStoreSize) size = 4 * kEnvStoreSize;
    char* entry = nullptr;
    EMemCalloc(&entry, 1, static_cast<uint16_t>(size), "f_setenv: allocating final string memory");
    std::snprintf(entry, size, "%s=%s", name, given);
    putenv_store(entry);
    EMemFree(&entry);
    release_text(name);
    release_text(value);
}

void b_getenv(Project& project, DosHandle handle, Variable& self) {
    char* name = get_bare_or_listed_text(project, handle);
    upcase(name);
    const char* value = *name ? env_lookup(name) : nullptr;
    set_var_text(self, value ? value : "");
    release_text(name);
}
