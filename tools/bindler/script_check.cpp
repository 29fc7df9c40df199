/*
 * Test-runs a joined installer in a temporary directory and turns what it reports into problems
 * tied to script lines. check_script first reads the members of every given library, then writes
 * the joined bytes out and starts them in a child process. The child reports through a file of
 * tab-separated lines; its "file" lines are compared with the member lists, while its "problem"
 * lines are taken as they are. That file has to be parsed before the directory is removed, and its
 * "end" line, not the exit status, tells whether the check was complete.
 */
#include "script_check.h"

#include "codec/library_record.h"
#include "codec/name_match.h"

#include "../dos_name.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bindler {
namespace {

// One complaint about the script; line is the script line it belongs to and the key by which
// check_script sorts.
struct Problem {
    unsigned long line;
    std::string text;
};

struct Member {
    std::string name;
    uint64_t size = 0;
};

// A non-empty error does not make members useless: they hold what was read before the damage and
// are still used for the checks.
struct LibraryMembers {
    std::string path;
    std::string name; // the file name in upper case, as @BeginLib names it
    std::vector<Member> members;
    std::string error;
};

// Empty fields are kept, so "a", two tabs and "b" give three fields. Even an empty line gives one
// field, which is why check_script may read f[0] without asking for the size.
std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// The members of a library file: each record's name and installed size; the parts of a split member
// count together.
LibraryMembers read_members(const std::string& path) {
    LibraryMembers lib;
    lib.path = path;
    lib.name = tools::upper(std::filesystem::path(path).filename().string());
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    // A file that could not be opened has its fail bit set without the end bit. An empty file
    // passes and simply has no members.
    if (!in.good() && !in.eof()) {
        lib.error = std::strerror(errno);
        return lib;
    }
    size_t at = 0;
    // A remainder too short for a header ends the walk without an error.
    while (at + kRecordHeaderSize <= bytes.size()) {
        if (check_record_header(bytes.data() + at) != RecordCheck::Ok) {
            lib.error = "a damaged record at byte " + std::to_string(at);
            break;
        }
        LibraryRecord r;
        decode_record_header(bytes.data() + at, r);
        // Later parts add to the entry before them: part 0 with 1000 bytes and part 1 with 500
        // make one member of 1500. A part that follows no record of its own name starts a new
        // entry holding only its own size.
        if (!lib.members.empty() && r.part > 0 && lib.members.back().name == r.name)
            lib.members.back().size += r.expanded_size;
        else
            lib.members.push_back({r.name, r.expanded_size});
        // The step uses the stored size, since that is what the record occupies in the file; the
        // expanded size only counts for @Size.
        at += kRecordHeaderSize + r.stored_size;
    }
    return lib;
}

// The colon counts as a separator too, so both "C:\DIR\A.RED" and "C:A.RED" give "A.RED".
std::string base_name(const std::string& dos_path) {
    size_t slash = dos_path.find_last_of("\\:");
    return slash == std::string::npos ? dos_path : dos_path.substr(slash + 1);
}

// Base and extension are compared as separate parts, each buffer having room for 8 or 3 characters
// and the closing zero.
bool matches(const std::string& pattern, const std::string& name) {
    char pb[9], pe[4], nb[9], ne[4];
    split_83(pattern.c_str(), pb, pe);
    split_83(name.c_str(), nb, ne);
    return match_83(pb, pe, nb, ne);
}

// The library a @BeginLib name stands for: the one given under that file name, or the only one given.
const LibraryMembers* library_for(const std::vector<LibraryMembers>& libs, const std::string& named) {
    const std::string wanted = base_name(named);
    for (const LibraryMembers& lib : libs)
        if (lib.name == wanted) return &lib;
    // The result points into libs, so the vector must not grow while it is in use.
    return libs.size() == 1 ? &libs[0] : nullptr;
}

// Fields 1 to 4 of a "file" line are the script line, the library, the member name and the size.
// With no libraries given there is nothing to compare against, and the line is passed over.
void file_problems(const std::vector<std::string>& f, const std::vector<LibraryMembers>& libs,
                   std::vector<Problem>& problems, std::vector<std::string>& unknown_libraries) {
    if (f.size() < 5 || libs.empty()) return;
    const unsigned long line = std::strtoul(f[1].c_str(), nullptr, 10);
    const std::string& library = f[2];
    const std::string& name = f[3];
    const uint64_t size = std::strtoull(f[4].c_str(), nullptr, 10);
    const LibraryMembers* lib = library_for(libs, library);
    if (!lib) {
        // An unknown library is reported once, at the first line that names it, instead of again
        // for each file taken from it.
        if (std::find(unknown_libraries.begin(), unknown_libraries.end(), library) ==
            unknown_libraries.end()) {
            unknown_libraries.push_back(library);
            problems.push_back({line, "the library " + library + " is not among the libraries given"});
        }
        return;
    }
    const bool wild = name.find_first_of("?*") != std::string::npos;
    const Member* found = nullptr;
    // For a pattern a single matching member is enough, so the search stops at the first.
    for (const Member& m : lib->members)
        if (wild ? matches(name, m.name) : m.name == name) {
            found = &m;
            break;
        }
    if (!found) {
        problems.push_back({line, "\"" + name + "\" expected but not found in library " + lib->name +
                                      (wild ? " (no member matches)" : "")});
        return;
    }
    // A pattern may cover members of different sizes, so only plain names are compared, and a size
    // of 0 is left out. For a member of 1000 bytes, 999 is reported and 1000 passes.
    if (!wild && size > 0 && size < found->size)
        problems.push_back({line, name + ": @Size " + std::to_string(size) + " is less than the " +
                                      std::to_string(found->size) + " bytes the member installs"});
}

bool write_file(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // Flushing here makes a late write error count in the result. The stream closes on return,
    // before the file is executed.
    return static_cast<bool>(out.flush());
}

// Runs the joined copy in dir with only the check's settings; its exit status, -1 when it did not run.
int run_check(const std::string& dir, const std::string& program, const std::string& findings,
              std::string& why) {
    const pid_t pid = fork();
    if (pid < 0) {
        why = std::string("cannot start the check: ") + std::strerror(errno);
        return -1;
    }
    if (pid == 0) {
        // Settings inherited from the caller would otherwise steer the check.
        for (const char* name : {"PAKVERO_MACHINE", "PAKVERO_SCREEN", "PAKVERO_ANSWERS", "PAKVERO_LOG"})
            unsetenv(name);
        setenv("PAKVERO_CHECK", findings.c_str(), 1);
        setenv("PAKVERO_KEYS", "", 1);
        setenv("PAKVERO_DRIVES", ("C=" + dir).c_str(), 1);
        // With its standard streams on the null device the child neither waits for the terminal
        // nor writes between the problems printed here.
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        // _exit leaves without flushing output buffers copied from the parent. The codes 126 and
        // 127 reach check_script as plain exit statuses, where the absent "end" line shows the
        // failure.
        if (chdir(dir.c_str()) != 0) _exit(126);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    // A signal handled in this process may interrupt the wait, which is then taken up again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status)) {
        why = "the installer's check ended with signal " + std::to_string(WTERMSIG(status));
        return -1;
    }
    return WEXITSTATUS(status);
}

} // namespace

