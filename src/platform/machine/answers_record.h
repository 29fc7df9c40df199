// The answers a run was given at the terminal or by its key script, written to the file PAKVERO_RECORD
// names in the answers file's own form (platform/machine/answers_file.h), so that replaying it answers
// the same questions the same way. The file is written afresh after every answer, so a run that dies
// leaves what it was told so far.
#pragma once

#include <string>
#include <vector>

// Question names as the answers file has them: "drive", "groups", "input.WHO", "yes_no.overwrite".
// Texts are UTF-8. A question asked twice keeps its last answer; a list adds the names it did not
// hold yet, since one list answers every block of its kind.
void answers_record_text(const std::string& question, const std::string& text);
void answers_record_number(const std::string& question, long long number);
void answers_record_flag(const std::string& question, bool flag);
void answers_record_list(const std::string& question, const std::vector<std::string>& names);
