// The check of a script before it is joined: the installer itself reads the whole script in its check
// mode (PAKVERO_CHECK), and its findings are set against the libraries: every @File name must be a
// member, and no @Size may promise less than the member installs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bindler {

struct CheckRequest {
    std::string installer;              // the installer's executable
    std::vector<uint8_t> joined;        // installer, header line, script and library, as they will be joined
    std::string combined_name;          // the DOS name the joined file carries (SETUP.EXE)
    std::string script_name;            // how the problems name the script (the publisher's file name)
    std::vector<std::string> libraries; // host paths; empty when none were given
};

enum class CheckOutcome { Clean, Problems, NotRun };

// Runs the check and prints every problem on standard error as "SCRIPT:LINE: text", and what the
// installer would pass over as "SCRIPT:LINE: warning: text"; warnings alone leave the script Clean.
// NotRun (with the reason in why) when the installer could not run the check at all.
CheckOutcome check_script(const CheckRequest& request, std::string& why);

} // namespace bindler
