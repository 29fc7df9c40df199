// Writing the answers given, in the answers file's form, to PAKVERO_RECORD.
#include "platform/machine/answers_record.h"

#include "platform/machine/run_options.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

// Values are kept as finished TOML text, while list names stay raw so that new ones can be
// compared with them; they are quoted only on writing. Once failed is set, later answers cause no
// further write or message.
struct Recorded {
    std::map<std::string, std::string> values; // question -> TOML value
    std::map<std::string, std::vector<std::string>> lists;
    bool failed = false;
};

Recorded& recorded() {
    static Recorded r;
    return r;
}

std::string toml_string(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04X", c);
            out += code;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// Every question keeps one line: the plain ones first, then the [input] and [yes_no] tables.
void write_file() {
    Recorded& r = recorded();
    const std::string& path = run_options.record_path;
    if (path.empty() || r.failed) return;
    std::map<std::string, std::string> all = r.values;
    for (const auto& [question, names] : r.lists) {
        std::string list = "[";
        // The opening bracket alone has size 1, so the comma is left out before the first name
        // only: ["A", "Manual"].
        for (const std::string& name : names) list += (list.size() > 1 ? ", " : "") + toml_string(name);
        all[question] = list + "]";
    }
    std::string text = "# Answers recorded by PAKVERO; replay them with PAKVERO_ANSWERS.\n";
    // The tables are gathered apart because TOML assigns each key after a [header] to that table.
    // A plain question such as subdir, which sorts after input.WHO, would otherwise land inside
    // [input].
    std::string tables[2];
    const char* names[2] = {"input", "yes_no"};
    for (const auto& [question, value] : all) {
        const size_t dot = question.find('.');
        if (dot == std::string::npos) {
            text += question + " = " + value + "\n";
            continue;
        }
        // "input.WHO" has its dot at 5, so "input" selects table 0 and "WHO" becomes the key. Any
        // other prefix goes to [yes_no].
        const int t = question.compare(0, dot, "input") == 0 ? 0 : 1;
        tables[t] += question.substr(dot + 1) + " = " + value + "\n";
    }
    for (int t = 0; t < 2; ++t)
        if (!tables[t].empty()) text += std::string("\n[") + names[t] + "]\n" + tables[t];
    std::FILE* out = std::fopen(path.c_str(), "w");
    const bool written = out && std::fputs(text.c_str(), out) >= 0;
    // Buffered text may reach the disk only in fclose, so its result counts as much as that of
    // fputs. Testing out first keeps a null pointer from fclose.
    if (!out || std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "PAKVERO_RECORD: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        r.failed = true;
    }
}

} // namespace

void answers_record_text(const std::string& question, const std::string& text) {
    if (run_options.record_path.empty()) return;
    recorded().values[question] = toml_string(text);
    write_file();
}

void answers_record_number(const std::string& question, long long number) {
    if (run_options.record_path.empty()) return;
    recorded().values[question] = std::to_string(number);
    write_file();
}

void answers_record_flag(const std::string& question, bool flag) {
    if (run_options.record_path.empty()) return;
    recorded().values[question] = flag ? "true" : "false";
    write_file();
}

// Names keep the order in which they were first given: A, B followed by B, C is recorded as A, B,
// C.
void answers_record_list(const std::string& question, const std::vector<std::string>& names) {
    if (run_options.record_path.empty()) return;
    std::vector<std::string>& list = recorded().lists[question];
    for (const std::string& name : names)
        if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
    write_file();
}
