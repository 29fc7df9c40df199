// The C start-up code's reading of a command tail.
#include "platform/shell/program_args.h"

// Each pass of the outer loop skips separators and builds one word. For a\\"b c" the two
// backslashes become one and the quote toggles grouping, so the blank is kept: a\b c. A pair of
// quotes alone gives an empty word, and a quote left open runs to the end of the tail.
std::vector<std::string> split_tail(const std::string& tail) {
    std::vector<std::string> out;
    size_t i = 0;
    for (;;) {
        while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
        if (i >= tail.size()) break;
        std::string word;
        bool quoted = false;
        while (i < tail.size() && (quoted || (tail[i] != ' ' && tail[i] != '\t'))) {
            size_t slashes = 0;
            while (i < tail.size() && tail[i] == '\\') ++slashes, ++i;
            if (i < tail.size() && tail[i] == '"') {
                word.append(slashes / 2, '\\');
                if (slashes % 2)
                    word.push_back('"');
                else
                    quoted = !quoted;
                ++i;
            } else {
                word.append(slashes, '\\');
                if (i < tail.size() && (quoted || (tail[i] != ' ' && tail[i] != '\t')))
                    word.push_back(tail[i++]);
            }
        }
        out.push_back(word);
    }
    return out;
}
