// toml++ as the settings files read it, and the one way they parse a text. The library's parser takes
// some facts about the text for granted and checks them only with assert (a Debug build aborts) or not
// at all (in Release they become hints to the optimiser, which a broken one turns into undefined
// behaviour). Here such a check notes its failure in every build, and a parse that met one is refused
// as the text's error: no text can abort the program or mislead the compiler.
#pragma once

#include <string>

inline bool& toml_check_failed() {
    static bool failed = false;
    return failed;
}

// The library's settings come first; its own choice of checks (by NDEBUG) is then replaced before any
// of its code is read.
#include <toml++/impl/preprocessor.h>
#undef TOML_ASSERT
#undef TOML_ASSERT_ASSUME
#define TOML_ASSERT(expr) ((expr) ? static_cast<void>(0) : static_cast<void>(toml_check_failed() = true))
#define TOML_ASSERT_ASSUME(expr) TOML_ASSERT(expr)
#include <toml++/toml.h>

// The table of text, or false with the reason in error: "<what> <name>:<line>: <description>" (what:
// "machine profile", "answers file").
bool toml_read(const std::string& text, const std::string& name, const char* what, toml::table& out,
               std::string& error);
