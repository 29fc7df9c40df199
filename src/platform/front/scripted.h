// The scripted front end: keys from a key script instead of a keyboard, for tests and unattended runs.
//
// A key script is a list of words separated by blanks or line ends: key names (Enter, Esc, Tab,
// Backspace, Space, Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, F1-F10, Shift+Tab, Ctrl+ or
// Alt+ with a letter or digit, Ctrl+Left, Ctrl+Right, Ctrl+Home, Ctrl+End, Ctrl+PgUp, Ctrl+PgDn, Shift+,
// Ctrl+ or Alt+ with F1-F10, and Break for Ctrl-Break), single characters typed as themselves, and
// quoted text typed key by key ("C:\APP"; \" and \\ inside quotes). Names are matched without regard to
// case. A # standing alone starts a comment that runs to the line end (type the character as "#").
// PAKVERO_KEYS holds a script, or @FILE to read one from a file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ScriptedKey {
    bool is_break;    // Ctrl-Break: the break signal instead of a key
    uint16_t key;     // the BIOS pair
    std::string name; // as the script wrote it (for the screen log)
};

// false with a message naming the unknown word and where it stands ("ORIGIN:LINE:COLUMN: ...").
bool parse_key_script(std::string_view text, const char* origin, std::vector<ScriptedKey>& keys,
                      std::string& error);

// The BIOS pair of a key name ("Enter", "Alt+I", "F10", ...); false for an unknown name. Break is not a
// key and is not known here.
bool key_for_name(std::string_view name, uint16_t& key);

// Installs the key script as the key source (PAKVERO_KEYS: the script, or @FILE). false with a message.
bool scripted_start(const char* keys_variable, std::string& error);
void scripted_stop();
size_t scripted_keys_left();
// How the next key was written, or "" when the script is exhausted.
std::string scripted_next_key();
