// Reading one command line as COMMAND.COM does: variables put in first, then the line cut into the
// commands of a pipe, each with its name, its tail and where its input and output go.
#pragma once

#include <string>
#include <vector>

struct BatchFile;

struct CommandPart {
    std::string name;   // the first word as typed: "DIR", "C:\TOOLS\X.EXE", "C:"
    std::string tail;   // what follows the name, its leading separator kept (the program's tail)
    std::string input;  // "<" file, "" for none
    std::string output; // ">" or ">>" file, "" for none
    bool append = false;
};

struct CommandLine {
    bool quiet = false;             // '@' before the command: the line is not echoed
    std::vector<CommandPart> parts; // two or more: a pipe, each part's output the next one's input
    std::string error;              // a line DOS refuses to run (a redirection without a file)
};

// %NAME% from the environment and %% as %. In a batch file (batch not null) also %0-%9, and a name
// that is not set gives nothing; on a command line a %...% that names no variable stays as typed.
std::string expand_line(const std::string& line, const BatchFile* batch);

CommandLine parse_command_line(const std::string& line);
