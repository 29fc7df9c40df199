// Finding the script: the program opens its own file, which the joining tool made of the executable
// image, the "@ScriptSize NNNNN" header line, the script and the library.
#pragma once

#include "platform/dos/dos.h"
#include "records/project.h"

#include <cstdint>

constexpr uint16_t kPathBufferSize = 260;

struct OpenDataState {
    char* path; // the file that was opened, at most 259 characters; tag "open_data"
    char* cwd;  // tag "open_data"
    char drive; // the drive letter of that path
    bool opened_once;
};
extern OpenDataState open_data_state;

// Opens the program's own file (path, or the name it assumes for itself in the current directory when
// path is null) positioned at the header line; sets @INDRIVE and @SCRIPTFILE. Ends the run when the
// file is the plain executable or cannot be opened.
DosHandle open_data(Project& project, const char* path);

// Where the script lies in the file.
struct ScriptExtent {
    uint32_t start; // the "@" of the header line
    uint32_t end;   // start + the script size: the first library record
};

// The first thing compile does: reads and checks the header line and limits the reader to the script.
// The next token is the script's first. Ends the run for a file that was never joined or is damaged.
ScriptExtent check_script_header(DosHandle handle, Project& project);
