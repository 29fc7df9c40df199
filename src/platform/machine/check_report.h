// The findings of a publisher's check of the script. PAKVERO_CHECK names the host file that receives
// them, one line each, for the joining tool to read; without the setting the run is an ordinary one.
#pragma once

#include <string>

// True when the run is a check (PAKVERO_CHECK is set and not empty).
bool check_requested();
// Appends one line to the findings file, creating it afresh on the first line of the run.
void check_report_line(const std::string& line);
