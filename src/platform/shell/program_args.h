// A command tail as a host program's arguments, split as DOS C start-up code splits it.
#pragma once

#include <string>
#include <vector>

// Blanks and tabs separate; double quotes group and are dropped; backslashes stay, except that
// backslashes before a double quote are halved and an odd one makes the quote a plain character.
std::vector<std::string> split_tail(const std::string& tail);
