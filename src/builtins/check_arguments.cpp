/*
 * Moves the script reader past a built-in's arguments during a check, releasing whatever text it
 * reads on the way. A table of names picks out the built-ins with a call form of their own, and
 * the rest end at the common skip on the last line.
 */
#include "builtins/check_arguments.h"

#include "builtins/builtin_args.h"
#include "script/check_script.h"
#include "script/reader.h"
#include "script/strings.h"

#include <cstring>

namespace {

enum class CallForm { BareText, BareCommand, Letter };

struct FormOf {
    const char* name;
    CallForm form;
};

constexpr FormOf kForms[] = {
    {"@EXISTS", CallForm::BareText}, {"@GETENV", CallForm::BareText}, {"@SYSTEM", CallForm::BareCommand},
    {"@DISKSIZE", CallForm::Letter}, {"@DISKFREE", CallForm::Letter},
};

} // namespace

void read_arguments_for_check(Project& project, DosHandle handle, const Variable& builtin) {
    for (const FormOf& f : kForms) {
        if (std::strcmp(f.name, builtin.name) != 0) continue;
        switch (f.form) {
        case CallForm::BareText: {
            char* text = get_bare_or_listed_text(project, handle);
            release_text(text);
            return;
        }
        case CallForm::BareCommand:
            // A bare command, or a list; neither is also allowed.
            if (skip_white(handle) == '"') {
                char* text = get_str(handle, project, 1);
                release_text(text);
                return;
            }
            // No opening quote means a list, which the skip after the loop reads.
            break;
        case CallForm::Letter: letter_argument(project, handle, builtin); return;
        }
        // A name has one row, so the search stops at its match.
        break;
    }
    check_skip_arguments(handle);
}
