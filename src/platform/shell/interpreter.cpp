// Running lines: echo, redirection and pipes, internal commands and drive changes, batch files line by
// line with the break key's question between them.
#include "platform/shell/interpreter.h"

#include "platform/dos/dos.h"
#include "platform/dos/drive_table.h"
#include "platform/drives/drive.h"
#include "platform/shell/command_line.h"
#include "platform/shell/commands.h"
#include "platform/shell/console.h"
#include "platform/shell/shell_state.h"

#include <cctype>
#include <string>
#include <vector>

namespace {

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool is_console(const std::string& target) {
    std::string name = upper(target);
    return name == "CON" || name == "CON:";
}

// Appending opens the existing file and moves to its end. A missing file falls through to
// creation, while another error is returned at once, so a file that exists but cannot be opened is
// never handed to dos_create.
DosError open_output(const std::string& target, bool append, DosHandle& handle) {
    if (append) {
        DosError e = dos_open(target.c_str(), kOpenWrite, handle);
        if (e == DosError::None) {
            uint32_t end = 0;
            dos_seek(handle, 0, kSeekEnd, end);
            return e;
        }
        if (e != DosError::FileNotFound) return e;
    }
    return dos_create(target.c_str(), 0, handle);
}

// A scratch file for a pipe, where DOS puts them: in TEMP when it names a directory, else in the
// current directory.
std::string pipe_file(int index) {
    std::string dir;
    if (const char* temp = dos_getenv("TEMP")) {
        uint8_t attr = 0;
        if (*temp && dos_get_attr(temp, attr) == DosError::None && (attr & kAttrDirectory)) dir = temp;
    }
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    // Each pipe of a line has its own hundred numbers, so index 1 with n = 2 gives %PIPE102.$$$. A
    // name already in use moves on to the next number; another error ends the search, and the
    // empty result tells run_parsed to give up the line.
    for (int n = 0; n < 100; ++n) {
        std::string name = dir + "%PIPE" + std::to_string(index * 100 + n) + ".$$$";
        DosHandle h = kNoHandle;
        DosError e = dos_create_new(name.c_str(), 0, h);
        if (e == DosError::None) {
            dos_close(h);
            return name;
        }
        if (e != DosError::FileExists) break;
    }
    return "";
}

void change_drive(Shell& shell, char letter) {
    uint8_t drive = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(letter)) - 'A');
    // The interpreter's own drive is one a user may stand on at its prompt, as on DOS; the installer
    // is taken back off it when the interpreter ends.
    if (Drive* d = drive_get(drive); d && d->profile().system)
        dos_state().current_drive = drive;
    else
        dos_select_drive(drive);
    // Both ways of switching are judged by reading the current drive back, as neither result is
    // looked at above.
    if (dos_get_drive() != drive) shell_message(shell, "Invalid drive specification\n");
}

void dispatch(Shell& shell, const std::string& name, const std::string& tail) {
    if (name.empty()) return;
    std::string word = upper(name);
    // The drive letter must stand alone: "c:" with a blank tail changes drive, but with anything
    // after it the word goes on to the command lookup.
    if (word.size() == 2 && word[1] == ':' && std::isalpha(static_cast<unsigned char>(word[0])) &&
        tail.find_first_not_of(" \t") == std::string::npos) {
        change_drive(shell, word[0]);
        return;
    }
    if (const ShellCommand* command = find_command(word)) {
        run_internal(shell, *command, tail);
        return;
    }
    // The name goes on as typed, not in capitals. With call false, a batch file named here takes
    // the place of the one in progress instead of returning to it.
    shell_run_external(shell, name, tail, false);
}

