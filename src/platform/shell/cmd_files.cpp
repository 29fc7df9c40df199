// The commands of files: DEL, COPY, REN, TYPE.
#include "platform/dos/dos.h"
#include "platform/dos/dos_name.h"
#include "platform/shell/commands.h"
#include "platform/shell/console.h"
#include "platform/shell/shell_state.h"
#include "platform/shell/words.h"

#include <algorithm>
#include <cstdio>

namespace {

// The pattern a typed file name stands for: a directory's every file.
std::string file_pattern(const std::string& typed) {
    // An empty name has no last character; 0 stands in and matches neither test.
    char last = typed.empty() ? 0 : typed.back();
    if (last == '\\' || last == ':') return typed + "*.*";
    uint8_t attr = 0;
    // Wildcards are ruled out first, so DOS is asked only about a single name.
    if (!dos_has_wildcards(typed) && dos_get_attr(typed.c_str(), attr) == DosError::None &&
        (attr & kAttrDirectory))
        return typed + "\\*.*";
    return typed;
}

bool is_directory(const std::string& path) {
    if (path.empty()) return false;
    char last = path.back();
    // Such an ending is taken as a directory without asking DOS, so a drive that does not exist
    // shows up only when the target is created.
    if (last == '\\' || last == ':') return true;
    uint8_t attr = 0;
    return dos_get_attr(path.c_str(), attr) == DosError::None && (attr & kAttrDirectory);
}

// The new name of a file under a rename or copy pattern: '?' keeps the character in its place, '*' the
// rest of the part.
std::string renamed(const std::string& name, const std::string& pattern) {
    auto split = [](const std::string& n, std::string& base, std::string& ext) {
        size_t dot = n.find('.');
        // Without a dot, dot is npos and substr takes the whole name as the base.
        base = n.substr(0, dot);
        ext = dot == std::string::npos ? "" : n.substr(dot + 1);
    };
    std::string nb, ne, pb, pe;
    split(name, nb, ne);
    // Base and extension are matched apart: REPORT.TXT under *.BAK takes REPORT from the '*' and
    // BAK as written, giving REPORT.BAK. The pattern is put in capitals; characters kept from the
    // name are not changed.
    split(upper(pattern), pb, pe);
    auto part = [](const std::string& from, const std::string& p) {
        std::string out;
        for (size_t i = 0; i < p.size(); ++i) {
            if (p[i] == '*') {
                if (i < from.size()) out += from.substr(i);
                // Whatever follows a '*' in the same part is ignored.
                break;
            }
            if (p[i] == '?') {
                if (i < from.size()) out.push_back(from[i]);
            } else {
                out.push_back(p[i]);
            }
        }
        return out;
    };
    std::string base = part(nb, pb), ext = part(ne, pe);
    return ext.empty() ? base : base + "." + ext;
}

// Compares the full names DOS works out, so a relative and an absolute path to one file are equal.
// If either cannot be resolved the files count as different.
bool same_file(const std::string& a, const std::string& b) {
    char fa[128] = {}, fb[128] = {};
    return dos_truename(a.c_str(), fa) == DosError::None && dos_truename(b.c_str(), fb) == DosError::None &&
           std::string(fa) == fb;
}

void copied(Shell& shell, unsigned count) {
    char line[48];
    std::snprintf(line, sizeof line, "%9u file(s) copied\n", count);
    shell_print(shell, line);
}

// Appends the source to the open target; ascii stops at the first Ctrl-Z. False with the message
// written when the copy failed.
bool copy_into(Shell& shell, const std::string& source, DosHandle target, bool ascii) {
    // The source is opened and closed here; the target stays open for the caller, which may append
    // more to it.
    DosHandle in = kNoHandle;
    DosError e = dos_open(source.c_str(), kOpenRead, in);
    if (e != DosError::None) {
        if (e != DosError::FailedCritical) shell_message(shell, "File not found - " + source + "\n");
        return false;
    }
    char buffer[16384];
    bool ok = true;
    for (;;) {
        uint16_t got = 0, done = 0;
        if (dos_read(in, buffer, sizeof buffer, got) != DosError::None) {
            ok = false;
            break;
        }
        // A read that succeeds with no bytes is the end of the file.
        if (got == 0) break;
        bool end = false;
        if (ascii) {
            char* z = std::find(buffer, buffer + got, '\x1A');
            // With 100 bytes read and a Ctrl-Z at index 40, got becomes 40 and end is set; the
            // mark itself is not copied.
            end = z != buffer + got;
            got = static_cast<uint16_t>(z - buffer);
        }
        e = dos_write(target, buffer, got, done);
        // DOS reports a full disk as a short count without an error, so both have to be tested.
        if (e != DosError::None || done != got) {
            if (e != DosError::FailedCritical) shell_message(shell, "Insufficient disk space\n");
            ok = false;
            break;
        }
        // Tested after the write, so the text ahead of the mark in this block is still copied.
        if (end) break;
    }
    dos_close(in);
    return ok;
}

// Sources joined ('+') into one target, or copied one by one.
struct CopyPlan {
    std::vector<std::string> sources; // as typed, each may hold wildcards
    std::string target;               // "" for the current directory
    // The two switches serve different defaults: joined files are copied as text unless binary is
    // set, single files byte for byte unless ascii is set. Giving neither is therefore not the
    // same as giving either one.
    bool binary = false, ascii = false, joined = false;
};

bool parse_copy(const std::string& tail, CopyPlan& plan) {
    std::string spaced;
    for (char c : tail) {
        if (c == '+') {
            // The blanks make the sign a word of its own, so "A+B C" and "A + B C" both give the
            // words A, +, B, C: sources A and B, target C.
            spaced += " + ";
            plan.joined = true;
        } else {
            spaced.push_back(c);
        }
    }
    std::vector<std::string> switches;
    std::vector<std::string> words = tail_words(spaced, &switches);
    for (const std::string& s : switches) {
        if (s == "/B") plan.binary = true;
        if (s == "/A") plan.ascii = true;
    }
    // True at the start and after each '+'; a word read while it is false is the target.
    bool want_source = true;
    for (const std::string& w : words) {
        if (w == "+") {
            want_source = true;
            continue;
        }
        if (want_source) {
            plan.sources.push_back(w);
            want_source = false;
        } else {
            // A second target. The sources are not empty at this point, which is how cmd_copy
            // picks the right message.
            if (!plan.target.empty()) return false;
            plan.target = w;
        }
    }
    if (plan.joined && plan.target.empty() && plan.sources.size() > 1) {
        plan.target = plan.sources.front(); // COPY A+B appends B to A
    }
    return !plan.sources.empty();
}

// CON as a copy's target: the screen, through the console handle the interpreter already holds.
constexpr DosHandle kConsole = 2;

bool is_console(const std::string& path) {
    std::string name = upper(path.substr(dir_part(path).size()));
    if (!name.empty() && name.back() == ':') name.pop_back();
    // The directory and the extension do not count, so con.txt is the console too, as with DOS
    // devices.
    return name.substr(0, name.find('.')) == "CON";
}

void close_target(DosHandle handle) {
    // The console handle belongs to the interpreter and must stay open after the copy.
    if (handle != kConsole) dos_close(handle);
}

bool make_target(Shell& shell, const std::string& path, DosHandle& handle) {
    if (is_console(path)) {
        handle = kConsole;
        return true;
    }
    // Creating empties a file that already exists, so callers must check beforehand that the
    // target is not a source they still need.
    DosError e = dos_create(path.c_str(), 0, handle);
    if (e == DosError::None) return true;
    if (e != DosError::FailedCritical) shell_message(shell, "File creation error - " + path + "\n");
    return false;
}

void copy_joined(Shell& shell, const CopyPlan& plan) {
    // Joining treats files as text by default; only /B copies past a Ctrl-Z.
    bool ascii = !plan.binary;
    std::vector<std::string> files;
    // Files are joined in the order of the sources, and within a pattern in the order found. A
    // source without matches is passed over as long as another one has some.
    for (const std::string& source : plan.sources)
        for (const std::string& name : find_names(source, 0)) files.push_back(dir_part(source) + name);
    if (files.empty()) {
        shell_message(shell, "File not found - " + plan.sources.front() + "\n");
        copied(shell, 0);
        return;
    }
    // When the first file is also the target it is opened and extended, because creating it would
    // wipe the text to be kept.
    bool append_to_first = same_file(files.front(), plan.target);
    DosHandle out = kNoHandle;
    if (append_to_first) {
        uint32_t end = 0;
        if (dos_open(plan.target.c_str(), kOpenReadWrite, out) != DosError::None) return;
        dos_seek(out, 0, kSeekEnd, end);
        // An empty file has no last byte to step back to, hence the test of end.
        if (ascii && end > 0) {
            // The old end-of-file mark goes: the text continues after it.
            char last = 0;
            uint16_t got = 0;
            dos_seek(out, -1, kSeekEnd, end);
            dos_read(out, &last, 1, got);
            // A 100-byte file that ends in Ctrl-Z is continued at offset 99, over the mark;
            // without one it is continued at 100.
            dos_seek(out, last == '\x1A' ? -1 : 0, kSeekEnd, end);
        }
    } else if (!make_target(shell, plan.target, out)) {
        copied(shell, 0);
        return;
    }
    bool ok = true;
    // When appending, the first file is already in place and is left out. The first failure stops
    // the loop.
    for (size_t i = append_to_first ? 1 : 0; i < files.size() && ok; ++i) {
        // Copying the target into itself would feed the copy with its own output.
        if (same_file(files[i], plan.target)) continue;
        shell_print(shell, files[i] + "\n");
        ok = copy_into(shell, files[i], out, ascii);
    }
    // copy_into stops ahead of each source's mark, so a text result gets a single new one here;
    // the screen gets none.
    if (ok && ascii && out != kConsole) {
        uint16_t done = 0;
        dos_write(out, "\x1A", 1, done);
    }
    close_target(out);
    // A half-written new target is removed, after its handle is closed. One that was extended is
    // kept, as it holds the first source's own text.
    if (!ok && !append_to_first && out != kConsole) dos_delete(plan.target.c_str());
    // However many files were joined, the result counts as one.
    copied(shell, ok ? 1 : 0);
}

void copy_each(Shell& shell, const CopyPlan& plan) {
    const std::string& source = plan.sources.front();
    std::string pattern = file_pattern(source);
    std::vector<std::string> names = find_names(pattern, 0);
    if (names.empty()) {
        shell_message(shell, "File not found - " + source + "\n");
        copied(shell, 0);
        return;
    }
    // A pattern counts as many even with a single match, so the meaning of the command does not
    // depend on what is on the disk.
    bool many = names.size() > 1 || dos_has_wildcards(pattern);
    std::string target = plan.target;
    bool into_dir = target.empty() || is_directory(target);
    bool target_wild = dos_has_wildcards(target);
    // Several files into one plain name are joined: COPY *.TXT ALL puts every match into ALL. The
    // expanded pattern replaces the source, so that a directory typed as source works as well.
    if (many && !into_dir && !target_wild) {
        CopyPlan joined = plan;
        joined.sources = {pattern};
        copy_joined(shell, joined);
        return;
    }
    unsigned count = 0;
    for (const std::string& name : names) {
        std::string from = dir_part(pattern) + name, to;
        if (into_dir) {
            std::string dir = target;
            // Nothing is added after a colon: "A:" means the current directory of that drive, and
            // "A:\" would turn it into the root.
            if (!dir.empty() && dir.back() != '\\' && dir.back() != ':') dir += '\\';
            to = dir + name;
        } else if (target_wild) {
            to = dir_part(target) + renamed(name, target.substr(dir_part(target).size()));
        } else {
            to = target;
        }
        // Must come before make_target, which would empty the source. Only this file is skipped.
        if (same_file(from, to)) {
            shell_message(shell, "File cannot be copied onto itself\n");
            continue;
        }
        if (many) shell_print(shell, from + "\n");
        DosHandle in = kNoHandle, out = kNoHandle;
        uint16_t date = 0, time = 0;
        // Opened just to read the date, since copy_into uses a handle of its own. A source that
        // does not open is left for copy_into to report.
        if (dos_open(from.c_str(), kOpenRead, in) == DosError::None) {
            dos_get_ftime(in, date, time);
            dos_close(in);
        }
        if (!make_target(shell, to, out)) break;
        bool ok = copy_into(shell, from, out, plan.ascii);
        bool screen = out == kConsole;
        if (ok && plan.ascii && !screen) {
            uint16_t done = 0;
            dos_write(out, "\x1A", 1, done);
        }
        // Set after the last write and while the handle is still open.
        if (ok && !plan.ascii && !screen) dos_set_ftime(out, date, time); // a copy keeps the file's date
        close_target(out);
        // An incomplete copy is deleted and the remaining files are not tried; the count covers
        // those finished before.
        if (!ok) {
            if (!screen) dos_delete(to.c_str());
            break;
        }
        ++count;
    }
    copied(shell, count);
}

} // namespace

