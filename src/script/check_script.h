// What the compiler does differently in a check of the script (runtime/check_mode.h): every branch of
// an @If is read, @Goto is noted instead of taken, and after a problem reading takes up again at the
// next line. At the end the names that @Goto gave must be labels and every @If must be closed.
#pragma once

#include "platform/dos/dos.h"
#include "records/project.h"

#include <cstdint>

struct Variable;

constexpr int kCheckIfDepth = 64;
constexpr int kCheckGotos = 256;

struct CheckGoto {
    char name[48]; // the label's variable name
    char written[40];
    uint32_t line;
};

constexpr int kCheckLibraries = 16;

// Where a statement stands among the @If blocks around it: each open block and the branch read.
struct CheckBranches {
    int depth;
    uint32_t blocks[kCheckIfDepth]; // a number for each @If met, in order
    uint8_t branches[kCheckIfDepth];
};

struct CheckLibrary {
    uint32_t line;
    CheckBranches at;
};

struct ScriptCheck {
    int if_depth;
    uint32_t if_lines[kCheckIfDepth]; // where each open @If began
    uint32_t if_count;
    CheckBranches branches;
    int goto_count;
    CheckGoto gotos[kCheckGotos];
    int library_count;
    CheckLibrary libraries[kCheckLibraries];
    int block;           // the block being read at top level, 0 for none
    uint32_t block_line; // where it opened
    bool block_cut;      // it was reported as left open where another block began
};
extern ScriptCheck script_check;

// Reads the label name after @Goto and notes it; the reader stays where it is.
void check_goto(DosHandle handle);
// A @Goto met inside a block: pushed back so that the block is left (true), or in a check noted while
// the block reads on (false).
bool block_goto(DosHandle handle);
// After a problem: forgets a pushed-back token and reads to the end of the line. False at the end of
// the input.
bool check_resume(DosHandle handle);
// Reads on, running nothing, to the keyword closing; problems on the way are passed over.
void check_skip_to(DosHandle handle, Project& project, int closing);
// An @If opens (line), a further branch begins, an @EndIf closes; one without an open @If is passed
// over with a warning, as a run passes it over.
void check_if_opened();
void check_if_branch();
void check_if_closed();
// A @BeginLib: a self-extracting installer reads one library, so a second one that a run could reach
// too (not in another branch of an @If) is a problem.
void check_library_opened();
// A block is read from its opening keyword (the token just read) until it ends. While it is read, a
// problem that another block's opening keyword or the end of the script causes is the block left
// open: that is noted at its opening line instead, and the keyword is left to be read next.
void check_block_opened(int code);
void check_block_ended();
// True once after a block was reported as left open; the reading of the block is over.
bool check_block_was_cut();
// The problems only the whole script shows: a @Goto to no label, an @If never closed.
void check_script_end();
// Past a built-in's argument list without calling it: a check runs nothing.
void check_skip_arguments(DosHandle handle);
// Reads a built-in's arguments in a check, running nothing: the built-ins layer reads them as their
// handlers do. Until one is set every argument list is skipped.
using CheckArgumentReader = void (*)(Project& project, DosHandle handle, Variable& builtin);
void set_check_argument_reader(CheckArgumentReader reader);
void check_builtin_arguments(Project& project, DosHandle handle, Variable& builtin);
