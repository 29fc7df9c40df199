/*
 * Finds the longest common subsequence of the two texts' lines, then walks both from the top,
 * skipping shared lines and marking the others as removed or added. The table is filled from the
 * ends so that the walk can go forwards.
 */
#include "driver/line_diff.h"

#include <algorithm>
#include <cstddef>

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        // A final LF adds no empty line: "a\n\nb\n" gives "a", "" and "b".
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

} // namespace

std::vector<std::string> line_diff(const std::string& before, const std::string& after) {
    const std::vector<std::string> a = lines_of(before), b = lines_of(after);
    // The longest run of lines both keep, from the end: start-up files are short, so the table is.
    std::vector<std::vector<size_t>> kept(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
    for (size_t i = a.size(); i-- > 0;)
        for (size_t j = b.size(); j-- > 0;)
            kept[i][j] = a[i] == b[j] ? kept[i + 1][j + 1] + 1 : std::max(kept[i + 1][j], kept[i][j + 1]);
    std::vector<std::string> diff;
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && a[i] == b[j]) {
            ++i, ++j;
        } else if (i < a.size() && (j == b.size() || kept[i + 1][j] >= kept[i][j + 1])) {
            diff.push_back("-" + a[i++]);
        } else {
            diff.push_back("+" + b[j++]);
        }
    }
    return diff;
}
