/*
 * Forms a target name from a wildcard pattern and a found file's name, then writes it over that
 * name. The pattern's directory is copied first; after that the loop walks the pattern while one
 * index walks the name's file part. The result grows in a separate buffer because the name is
 * still being read.
 */
#include "script/expand_wild.h"

#include "runtime/alloc.h"

#include <cstring>

namespace {

struct Output {
    char* text;
    size_t length = 0;
    void put(char c) {
        if (length < kExpandWildSize - 1) text[length++] = c;
    }
};

} // namespace

char* expand_wild(const char* pattern, char* name, size_t name_size) {
    char* work = nullptr;
    EMemCalloc(&work, 1, kExpandWildSize, "expand_wild");
    Output out{work};

    const char* pattern_file = std::strrchr(pattern, '\\');
    pattern_file = pattern_file ? pattern_file + 1 : pattern;
    for (const char* p = pattern; p < pattern_file; ++p) out.put(*p);

    // The name's file part: its base runs to its first period, the extension to its end.
    const char* name_file = std::strrchr(name, '\\');
    size_t s = name_file ? size_t(name_file + 1 - name) : 0;
    size_t end = std::strlen(name);
    const char* dot = std::strchr(name + s, '.');
    size_t limit = dot ? size_t(dot - name) : end;
    bool in_extension = false;

    for (const char* p = pattern_file; *p; ++p) {
        char pc = *p;
        // With "*.*" and REPORT.TXT, the first star copies REPORT and jumps to the pattern's
        // period, which is put out and steps past the name's own; the second star copies TXT and
        // ends the loop.
        if (pc == '*') {
            while (s < limit) out.put(name[s++]);
            if (in_extension) break;
            p = std::strchr(p, '.');
            if (!p) break;
            pc = '.';
        } else if (pc == '?') {
            if (s < limit) out.put(name[s]);
        } else if (pc != '.') {
            out.put(pc);
        }
        if (pc == '.') {
            in_extension = true;
            limit = end;
            out.put('.');
        }
        // The position advances with the pattern; it is not re-aligned at the pattern's period.
        if (s < limit) ++s;
    }
    work[out.length] = 0;
    // With a size of zero there is no room even for the terminator, and name stays unchanged.
    if (name_size > 0) {
        size_t n = out.length < name_size - 1 ? out.length : name_size - 1;
        std::memcpy(name, work, n);
        name[n] = 0;
    }
    EMemFree(&work);
    return name;
}
