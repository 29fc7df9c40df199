// The interpreter's console: what it writes goes through the DOS handle of the command's output (the
// screen through the BIOS, or a file it was redirected to); keys come from its input.
#pragma once

#include <cstdint>
#include <string_view>

struct Shell;

// Line feeds become CR LF, as DOS text is written.
void shell_print(Shell& shell, std::string_view text);
// Bytes as they are, to the command's output (TYPE).
void shell_write(Shell& shell, std::string_view bytes);
// Messages of the interpreter ("File not found"): with the command's output, as DOS writes them.
void shell_message(Shell& shell, std::string_view text);
// Questions and what is typed at them: on the console whatever the output.
void shell_console(Shell& shell, std::string_view text);
// A character from the command's input: a key, or the next byte of the file it reads; 0 at the end
// of a file.
char shell_read_char(Shell& shell);
// Writes the question and waits for Y or N (either case); a break or the end of the input is N.
bool shell_ask_yes_no(Shell& shell, std::string_view question);
// A line typed at the prompt, with Backspace and Esc as DOS's line input has them; false when the
// input has ended.
bool shell_read_line(Shell& shell, std::string& line);