void cmd_del(Shell& shell, const std::string& tail) {
    std::vector<std::string> words = tail_words(tail, nullptr);
    std::vector<std::string> kept;
    for (const std::string& w : words)
        if (w[0] != '/') kept.push_back(w);
    if (kept.empty()) {
        shell_message(shell, "Required parameter missing\n");
        return;
    }
    // A directory becomes a pattern for all its files before the test below, so deleting a
    // directory's contents by its name also asks first.
    std::string pattern = file_pattern(kept[0]);
    std::string name = upper(pattern.substr(dir_part(pattern).size()));
    if ((name == "*.*" || name == "????????.???") &&
        !shell_ask_yes_no(shell, "All files in directory will be deleted!\nAre you sure (Y/N)?"))
        return;
    // All names are gathered before the first deletion, so the search is not disturbed by it.
    std::vector<std::string> names = find_names(pattern, 0);
    if (names.empty()) {
        shell_message(shell, "File not found\n");
        return;
    }
    for (const std::string& found : names) {
        DosError e = dos_delete((dir_part(pattern) + found).c_str());
        if (e == DosError::FailedCritical) return;
        // A file that cannot be deleted is reported and the next one is still tried.
        if (e != DosError::None) shell_message(shell, "Access denied\n");
    }
}

void cmd_ren(Shell& shell, const std::string& tail) {
    std::vector<std::string> words = tail_words(tail, nullptr);
    if (words.size() < 2) {
        shell_message(shell, "Required parameter missing\n");
        return;
    }
    // The new name may not carry a directory, because files are renamed within the directory of
    // the first argument.
    if (words.size() > 2 || !dir_part(words[1]).empty()) {
        shell_message(shell, "Invalid parameter\n");
        return;
    }
    std::string dir = dir_part(words[0]);
    // The fixed list keeps a file from being renamed twice when its new name matches the pattern
    // too.
    std::vector<std::string> names = find_names(words[0], 0);
    if (names.empty()) {
        shell_message(shell, "Duplicate file name or file not found\n");
        return;
    }
    for (const std::string& name : names) {
        DosError e = dos_rename((dir + name).c_str(), (dir + renamed(name, words[1])).c_str());
        if (e == DosError::FailedCritical) return;
        if (e != DosError::None) shell_message(shell, "Duplicate file name or file not found\n");
    }
}

