// The AUTOEXEC.BAT editor: directories added to the PATH line, SET variables replaced or extended,
// verbatim lines added when the file does not hold them yet.
#include "runtime/alloc.h"
#include "script/keywords.h"
#include "script/path_pieces.h"
#include "script/strings.h"
#include "sysfiles/edit_state.h"
#include "sysfiles/startup_editors.h"
#include "sysfiles/startup_reader.h"
#include "ui/prompts.h"
#include "ui/reports.h"
#include "ui/window.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Only 'a' to 'z' change, by the fixed distance of 32 between the two cases; every other byte
// stays as it is, so comparisons through this ignore case for plain English letters alone.
std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return text;
}

bool same_text(const std::string& a, const std::string& b) {
    return upper(a) == upper(b);
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

void trim_right(std::string& text) {
    while (!text.empty() && is_blank(text.back())) text.pop_back();
}

// A final ';' goes, with any blanks after it.
void cut_final_semicolon(std::string& text) {
    // One semicolon goes at most: "A;; " becomes "A;". An empty or all-blank text gives npos and
    // is left alone.
    std::string::size_type end = text.find_last_not_of(" \t");
    if (end != std::string::npos && text[end] == ';') text.erase(end);
}

// One pass over the file. line() takes each input line and hands it to edit_path, edit_set or
// mark_verbatim, which tick off the requests they meet; end_of_file() then adds what nobody ticked
// off. The requests are used up on the way: SET records get kSetVarApplied, verbatim entries are
// emptied, PATH nodes are freed. An Edit therefore serves one file, once.
struct Edit {
    Project& project;
    SysFileChanges& changes;
    EditState& s;
    bool path_handled = false;

    // finish_line writes nothing in screen mode, so callers may hand over lines in any mode.
    void out(const std::string& line) const {
        finish_line(s.drive, s.out, line.c_str(), s.mode, kLineEnd | kLineWanted);
    }

    void long_line(unsigned long number) const {
        char first[80], second[80];
        std::snprintf(first, sizeof first, "Your %s file appears to have an error.", s.names.file);
        std::snprintf(second, sizeof second, "Line %lu has a string that is longer than the maximum", number);
        const char* lines[] = {first, second, "length your operating system allows.", nullptr,
                               "This line is being ignored."};
        report_lines(lines, 5);
    }

    // Where the command starts: after blanks, an '@' and the blanks after it.
    static size_t command_start(const std::string& line) {
        // For "  @ SET X=1" the result is 4, the index of the S. A line of blanks gives its own
        // length, which substr and compare still accept as a start.
        size_t at = 0;
        while (at < line.size() && is_blank(line[at])) ++at;
        if (at < line.size() && line[at] == '@') {
            ++at;
            while (at < line.size() && is_blank(line[at])) ++at;
        }
        return at;
    }

    // Accepts PATH or SET PATH as the command itself, with up already upper-cased. The first
    // "PATH" in the line must stand at its start or after a blank or '@', so "SET MYPATH=X" is
    // turned down at once.
    static bool path_line(const std::string& up, size_t cmd) {
        size_t first = up.find("PATH");
        if (first == std::string::npos) return false;
        if (first > 0 && !is_blank(up[first - 1]) && up[first - 1] != '@') return false;
        size_t at = cmd;
        if (up.compare(cmd, 3, "SET") == 0) {
            at = cmd + 3;
            size_t skipped = at;
            while (at < up.size() && (is_blank(up[at]) || up[at] == '=' || up[at] == ';')) ++at;
            // Something must separate SET from the name; otherwise this is a longer word that
            // merely begins with SET.
            if (at == skipped) return false;
        }
        if (up.compare(at, 4, "PATH") != 0) return false;
        // The end of the line counts as a valid end of the word, which lets a bare "PATH" through;
        // a longer word such as "PATHS" fails.
        char after = at + 4 < up.size() ? up[at + 4] : '\0';
        return after == '\0' || is_blank(after) || after == '=' || after == ';';
    }

    // A hit counts only when the next character cannot continue a file name, so a longer directory
    // name that merely begins with node is not taken for it. After a failed hit the search goes on
    // one character further, since a true match may follow.
    static bool node_present(const std::string& line, const char* node) {
        std::string up = upper(line), wanted = upper(node);
        for (size_t at = up.find(wanted); at != std::string::npos; at = up.find(wanted, at + 1)) {
            size_t after = at + wanted.size();
            if (after >= up.size() || !legal_fname_char(static_cast<unsigned char>(up[after]))) return true;
        }
        return false;
    }

    void path_refused(const char* node) {
        int b = notice_box;
        wputs(b, "The directory \"%s\" for the PATH statement", node);
        wputs(b, "in the %s file cannot be added, since adding",
              s.mode == kTokDiskProto ? s.names.proto : s.names.file);
        wputs(b, "it would make the total length of the PATH statement");
        wputs(b, "more than 127 characters long (which is");
        wputs(b, "the maximum size DOS allows).  You should reduce");
        wputs(b, "the size of your PATH statement and then add this");
        wputs(b, "node using a text editor.");
        show_and_wait(b);
        // A node that did fit outranks a refused one: state 1 stays, so the extended line is still
        // written. State 2 means that nodes were refused and none was added.
        if (s.path_state != 1) s.path_state = 2;
    }

    // Works on the upper-cased copy, with as_read kept for the case that nothing is added. Setting
    // path_handled first makes this the only PATH line edited; later ones go through the other
    // tests in line().
    void edit_path(const std::string& as_read, std::string up, size_t cmd) {
        path_handled = true;
        trim_right(up);
        std::string command = up.substr(cmd);
        // A bare command needs a blank before its first node. Otherwise a ';' is supplied unless
        // the line ends in ';' or '=': "PATH C:\DOS" becomes "PATH C:\DOS;", ready for the next
        // node.
        bool bare = command == "PATH" || command == "SET PATH";
        if (bare)
            up += ' ';
        else if (!up.empty() && up.back() != ';' && up.back() != '=')
            up += ';';
        for (int i = 0; changes.path_nodes[i]; ++i) {
            const char* node = changes.path_nodes[i];
            // up grows as nodes are added, so a node listed twice is found here the second time
            // when a file is being written.
            if (node_present(up, node)) continue;
            if (s.mode == kTokScreenProto) {
                report_change(s, changes, "The node \"%s\" %s added to the existing PATH command\n", node,
                              s.verb);
                s.path_state = 1;
                s.changed = true;
            } else if (up.size() + std::strlen(node) + 1 >= size_t(kMaxStartupLine) + 1) {
                // The sum counts the node and its ';'. A line that comes to exactly
                // kMaxStartupLine still passes; one character more is refused, and the loop goes
                // on, as a shorter node may still fit.
                path_refused(node);
            } else {
                up += node;
                up += ';';
                report_change(s, changes, "The node \"%s\" %s added to the existing PATH command\n", node,
                              s.verb);
                s.path_state = 1;
                s.changed = true;
            }
        }
        // The nodes are spent. path_handled keeps end_of_file from looking at them again.
        for (int i = 0; changes.path_nodes[i]; ++i) EMemFree(&changes.path_nodes[i]);
        if (s.mode == kTokScreenProto) return;
        if (s.path_state == 1) {
            cut_final_semicolon(up);
            out(up);
        } else {
            // Without an added node the line goes back in its own case, not in the upper-cased
            // copy.
            out(as_read);
        }
    }

    // A SET line with a name and '='; false for any other line.
    bool edit_set(const std::string& line, size_t cmd) {
        // The shortest candidate is SET and one blank, four characters from cmd; the size test
        // comes first so that line[cmd + 3] exists.
        if (line.size() < cmd + 4 || upper(line.substr(cmd, 3)) != "SET" || !is_blank(line[cmd + 3]))
            return false;
        size_t at = cmd + 3;
        while (at < line.size() && is_blank(line[at])) ++at;
        size_t name_start = at;
        while (at < line.size() && !is_blank(line[at]) && line[at] != '=') ++at;
        std::string name = line.substr(name_start, at - name_start);
        while (at < line.size() && is_blank(line[at])) ++at;
        if (name.empty() || at >= line.size() || line[at] != '=') return false;
        ++at;
        while (at < line.size() && is_blank(line[at])) ++at;
        std::string value = line.substr(at);
        bool matched = false;
        // Every unapplied record of this name works on value in turn, each starting from what the
        // one before left. The flag also means that a second SET line of the same name finds no
        // record and is copied as it stands.
        for (SetVar* v = changes.set_vars; v; v = v->next) {
            if ((v->flags & kSetVarApplied) || !same_text(v->name, name)) continue;
            v->flags |= kSetVarApplied;
            matched = true;
            if (v->kind == kTokSetReplace) {
                const char* wanted = v->first ? v->first->text : "";
                // The comparison ignores case, so a value that differs only in case is kept and
                // does not count as a change.
                if (!same_text(value, wanted)) {
                    report_change(s, changes, "The variable \"%s\" %s changed to equal \"%s\"\n", v->name,
                                  s.verb, wanted);
                    s.changed = true;
                    value = wanted;
                }
                continue;
            }
            // The old value is cut into pieces and put together again with a ';' after each, so
            // either part can stand first. With pieces A and B and wanted nodes B and C, missing
            // is "C;": appending gives "A;B;C;", the other order "C;A;B;". The last ';' goes
            // before the line is written.
            std::string existing, missing;
            std::string piece;
            std::vector<std::string> have;
            for (const char* cursor = value.c_str(); next_piece(cursor, piece);) {
                have.push_back(piece);
                existing += piece + ";";
            }
            for (const ValueNode* n = v->first; n; n = n->next) {
                bool found = false;
                for (const std::string& h : have) found = found || same_text(h, n->text);
                if (found) continue;
                report_change(s, changes, "The node \"%s\" %s added to the \"%s\" variable\n", n->text,
                              s.verb, v->name);
                s.changed = true;
                missing += std::string(n->text) + ";";
                // Remembered as present, so a node listed twice is added once.
                have.push_back(n->text);
            }
            value = v->kind == kTokSetAppend ? existing + missing : missing + existing;
        }
        // No record wanted this name; the caller goes on and copies the line unchanged.
        if (!matched) return false;
        // What stood before the command, an '@' included, and the file's own spelling of SET and
        // the name are kept. Blanks around the name and the '=' are normalised even when the value
        // did not change.
        std::string rebuilt = line.substr(0, cmd) + line.substr(cmd, 3) + " " + name + "=" + value;
        cut_final_semicolon(rebuilt);
        out(rebuilt);
        return true;
    }

    // Ticks off requested lines that the file already holds. The '@' is left out on both sides, so
    // "@ECHO OFF" in the file satisfies a request for "echo off".
    void mark_verbatim(const std::string& line, size_t cmd) {
        std::string command = line.substr(cmd);
        for (int i = 0; changes.verbatim[i]; ++i) {
            const char* v = changes.verbatim[i];
            if (*v == '@') ++v;
            // Emptied, not freed: the pointer must stay, because a null entry ends the list for
            // the loops here and in end_of_file.
            if (*v && same_text(command, v)) changes.verbatim[i][0] = '\0';
        }
    }

    void line(std::string text, bool line_end, unsigned long number) {
        // An overlong line is copied but never matched, so a request it would satisfy stays open
        // and is added at the end.
        if (text.size() > size_t(kMaxStartupLine)) {
            long_line(number);
            out(text);
            return;
        }
        if (line_end && text.find_first_not_of(" \t") == std::string::npos) {
            out(text);
            return;
        }
        if (!text.empty() && text.back() == ' ') text.pop_back();
        std::string up = upper(text);
        size_t cmd = command_start(text);
        // PATH is tested before SET because a "SET PATH=" line would also pass edit_set.
        if (!path_handled && path_line(up, cmd)) return edit_path(text, up, cmd);
        if (edit_set(text, cmd)) return;
        mark_verbatim(text, cmd);
        out(text);
    }

    void end_of_file() {
        if (!path_handled && changes.path_nodes[0]) {
            std::string path = "PATH=";
            for (int i = 0; changes.path_nodes[i]; ++i) path += upper(changes.path_nodes[i]) + ";";
            // Drops the ';' after the last node: C:\A and C:\B give "PATH=C:\A;C:\B". The caller's
            // test for a first node ensures there is one to drop.
            path.pop_back();
            report_change(s, changes, "A \"%s\" line %s added\n", path.c_str(), s.verb);
            s.changed = true;
            out(path);
        }
        for (SetVar* v = changes.set_vars; v; v = v->next) {
            // Records without the flag met no SET line in the file and become new lines, in list
            // order.
            if (v->flags & kSetVarApplied) continue;
            s.changed = true;
            std::string value;
            if (v->kind == kTokSetReplace) {
                value = v->first ? v->first->text : "";
            } else {
                for (const ValueNode* n = v->first; n; n = n->next)
                    value += std::string(n->text) + (n->next ? ";" : "");
            }
            report_change(s, changes, "The new variable \"%s\" %s set to \"%s\"\n", v->name, s.verb,
                          value.c_str());
            out("SET " + std::string(v->name) + "=" + value);
        }
        for (int i = 0; changes.verbatim[i]; ++i) {
            // An emptied entry was found in the file; it is not written, but its memory is still
            // released below.
            if (changes.verbatim[i][0]) {
                report_change(s, changes, "The entire line \"%s\" %s added\n", changes.verbatim[i], s.verb);
                s.changed = true;
                out(changes.verbatim[i]);
            }
            EMemFree(&changes.verbatim[i]);
        }
    }
};

} // namespace

// Runs one whole edit. prepare_edit must come first, as it settles the mode and opens the handles;
// end_of_file must precede commit_edit, which closes the output and uses state.changed to keep or
// drop the new text. closing_report comes last because the commit may change the mode or report a
// failure itself.
void edit_autoexec(Project& project) {
    SysFileChanges* changes = project.autoexec_changes;
    if (!changes || (!changes->path_nodes[0] && !changes->verbatim[0] && !changes->set_vars)) return;
    EditState state;
    prepare_edit(project, *changes, boot_drive_letter(project), kAutoexecNames, state);
    Edit edit{project, *changes, state};
    StartupReader reader;
    reader.handle = state.in;
    std::string text;
    bool line_end = false;
    while (read_startup_line(reader, text, line_end)) edit.line(text, line_end, reader.line);
    edit.end_of_file();
    commit_edit(project, state);
    window_text("\n\n");
    // Clearing the pointer makes a second call return at the first test.
    project.autoexec_changes = nullptr;
    closing_report(project, state);
}
