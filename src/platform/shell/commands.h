// The internal commands of the interpreter: one table that dispatch and /? share.
#pragma once

#include <string>

struct Shell;

// tail: what follows the command name, as typed (after variables were put in, redirections taken out).
using CommandHandler = void (*)(Shell& shell, const std::string& tail);

struct ShellCommand {
    const char* name;
    CommandHandler run;
    const char* help; // what /? shows: one line, then the usage
};

// The command of an upper-case name, or null.
const ShellCommand* find_command(const std::string& upper_name);

// Runs the command; "/?" as its whole tail shows its help instead.
void run_internal(Shell& shell, const ShellCommand& command, const std::string& tail);

// The handlers, by room: directories and volumes, files, the session, batch files.
void cmd_cd(Shell&, const std::string&);
void cmd_md(Shell&, const std::string&);
void cmd_rd(Shell&, const std::string&);
void cmd_dir(Shell&, const std::string&);
void cmd_vol(Shell&, const std::string&);
void cmd_del(Shell&, const std::string&);
void cmd_copy(Shell&, const std::string&);
void cmd_ren(Shell&, const std::string&);
void cmd_type(Shell&, const std::string&);
void cmd_echo(Shell&, const std::string&);
void cmd_set(Shell&, const std::string&);
void cmd_path(Shell&, const std::string&);
void cmd_prompt(Shell&, const std::string&);
void cmd_cls(Shell&, const std::string&);
void cmd_ver(Shell&, const std::string&);
void cmd_rem(Shell&, const std::string&);
void cmd_pause(Shell&, const std::string&);
void cmd_exit(Shell&, const std::string&);
void cmd_goto(Shell&, const std::string&);
void cmd_shift(Shell&, const std::string&);
void cmd_call(Shell&, const std::string&);
void cmd_if(Shell&, const std::string&);
void cmd_for(Shell&, const std::string&);
