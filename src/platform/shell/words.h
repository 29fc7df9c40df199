// Small text helpers of the internal commands: blanks trimmed, upper case, words of a tail, the
// directory part of a path. Internal to the interpreter.
#pragma once

#include <string>
#include <vector>

std::string trim(const std::string& text);
std::string upper(std::string text);
// The words of a tail, split at blanks and tabs; switches ("/B") are taken out into switches, upper case.
std::vector<std::string> tail_words(const std::string& tail, std::vector<std::string>* switches = nullptr);
// "C:\DIR\" of "C:\DIR\*.TXT", "C:" of "C:X.TXT", "" of "X.TXT".
std::string dir_part(const std::string& path);
// The matches of a find-first pattern with attributes attrs (names only, in the order found).
std::vector<std::string> find_names(const std::string& pattern, uint8_t attrs);
// A number with thousands separated by commas, as DIR writes it.
std::string with_commas(uint64_t value);
