// Answers by question for an unattended run. PAKVERO_ANSWERS names a TOML file that answers each
// question by what it asks, not by keystroke position:
//   drive = "C"                  the output drive (@GetOutDrive)
//   subdir = "\\STARS"           the subdirectory (@GetSubdir, @GetDir)
//   disk_type = "hard"           "hard" or "floppy", when a drive's kind must be asked
//   groups = ["A", "Manual"]     the groups chosen (@GetGroups): letters or item texts
//   options = [1, "Sound"]       the options chosen (@GetOption): numbers or item texts
//   [input]                      @GetString, @GetQString, @GetInteger by the variable they set
//   NAME = "Ada"
//   [yes_no]                     yes/no questions by name: overwrite, skip_damaged, assume_space, terminate,
//                                modify_autoexec, modify_config, boot_floppy
//   overwrite = false
// Every key is checked when the file is read; a wrong one stops the program before it does anything.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class AnswerKind { None, Text, Number, Flag, List };

struct Answer {
    AnswerKind kind = AnswerKind::None;
    std::string text;              // Text; Number as written in decimal too
    int64_t number = 0;            // Number
    bool flag = false;             // Flag
    std::vector<std::string> list; // List (numbers in decimal); a lone text or number is a list of one
    uint32_t line = 0;             // where the file gives it
};

// Reads the file PAKVERO_ANSWERS names (nothing without the setting). False with a message such as
// "answers file a.toml:3: key yes_no.overwrite: expected true or false".
bool answers_start(std::string& error);
// The same from a text (tests); name is how messages call the file.
bool answers_load_text(const std::string& text, const std::string& name, std::string& error);
void answers_stop();
bool answers_active();
// The answer to a question: "drive", "subdir", "disk_type", "groups", "options", "input.NAME" (the
// variable's name in upper case, without its @), "yes_no.NAME". Kind None when the file has none.
Answer answers_lookup(const std::string& question);
// Whether a key script may answer what the file does not (PAKVERO_KEYS is set).
bool answers_keys_given();
// Reports a question the file does not answer on the standard error stream, with the last screen.
void answers_report_missing(const std::string& message);
