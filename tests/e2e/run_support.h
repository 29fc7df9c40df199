// Support for the tests that run the built program: reading what it left and cutting its screen log.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The screen log's snapshots, header line first: one per key wait and one at the end.
inline std::vector<std::string> snapshots(const std::string& log) {
    std::vector<std::string> shots;
    size_t at = 0;
    while ((at = log.find("=== ", at)) != std::string::npos) {
        size_t next = log.find("\n=== ", at + 1);
        shots.push_back(log.substr(at, next == std::string::npos ? std::string::npos : next + 1 - at));
        if (next == std::string::npos) break;
        at = next + 1;
    }
    return shots;
}

} // namespace e2e
