// The scripted front end: keys read from a key script, for tests and unattended runs.
#include "platform/front/scripted.h"

#include "platform/bios/keyboard.h"
#include "platform/dos/dos.h"
#include "platform/front/keydecode.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace {

struct NamedKey {
    const char* name;
    uint16_t key;
};

constexpr NamedKey kNames[] = {
    {"enter", 0x1C0D},    {"return", 0x1C0D},    {"esc", 0x011B},        {"escape", 0x011B},
    {"tab", 0x0F09},      {"shift+tab", 0x0F00}, {"backspace", 0x0E08},  {"bs", 0x0E08},
    {"space", 0x3920},    {"up", 0x4800},        {"down", 0x5000},       {"left", 0x4B00},
    {"right", 0x4D00},    {"home", 0x4700},      {"end", 0x4F00},        {"pgup", 0x4900},
    {"pgdn", 0x5100},     {"ins", 0x5200},       {"insert", 0x5200},     {"del", 0x5300},
    {"delete", 0x5300},   {"ctrl+left", 0x7300}, {"ctrl+right", 0x7400}, {"ctrl+home", 0x7700},
    {"ctrl+end", 0x7500}, {"ctrl+pgup", 0x8400}, {"ctrl+pgdn", 0x7600},  {"ctrl+enter", 0x1C0A},
};

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "f1" to "f10" with a modifier in xterm's numbering.
bool function_key(std::string_view name, int modifier, uint16_t& key) {
    if (name.size() < 2 || name.size() > 3 || name[0] != 'f') return false;
    int n = 0;
    for (char c : name.substr(1)) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        n = n * 10 + (c - '0');
    }
    key = bios_function_key(n, modifier);
    return key != 0;
}

struct State {
    std::vector<ScriptedKey> keys;
    size_t next = 0;
    bool active = false;
};

State& state() {
    static State s;
    return s;
}

bool wait_key(uint16_t& key) {
    State& s = state();
    while (s.next < s.keys.size()) {
        const ScriptedKey& k = s.keys[s.next++];
        if (k.is_break) {
            // Seen in the middle of the wait, which then goes on.
            dos_raise_break();
            return false;
        }
        key = k.key;
        return true;
    }
    return false;
}

// A script answers every wait at once; nothing is ever "typed ahead" for a poll, so that a poll does
// not eat the answer meant for the next question. A break that comes next is pressed now, though.
bool poll_key(uint16_t&) {
    State& s = state();
    if (s.next < s.keys.size() && s.keys[s.next].is_break) {
        ++s.next;
        dos_raise_break();
    }
    return false;
}

const KeySource kScriptSource = {wait_key, poll_key};

} // namespace

bool key_for_name(std::string_view name, uint16_t& key) {
    std::string n = lower(name);
    for (const NamedKey& k : kNames) {
        if (n == k.name) {
            key = k.key;
            return true;
        }
    }
    if (function_key(n, 1, key)) return true;
    struct Modifier {
        const char* prefix;
        int number; // as terminals count modifiers
    };
    static constexpr Modifier kModifiers[] = {{"shift+", 2}, {"ctrl+", 5}, {"alt+", 3}};
    for (const Modifier& m : kModifiers) {
        std::string_view p = m.prefix;
        if (n.size() <= p.size() || n.compare(0, p.size(), p) != 0) continue;
        std::string rest = n.substr(p.size());
        if (function_key(rest, m.number, key)) return true;
        if (rest.size() != 1) return false;
        char c = rest[0];
        if (p == "ctrl+" && c >= 'a' && c <= 'z') {
            key = static_cast<uint16_t>(scan_code_of(c) << 8 | (c - 'a' + 1));
            return true;
        }
        if (p == "alt+" && std::isalnum(static_cast<unsigned char>(c))) {
            key = bios_alt_key(static_cast<uint8_t>(c));
            return true;
        }
        return false;
    }
    return false;
}

bool parse_key_script(std::string_view text, const char* origin, std::vector<ScriptedKey>& keys,
                      std::string& error) {
    keys.clear();
    size_t i = 0;
    int line = 1;
    size_t line_start = 0;
    auto where = [&](size_t at) {
        std::ostringstream out;
        out << origin << ":" << line << ":" << (at - line_start + 1) << ": ";
        return out.str();
    };
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n') {
            ++i;
            ++line;
            line_start = i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c == '#' && (i + 1 == text.size() || std::isspace(static_cast<unsigned char>(text[i + 1])))) {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        size_t start = i;
        if (c == '"') {
            ++i;
            std::string typed;
            bool closed = false;
            while (i < text.size() && text[i] != '\n') {
                char t = text[i++];
                if (t == '"') {
                    closed = true;
                    break;
                }
                if (t == '\\' && i < text.size() && (text[i] == '"' || text[i] == '\\')) t = text[i++];
                typed += t;
            }
            if (!closed) {
                error = where(start) + "quoted text without its closing quote";
                return false;
            }
            for (char t : typed) {
                keys.push_back({false, bios_key_for_char(static_cast<uint8_t>(t)), std::string(1, t)});
            }
            continue;
        }
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        std::string_view word = text.substr(start, i - start);
        uint16_t key = 0;
        if (lower(word) == "break" || lower(word) == "ctrl+break") {
            keys.push_back({true, 0, std::string(word)});
        } else if (word.size() == 1) {
            keys.push_back({false, bios_key_for_char(static_cast<uint8_t>(word[0])), std::string(word)});
        } else if (key_for_name(word, key)) {
            keys.push_back({false, key, std::string(word)});
        } else {
            error = where(start) + "unknown key \"" + std::string(word) + "\"";
            return false;
        }
    }
    return true;
}

bool scripted_start(const char* keys_variable, std::string& error) {
    State& s = state();
    s = State{};
    std::string text = keys_variable ? keys_variable : "";
    std::string origin = "PAKVERO_KEYS";
    if (!text.empty() && text[0] == '@') {
        origin = text.substr(1);
        std::ifstream in(origin, std::ios::binary);
        if (!in) {
            error = "PAKVERO_KEYS: cannot read the key script " + origin;
            return false;
        }
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    if (!parse_key_script(text, origin.c_str(), s.keys, error)) return false;
    s.active = true;
    bios_set_key_source(&kScriptSource);
    return true;
}

void scripted_stop() {
    State& s = state();
    if (!s.active) return;
    s.active = false;
    bios_set_key_source(nullptr);
}

size_t scripted_keys_left() {
    State& s = state();
    return s.keys.size() - s.next;
}

std::string scripted_next_key() {
    State& s = state();
    return s.next < s.keys.size() ? s.keys[s.next].name : std::string();
}