void cmd_type(Shell& shell, const std::string& tail) {
    std::vector<std::string> words = tail_words(tail, nullptr);
    if (words.empty()) {
        shell_message(shell, "Required parameter missing\n");
        return;
    }
    if (dos_has_wildcards(words[0])) {
        shell_message(shell, "Invalid filename or file not found\n");
        return;
    }
    DosHandle in = kNoHandle;
    DosError e = dos_open(words[0].c_str(), kOpenRead, in);
    if (e != DosError::None) {
        if (e != DosError::FailedCritical) shell_message(shell, "File not found - " + words[0] + "\n");
        return;
    }
    char buffer[4096];
    for (;;) {
        uint16_t got = 0;
        // A read error ends the listing just as the end of the file does, and the handle is still
        // closed.
        if (dos_read(in, buffer, sizeof buffer, got) != DosError::None || got == 0) break;
        char* z = std::find(buffer, buffer + got, '\x1A'); // a text ends at Ctrl-Z
        shell_write(shell, std::string_view(buffer, static_cast<size_t>(z - buffer)));
        if (z != buffer + got) break;
    }
    dos_close(in);
}

void cmd_copy(Shell& shell, const std::string& tail) {
    CopyPlan plan;
    if (!parse_copy(tail, plan)) {
        // parse_copy fails for two reasons, and an empty source list tells them apart.
        shell_message(shell, plan.sources.empty() ? "Required parameter missing\n" : "Too many parameters\n");
        return;
    }
    if (plan.joined) {
        // Reached for "COPY A+", where parse_copy found one source and left the target empty.
        if (plan.target.empty()) plan.target = plan.sources.front();
        copy_joined(shell, plan);
    } else {
        copy_each(shell, plan);
    }
}
