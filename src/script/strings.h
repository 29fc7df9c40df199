// Values read out of script text: quoted strings with escapes and substitution, unquoted file names,
// and the expected-text check. Typed argument lists are in script/arguments.h.
#pragma once

#include "platform/dos/dos.h"
#include "records/project.h"

#include <cstdint>

constexpr int kStringMax = 1500;  // a quoted string stops the run when it reaches this length
constexpr int kFileNameMax = 260; // characters of an unquoted file name

// Reads a quoted string; a registered copy. With evaluate off references are read over, not used.
char* get_str(DosHandle handle, Project& project, int evaluate);
// Reads an unquoted file name; a registered copy.
char* get_fname(Project& project, DosHandle handle, int evaluate);
// Skips white space and comments, then demands the characters of text.
void expect_text(DosHandle handle, const char* text);
bool legal_fname_char(int c);

// The shared buffers of the two readers.
struct StringBuffers {
    char* string; // kStringMax bytes, tag "get_str"
    char* name;   // kFileNameMax + 1 bytes, tag "get_fname"
};
extern StringBuffers string_buffers;

// The argument save area: the text built so far is kept here around every nested reference, which
// may read strings of its own through the shared buffers.
constexpr uint16_t kArgSaveSize = 2000;
struct ArgSaveArea {
    char* base; // kArgSaveSize bytes, tag "init"
    uint16_t top;
};
extern ArgSaveArea arg_save_area;
void init_arg_save_area();
// Pushes length bytes of text (with room for 2 more); stops the run beyond limit. Returns the place.
uint16_t arg_save_push(const char* text, uint16_t length, uint16_t limit);
// Copies the saved text back into out and releases its place.
void arg_save_pop(uint16_t place, char* out, uint16_t length);
