#include "builtins/builtin_args.h"

#include "runtime/alloc.h"
#include "script/arguments.h"
#include "script/reader.h"
#include "script/strings.h"

char* get_bare_or_listed_text(Project& project, DosHandle handle) {
    if (skip_white(handle) == '"') return get_str(handle, project, 1);
    char* text = nullptr;
    get_args(project, handle, {arg_text(text)});
    return text;
}

char* get_upper_text(Project& project, DosHandle handle) {
    char* text = nullptr;
    get_args(project, handle, {arg_text(text)});
    upcase(text);
    return text;
}

void upcase(char* text) {
    for (; text && *text; ++text) *text = static_cast<char>(to_upper(static_cast<unsigned char>(*text)));
}

void release_text(char*& text) {
    if (text) EMemFree(&text);
}
