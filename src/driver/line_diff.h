// What changed between two texts, line by line: the lines only the first has ("-") and only the second
// has ("+"), in the order they come, the lines both keep left out.
#pragma once

#include <string>
#include <vector>

// Lines end at LF, a CR before it going with it; a last line without an end counts as a line.
std::vector<std::string> line_diff(const std::string& before, const std::string& after);
