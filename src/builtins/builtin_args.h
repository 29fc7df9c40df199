// What several built-ins do with their arguments: the call form that takes one text written bare or in
// a list, upper-casing a file name, and releasing the texts get_args handed over.
#pragma once

#include "platform/dos/dos.h"
#include "records/project.h"
#include "script/variables.h"

// "s, bare or in a list": a quoted string written directly after the name, or "(" one text ")". A
// registered copy.
char* get_bare_or_listed_text(Project& project, DosHandle handle);

// The letter form: "(" ch ")", an @Drive variable, or a letter written straight after the name. The
// letter in upper case; anything else stops the run naming self.
int letter_argument(Project& project, DosHandle handle, const Variable& self);

// "(" one text ")", turned into upper case as the file built-ins use their names. A registered copy.
char* get_upper_text(Project& project, DosHandle handle);

// In place; only the 26 letters change. Null is left alone.
void upcase(char* text);

// Releases a text from get_args or get_str (null when the argument was left out).
void release_text(char*& text);