// One command of a line with its input and output in place. What it does not redirect it shares with
// the command that runs it (IF, FOR, a second interpreter).
void run_part(Shell& shell, const CommandPart& part) {
    const DosHandle outer_in = shell.in, outer_out = shell.out;
    // Both start as the outer handles, so a difference at the end means this part opened the
    // handle and must close it. CON as a target counts as no redirection and keeps the outer
    // handle.
    DosHandle in = outer_in, out = outer_out;
    if (!part.input.empty() && !is_console(part.input) &&
        dos_open(part.input.c_str(), kOpenRead, in) != DosError::None) {
        shell_message(shell, "File not found\n");
        return;
    }
    if (!part.output.empty() && !is_console(part.output)) {
        DosError e = open_output(part.output, part.append, out);
        if (e != DosError::None) {
            // This return skips the closing at the end, so an input opened above is closed here.
            if (in != outer_in) dos_close(in);
            shell_message(shell, e == DosError::FailedCritical ? "" : "File creation error\n");
            return;
        }
    }
    shell.in = in;
    shell.out = out;
    dispatch(shell, part.name, part.tail);
    shell.in = outer_in;
    shell.out = outer_out;
    if (in != outer_in) dos_close(in);
    if (out != outer_out) dos_close(out);
}

// Parts run one after another, not side by side, joined by files that are all made before the
// first part runs. A | B | C makes two: A writes pipes[0], B reads it and writes pipes[1], C reads
// that.
void run_parsed(Shell& shell, const CommandLine& line) {
    if (!line.error.empty()) {
        shell_message(shell, line.error + "\n");
        return;
    }
    std::vector<std::string> pipes;
    // Written as i + 1 < size because size() - 1 would wrap round to a huge number for a line
    // without parts.
    for (size_t i = 0; i + 1 < line.parts.size(); ++i) {
        std::string file = pipe_file(static_cast<int>(i));
        if (file.empty()) {
            shell_message(shell, "Intermediate file error during pipe\n");
            for (const std::string& made : pipes) dos_delete(made.c_str());
            return;
        }
        pipes.push_back(file);
    }
    for (size_t i = 0; i < line.parts.size() && !shell.exit; ++i) {
        CommandPart part = line.parts[i];
        // A redirection written on the line wins over the pipe. In A > X | B, A writes to X and B
        // reads a pipe file that is still empty.
        if (i > 0 && part.input.empty()) part.input = pipes[i - 1];
        if (i < pipes.size() && part.output.empty()) {
            part.output = pipes[i];
            part.append = false;
        }
        run_part(shell, part);
    }
    // Reached also when a part set shell.exit and the rest were skipped, so the pipe files do not
    // stay behind.
    for (const std::string& file : pipes) dos_delete(file.c_str());
}

bool is_label(const std::string& line) {
    size_t first = line.find_first_not_of(" \t");
    return first != std::string::npos && line[first] == ':';
}

} // namespace

std::string shell_prompt_text() {
    const char* prompt = dos_getenv("PROMPT");
    std::string text = prompt ? prompt : "$P$G", out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A $ that ends the text has no code after it and is copied as it is.
        if (text[i] != '$' || i + 1 >= text.size()) {
            out.push_back(text[i]);
            continue;
        }
        // The step past the $ takes the code letter too, so an unknown code vanishes whole from
        // the prompt.
        char code = static_cast<char>(std::toupper(static_cast<unsigned char>(text[++i])));
        char cwd[64] = {};
        uint8_t drive = dos_get_drive();
        DosDateTime now = dos_get_date_time();
        char stamp[32];
        switch (code) {
        case 'P':
            // The root's backslash is added here and dos_getcwd supplies what follows: drive 2
            // with DOS gives C:\DOS. If the call fails, the root alone is shown.
            out += std::string(1, static_cast<char>('A' + drive)) + ":\\";
            if (dos_getcwd(0, cwd) == DosError::None) out += cwd;
            break;
        case 'N': out.push_back(static_cast<char>('A' + drive)); break;
        case 'G': out.push_back('>'); break;
        case 'L': out.push_back('<'); break;
        case 'B': out.push_back('|'); break;
        case 'Q': out.push_back('='); break;
        case '$': out.push_back('$'); break;
        case '_': out += "\n"; break;
        case 'E': out.push_back(27); break;
        case 'H': out += "\b \b"; break;
        case 'V': out += "PAKVERO command interpreter"; break;
        case 'T':
            std::snprintf(stamp, sizeof stamp, "%2u:%02u:%02u.%02u", now.hour, now.minute, now.second,
                          now.hundredths);
            out += stamp;
            break;
        case 'D':
            std::snprintf(stamp, sizeof stamp, "%02u-%02u-%04u", now.month, now.day, now.year);
            out += stamp;
            break;
        default: break;
        }
    }
    return out;
}

