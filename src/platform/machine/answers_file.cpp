// The answers file: questions answered by what they ask, for unattended runs.
#include "platform/machine/answers_file.h"

#include "platform/front/frontend.h"
#include "platform/machine/toml_text.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// The flag is kept apart from the map because a file without a single key still loads and makes
// the run an answered one; an empty map alone could not tell that from no file.
struct AnswersState {
    bool active = false;
    std::map<std::string, Answer> answers;
};

AnswersState& state() {
    static AnswersState s;
    return s;
}

// Collects the answers aside from the shared state. Only a load that succeeds to the last key is
// moved there by answers_load_text, so an error halfway through leaves no partial set in force.
struct Loader {
    std::string name;
    std::string error;
    std::map<std::string, Answer> answers;

    bool fail(const toml::node& node, const std::string& key, const std::string& what) {
        error = "answers file " + name + ":" + std::to_string(node.source().begin.line) + ": key " + key +
                ": " + what;
        return false;
    }

    static std::string upper(std::string s) {
        for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }

    bool text(const toml::node& node, const std::string& key, Answer& a) {
        const auto* v = node.as_string();
        if (!v) return fail(node, key, "expected a string");
        a.kind = AnswerKind::Text;
        a.text = v->get();
        return true;
    }
    // An integer fills both fields: 1 gives number 1 and text "1". The list reader depends on
    // this, since it takes only the text of each entry.
    bool text_or_number(const toml::node& node, const std::string& key, Answer& a) {
        if (const auto* n = node.as_integer()) {
            a.kind = AnswerKind::Number;
            a.number = n->get();
            a.text = std::to_string(a.number);
            return true;
        }
        if (!node.as_string()) return fail(node, key, "expected a string or an integer");
        return text(node, key, a);
    }
    // Every entry ends up as text: [1, "Sound"] becomes "1" and "Sound", and a lone "A" becomes a
    // list of one. An empty array is accepted and keeps kind List, which a caller can tell from
    // None, the kind of a question without an answer.
    bool list(const toml::node& node, const std::string& key, Answer& a) {
        a.kind = AnswerKind::List;
        if (const auto* array = node.as_array()) {
            for (const toml::node& item : *array) {
                Answer one;
                if (!text_or_number(item, key, one)) return false;
                a.list.push_back(one.text);
            }
            return true;
        }
        Answer one;
        if (!text_or_number(node, key, one)) return false;
        a.list.push_back(one.text);
        return true;
    }

    bool top(const std::string& key, const toml::node& node) {
        Answer a;
        a.line = node.source().begin.line;
        if (key == "drive") {
            if (!text(node, key, a)) return false;
            // The length is tested first, so a.text[0] exists when it is read. Either case passes
            // here and is then stored as a capital: "c" becomes "C".
            if (a.text.size() != 1 || !std::isalpha(static_cast<unsigned char>(a.text[0])))
                return fail(node, key, "expected one drive letter");
            a.text = upper(a.text);
        } else if (key == "subdir") {
            if (!text(node, key, a)) return false;
        } else if (key == "disk_type") {
            if (!text(node, key, a)) return false;
            if (a.text != "hard" && a.text != "floppy")
                return fail(node, key, "expected \"hard\" or \"floppy\"");
        } else if (key == "groups" || key == "options") {
            if (!list(node, key, a)) return false;
        } else {
            return fail(node, key, "not a question the installer asks");
        }
        answers[key] = a;
        return true;
    }

    // Stores the entries of [input] or [yes_no] under "section.name", the form answers_lookup is
    // asked for. Names in [input] are free and go to upper case, so who = "Ada" is found as
    // input.WHO. Names in [yes_no] must match the fixed list exactly, case included, and their
    // values must be real booleans, not strings or numbers.
    bool table(const std::string& section, const toml::node& node) {
        const auto* t = node.as_table();
        if (!t) return fail(node, section, "expected a table");
        for (const auto& [k, value] : *t) {
            const std::string key = section + "." + std::string(k.str());
            Answer a;
            a.line = value.source().begin.line;
            if (section == "input") {
                if (!text_or_number(value, key, a)) return false;
                answers["input." + upper(std::string(k.str()))] = a;
                continue;
            }
            const auto* b = value.as_boolean();
            if (!b) return fail(value, key, "expected true or false");
            const std::string name(k.str());
            static const char* const kNames[] = {"overwrite",  "skip_damaged",    "assume_space",
                                                 "terminate",  "modify_autoexec", "modify_config",
                                                 "boot_floppy"};
            bool known = false;
            for (const char* n : kNames) known = known || name == n;
            if (!known) return fail(value, key, "not a yes/no question the installer asks");
            a.kind = AnswerKind::Flag;
            a.flag = b->get();
            answers[key] = a;
        }
        return true;
    }

    // The two table names go to table() and the rest to top(), which rejects names it does not
    // know. The first error ends the load.
    bool load(const std::string& text) {
        toml::table root;
        if (!toml_read(text, name, "answers file", root, error)) return false;
        for (const auto& [k, value] : root) {
            const std::string key(k.str());
            if (key == "input" || key == "yes_no") {
                if (!table(key, value)) return false;
            } else if (!top(key, value)) {
                return false;
            }
        }
        return true;
    }
};

} // namespace

// Replaces the whole former set rather than merging with it. On failure only error is written, and
// the answers already in force stay.
bool answers_load_text(const std::string& text, const std::string& name, std::string& error) {
    Loader loader;
    loader.name = name;
    if (!loader.load(text)) {
        error = loader.error;
        return false;
    }
    state().answers = std::move(loader.answers);
    state().active = true;
    return true;
}

bool answers_start(std::string& error) {
    // Clearing first means that a missing setting or an unreadable or faulty file leaves no
    // answers from an earlier start.
    answers_stop();
    const char* path = std::getenv("PAKVERO_ANSWERS");
    if (!path || !*path) return true;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::string("PAKVERO_ANSWERS: cannot read the answers file ") + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return answers_load_text(text.str(), path, error);
}

void answers_stop() {
    state() = AnswersState{};
}

bool answers_active() {
    return state().active;
}

// Matches the stored key exactly, so the caller must pass input names in upper case. The result is
// a copy and stays valid after answers_stop.
Answer answers_lookup(const std::string& question) {
    const auto& answers = state().answers;
    auto it = answers.find(question);
    return it == answers.end() ? Answer{} : it->second;
}

bool answers_keys_given() {
    return std::getenv("PAKVERO_KEYS") != nullptr;
}

void answers_report_missing(const std::string& message) {
    std::fprintf(stderr, "%s\n=== the screen when the question came ===\n%s", message.c_str(),
                 screen_snapshot().c_str());
    std::fflush(stderr);
}
