// The 8.3 wildcard rule of library members: a pattern's base name and extension against a candidate's,
// in upper case. "*" matches any rest, even an empty one; a "?" short of the field's end matches
// exactly one character, while "?" up to the field's end also matches nothing: AB?? matches ABCD but
// neither AB nor ABC, and AB?????? matches AB.
#pragma once

bool match_83(const char* pattern_base, const char* pattern_ext, const char* base, const char* ext);

// Splits name at its first period into a base of at most 8 and an extension of at most 3 characters;
// longer parts are cut.
void split_83(const char* name, char base[9], char ext[4]);