CheckOutcome check_script(const CheckRequest& request, std::string& why) {
    struct stat st {};
    if (stat(request.installer.c_str(), &st) != 0 || !(st.st_mode & S_IXUSR)) {
        why = request.installer + " is not an executable program here";
        return CheckOutcome::NotRun;
    }
    std::vector<LibraryMembers> libs;
    for (const std::string& path : request.libraries) {
        libs.push_back(read_members(path));
        if (!libs.back().error.empty())
            std::fprintf(stderr, "bindler: %s: the library is read only up to %s\n", path.c_str(),
                         libs.back().error.c_str());
    }

    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bindler-check-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so it needs a writable buffer that
    // ends in a zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) {
        why = std::string("cannot make a directory for the check: ") + std::strerror(errno);
        return CheckOutcome::NotRun;
    }
    const std::string dir = name.data();
    const std::string program = dir + "/" + request.combined_name;
    const std::string findings = dir + "/findings";
    int status = -1;
    // On failure the status stays -1 and the code goes on: without a findings file the loop below
    // reads nothing, and the directory is still removed.
    if (!write_file(program, request.joined) || chmod(program.c_str(), 0755) != 0)
        why = "cannot write the copy to check in " + dir + ": " + std::strerror(errno);
    else
        status = run_check(dir, program, findings, why);

    std::vector<Problem> problems;
    std::vector<std::string> unknown_libraries;
    bool ended = false;
    {
        std::ifstream in(findings);
        std::string line;
        while (std::getline(in, line)) {
            const std::vector<std::string> f = split_tabs(line);
            if (f[0] == "problem" && f.size() >= 3) {
                std::string text = f[2];
                // The fourth field is optional and is shown as a hint behind the text.
                if (f.size() >= 4 && !f[3].empty()) text += " (hint: " + f[3] + ")";
                problems.push_back({std::strtoul(f[1].c_str(), nullptr, 10), text});
            } else if (f[0] == "file") {
                file_problems(f, libs, problems, unknown_libraries);
            } else if (f[0] == "end") {
                ended = true;
            }
        }
    }
    std::filesystem::remove_all(dir);
    // A reason already given by run_check or the failed write is more exact and is kept.
    if (!ended && why.empty())
        why = "the installer ended its check early (exit status " + std::to_string(status) + ")";
    if (!ended && problems.empty()) return CheckOutcome::NotRun;
    // The stable sort keeps problems of one line in the order in which they were found.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const Problem& a, const Problem& b) { return a.line < b.line; });
    for (const Problem& p : problems)
        std::fprintf(stderr, "%s:%lu: %s\n", request.script_name.c_str(), p.line, p.text.c_str());
    // What was found before a check that stopped early is real; the rest of the script is unchecked.
    if (!ended) std::fprintf(stderr, "bindler: %s; the script was checked only up to there\n", why.c_str());
    return problems.empty() ? CheckOutcome::Clean : CheckOutcome::Problems;
}

} // namespace bindler
