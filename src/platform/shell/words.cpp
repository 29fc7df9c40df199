// Text helpers shared by the internal commands.
#include "platform/shell/words.h"

#include "platform/dos/dos.h"

#include <cctype>

// Text of nothing but blanks has no first character to start from and gives "".
std::string trim(const std::string& text) {
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t");
    return text.substr(start, end + 1 - start);
}

std::string upper(std::string text) {
    // The cast to unsigned char matters for characters above 127: toupper is undefined for
    // negative values.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Quotes have no meaning here, unlike in split_tail. Without a switches list a slash is an
// ordinary character, so A/B stays one word; with one, A is a word and /B a switch.
std::vector<std::string> tail_words(const std::string& tail, std::vector<std::string>* switches) {
    std::vector<std::string> words;
    std::string word;
    auto flush = [&] {
        if (word.empty()) return;
        if (switches && word[0] == '/')
            switches->push_back(upper(word));
        else
            words.push_back(word);
        word.clear();
    };
    for (char c : tail) {
        if (c == ' ' || c == '\t') {
            flush();
        } else if (c == '/' && switches && !word.empty()) {
            flush(); // "DIR*.*/W": the switch starts a word of its own
            word.push_back(c);
        } else {
            word.push_back(c);
        }
    }
    // The last word has no separator behind it to end it.
    flush();
    return words;
}

std::string dir_part(const std::string& path) {
    size_t cut = path.find_last_of("\\/:");
    // The separator stays on, so a file name can be appended directly.
    return cut == std::string::npos ? "" : path.substr(0, cut + 1);
}

// Any error ends the list, so a failed search looks the same as one without matches.
std::vector<std::string> find_names(const std::string& pattern, uint8_t attrs) {
    std::vector<std::string> names;
    DosFindRecord record{};
    DosError e = dos_find_first(pattern.c_str(), attrs, record);
    while (e == DosError::None) {
        names.emplace_back(record.name);
        e = dos_find_next(record);
    }
    return names;
}

std::string with_commas(uint64_t value) {
    std::string digits = std::to_string(value), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: 1234567 gets one with 6
        // left and one with 3 left, giving 1,234,567. The test for i keeps 123 from starting with
        // a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}
