// The independent tools some tests compare against: a missing one skips its test, unless
// PAKVERO_REQUIRE_PEERS=1 (as in CI), where it fails.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace peers {

inline bool have(const char* tool) {
    return std::system(("command -v " + std::string(tool) + " > /dev/null 2>&1").c_str()) == 0;
}

inline bool required() {
    const char* v = std::getenv("PAKVERO_REQUIRE_PEERS");
    return v && std::string(v) == "1";
}

} // namespace peers

#define REQUIRE_PEER(tool)                                                                                   \
    do {                                                                                                     \
        if (!peers::have(tool)) {                                                                            \
            if (peers::required()) FAIL() << tool << " is not installed";                                    \
            GTEST_SKIP() << tool << " is not installed";                                                     \
        }                                                                                                    \
    } while (0)
