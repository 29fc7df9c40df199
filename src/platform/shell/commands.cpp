// The internal command table, and /? from it.
#include "platform/shell/commands.h"

#include "platform/shell/console.h"
#include "platform/shell/shell_state.h"

#include <array>

namespace {

// Looks up internal commands by upper-case name and either runs the handler or prints its help.
// find_command returns a pointer into this constant table, which stays valid for the whole run,
// and run_internal takes that entry with the tail. Aliases such as DEL and ERASE share a handler
// but keep separate entries, so each help text shows the name typed. The array's size must equal
// the number of entries: a spare slot would hold a null name, which the lookup would compare with
// a string.
constexpr std::array<ShellCommand, 28> kCommands{{
    {"CALL", cmd_call,
     "Calls one batch program from another.\n\nCALL [drive:][path]filename [batch-parameters]"},
    {"CD", cmd_cd, "Displays the name of or changes the current directory.\n\nCD [drive:][path]\nCD [..]"},
    {"CHDIR", cmd_cd, "Displays the name of or changes the current directory.\n\nCHDIR [drive:][path]"},
    {"CLS", cmd_cls, "Clears the screen.\n\nCLS"},
    {"COPY", cmd_copy,
     "Copies one or more files to another location.\n\n"
     "COPY [/A | /B] source [+ source [+ ...]] [destination] [/A | /B]"},
    {"DEL", cmd_del, "Deletes one or more files.\n\nDEL [drive:][path]filename"},
    {"DIR", cmd_dir,
     "Displays a list of files and subdirectories in a directory.\n\n"
     "DIR [drive:][path][filename] [/W] [/B]"},
    {"ECHO", cmd_echo,
     "Displays messages, or turns command-echoing on or off.\n\nECHO [ON | OFF]\nECHO [message]"},
    {"ERASE", cmd_del, "Deletes one or more files.\n\nERASE [drive:][path]filename"},
    {"EXIT", cmd_exit, "Quits the command interpreter.\n\nEXIT"},
    {"FOR", cmd_for,
     "Runs a specified command for each file in a set of files.\n\n"
     "FOR %variable IN (set) DO command [command-parameters]"},
    {"GOTO", cmd_goto,
     "Directs the command interpreter to a labelled line in a batch program.\n\nGOTO label"},
    {"IF", cmd_if,
     "Performs conditional processing in batch programs.\n\n"
     "IF [NOT] ERRORLEVEL number command\nIF [NOT] string1==string2 command\n"
     "IF [NOT] EXIST filename command"},
    {"MD", cmd_md, "Creates a directory.\n\nMD [drive:]path"},
    {"MKDIR", cmd_md, "Creates a directory.\n\nMKDIR [drive:]path"},
    {"PATH", cmd_path,
     "Displays or sets a search path for executable files.\n\nPATH [[drive:]path[;...]]\nPATH ;"},
    {"PAUSE", cmd_pause, "Suspends processing of a batch program and waits for a key.\n\nPAUSE"},
    {"PROMPT", cmd_prompt, "Changes the command prompt.\n\nPROMPT [text]"},
    {"RD", cmd_rd, "Removes (deletes) a directory.\n\nRD [drive:]path"},
    {"REM", cmd_rem, "Records comments (remarks) in a batch file.\n\nREM [comment]"},
    {"REN", cmd_ren, "Renames a file or files.\n\nREN [drive:][path]filename1 filename2"},
    {"RENAME", cmd_ren, "Renames a file or files.\n\nRENAME [drive:][path]filename1 filename2"},
    {"RMDIR", cmd_rd, "Removes (deletes) a directory.\n\nRMDIR [drive:]path"},
    {"SET", cmd_set, "Displays, sets, or removes environment variables.\n\nSET [variable=[string]]"},
    {"SHIFT", cmd_shift, "Changes the position of replaceable parameters in a batch file.\n\nSHIFT"},
    {"TYPE", cmd_type, "Displays the contents of a text file.\n\nTYPE [drive:][path]filename"},
    {"VER", cmd_ver, "Displays the version.\n\nVER"},
    {"VOL", cmd_vol, "Displays a disk volume label and serial number.\n\nVOL [drive:]"},
}};

} // namespace

// The match is exact, so the caller must upper-case first: "dir" finds nothing. command_name_end
// also probes prefixes with it, so a name added to the table changes how typed words split:
// "CD\DOS" becomes name "CD" and tail "\DOS".
const ShellCommand* find_command(const std::string& upper_name) {
    // Iterates by reference because the entry's address is returned; a copy would be gone by then.
    for (const ShellCommand& c : kCommands)
        if (upper_name == c.name) return &c;
    return nullptr;
}

void run_internal(Shell& shell, const ShellCommand& command, const std::string& tail) {
    size_t start = tail.find_first_not_of(" \t");
    size_t end = tail.find_last_not_of(" \t");
    // The tail " /? " gives start 1 and end 2, so two characters are compared and match, while "/?
    // X" goes to the handler. The npos test must come first, since compare throws on a start
    // beyond an empty or blank tail.
    if (start != std::string::npos && tail.compare(start, end + 1 - start, "/?") == 0) {
        shell_print(shell, std::string(command.help) + "\n");
        return;
    }
    // The handler gets the tail untrimmed, leading separator included.
    command.run(shell, tail);
}
