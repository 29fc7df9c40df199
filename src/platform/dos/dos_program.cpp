// Where the running program's own file is (the DOS path of its executable).
#include "platform/dos/dos.h"
#include "platform/dos/dos_state.h"

const char* dos_program_path() {
    return dos_state().program_path.c_str();
}
