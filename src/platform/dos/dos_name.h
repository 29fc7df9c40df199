// DOS file names: the 8.3 form, the characters DOS allows, and find-first wildcard matching.
#pragma once

#include "dosform/dos_names.h" // dos_name_char

#include <string>
#include <string_view>

// Parses one path component into its upper-case 8.3 text ("NAME.EXT"). Over-long parts are cut to 8
// and 3 characters, as DOS cuts them. False for "", ".", "..", a second dot or a character DOS refuses;
// '*' and '?' are accepted only when wildcards is set.
bool dos_parse_name(std::string_view component, bool wildcards, std::string& name);

// The host name of a directory entry as DOS shows it: upper case when it is a valid 8.3 name exactly as
// it stands (no cutting); false when DOS cannot see it at all.
bool dos_name_from_host(std::string_view host, std::string& name);

// The 11-character directory form ("NAME    EXT"), with '*' spread to '?' up to the end of its part.
std::string dos_fcb_form(std::string_view name);

// Find-first matching: pattern and name are 8.3 texts; '?' matches any character or the padding.
// So "*" alone matches only names without an extension, "*.*" every name.
bool dos_name_matches(std::string_view pattern, std::string_view name);

bool dos_has_wildcards(std::string_view name);

// DOS device names (CON, NUL, AUX, PRN, COM1-4, LPT1-3, CLOCK$) whatever the extension.
bool dos_is_device_name(std::string_view name);
