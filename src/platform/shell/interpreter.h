// The interpreter's running of lines, shared by the entry points and the batch-file commands.
// Internal to the interpreter.
#pragma once

#include <string>
#include <vector>

struct Shell;

// A line as typed or read from a batch file: variables put in, echoed in a batch file while echo is
// on, then run.
void shell_run_line(Shell& shell, const std::string& line, bool from_batch);
// A line whose variables are already in (the command of IF and FOR).
void shell_run_expanded(Shell& shell, const std::string& line);
// Runs the lines of the batch files until no more than depth of them are in progress.
void shell_run_batches(Shell& shell, size_t depth);
// Starts the batch file at the full DOS path: CALL adds it, otherwise it replaces the one running.
void shell_start_batch(Shell& shell, const std::string& path, const std::string& name,
                       const std::string& tail, bool call);
// The program name and tail as an external command: search, then by what the file is.
void shell_run_external(Shell& shell, const std::string& name, const std::string& tail, bool call);
// The prompt as PROMPT says ($P$G without it).
std::string shell_prompt_text();
// The prompt until EXIT, a quit or the end of the input.
void shell_prompt_loop(Shell& shell);

// An interpreter works on a copy of the environment it was started with, as a child program does:
// what SET and PATH change there is gone when it ends.
class ChildEnvironment {
  public:
    ChildEnvironment();
    ~ChildEnvironment();
    ChildEnvironment(const ChildEnvironment&) = delete;
    ChildEnvironment& operator=(const ChildEnvironment&) = delete;

  private:
    std::vector<std::string> saved_;
};