// For text whose variables are already replaced: expanding it again could change percent signs
// that are now plain text. Nothing is echoed either.
void shell_run_expanded(Shell& shell, const std::string& line) {
    if (shell.exit || is_label(line)) return;
    run_parsed(shell, parse_command_line(line));
}

void shell_run_line(Shell& shell, const std::string& line, bool from_batch) {
    if (shell.exit) return;
    // Points into shell.batches, so it must not be used once the line runs: a command may grow,
    // replace or clear that list.
    const BatchFile* batch = from_batch && !shell.batches.empty() ? &shell.batches.back() : nullptr;
    std::string expanded = expand_line(line, batch);
    // Tested after expansion, so a line that becomes blank or a label through its variables is
    // dropped without being echoed.
    if (is_label(expanded) || expanded.find_first_not_of(" \t") == std::string::npos) return;
    CommandLine parsed = parse_command_line(expanded);
    if (from_batch && shell.echo && !parsed.quiet) {
        size_t first = expanded.find_first_not_of(" \t");
        shell_print(shell, "\n" + shell_prompt_text() + expanded.substr(first) + "\n");
    }
    run_parsed(shell, parsed);
}

// No line of the file runs here. It is only put on shell.batches, and shell_run_batches reads it
// from there.
void shell_start_batch(Shell& shell, const std::string& path, const std::string& name,
                       const std::string& tail, bool call) {
    BatchFile batch;
    batch.path = path;
    batch.args.push_back(name);
    for (const std::string& word : batch_split(tail)) batch.args.push_back(word);
    batch.echo_before = shell.echo;
    if (call || shell.batches.empty()) {
        // Levels of outer interpreters count as well, so batch files and interpreters that start
        // each other in turn still meet the limit.
        if (shell.outer_levels + shell.batches.size() >= kMaxNesting) {
            shell_message(shell, "Insufficient memory\n");
            return;
        }
        shell.batches.push_back(batch);
        return;
    }
    // The replaced file's saved echo state is carried over. If A switched echo off and then runs B
    // by name, shell.echo is already off, but B's end must bring back the state from before A.
    batch.echo_before = shell.batches.back().echo_before;
    shell.batches.back() = batch;
}

// Runs until no more than depth batch files are left, so a caller can finish those above its own;
// 0 runs them all.
void shell_run_batches(Shell& shell, size_t depth) {
    while (shell.batches.size() > depth && !shell.exit) {
        // The request to abort is taken and cleared in one go, so it stops the batch files once;
        // the break question is then not asked.
        bool stop = shell.abort;
        shell.abort = false;
        if (shell_quit_pending()) {
            shell.exit = true;
            shell.last_code = kNoExitCode;
            break;
        }
        dos_check_break();
        if (shell_quit_key()) continue;
        if (!stop && shell_take_break()) {
            shell_console(shell, "^C\n");
            stop = shell_ask_yes_no(shell, "Terminate batch job (Y/N)? ");
        }
        std::string line;
        BatchRead read = stop ? BatchRead::End : batch_read_line(shell.batches.back(), line);
        if (read == BatchRead::Missing) {
            shell_message(shell, "Batch file missing\n");
            stop = true;
        }
        if (stop) {
            // Every batch file in progress ends with the one that was stopped.
            shell.echo = shell.batches.front().echo_before;
            // This empties the list even below depth, so a caller cannot count on its own batch
            // file still being there afterwards.
            shell.batches.clear();
            break;
        }
        if (read == BatchRead::End) {
            // Echo comes back only with the last file's end; a called file that switches it off
            // leaves it off for its caller.
            if (shell.batches.size() == 1) shell.echo = shell.batches.back().echo_before;
            shell.batches.pop_back();
            continue;
        }
        shell_run_line(shell, line, true);
    }
}
