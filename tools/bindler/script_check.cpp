/*
 * Runs the joined program in a scratch directory with its check settings in the environment, then
 * turns the findings file it leaves into messages sorted by line. The findings are tab-separated
 * records: problems and warnings are taken over as they are, while each file record is looked up
 * in the libraries and added to an estimate of the installer's memory. The totals can be judged
 * only after the last record. An "end" record, not the exit status, shows that the whole script
 * was read.
 */
#include "script_check.h"

#include "library_members.h"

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

// A problem makes the check fail; a warning is printed in the same list but does not.
struct Problem {
    unsigned long line;
    std::string text;
    bool warning = false;
};

// Empty fields are kept, so positions stay fixed, and at least one field comes back, so f[0]
// exists even for an empty line.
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

// Both "C:\LIB\DATA.LIB" and "C:DATA.LIB" give "DATA.LIB".
std::string base_name(const std::string& dos_path) {
    size_t slash = dos_path.find_last_of("\\:");
    return slash == std::string::npos ? dos_path : dos_path.substr(slash + 1);
}

// 2400 as 2,400.
std::string grouped(uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// The library a @BeginLib name stands for: the one given under that file name, or the only one given.
const LibraryMembers* library_for(const std::vector<LibraryMembers>& libs, const std::string& named) {
    const std::string wanted = base_name(named);
    for (const LibraryMembers& lib : libs)
        if (lib.name == wanted) return &lib;
    return libs.size() == 1 ? &libs[0] : nullptr;
}

// What the run's file records will take of the installer's memory: each record, its name and, for a
// member a wildcard found, the name it is written under, each in blocks of 16 bytes with the heap's
// and the allocator's own 48 bytes. The room is what the default machine leaves for them after a
// small script's other needs, measured with the installer itself.
constexpr uint64_t kEntryRoom = 442800;
constexpr uint64_t kEntryRecord = 144;

// Rounds up to 16 and adds the overhead: 11 bytes cost 16 + 48 = 64, and 17 cost 32 + 48 = 80.
uint64_t block_cost(size_t bytes) {
    return (bytes + 15) / 16 * 16 + 48;
}

struct Tally {
    uint64_t files = 0, bytes = 0;
    unsigned long over_line = 0; // the entry past which they no longer fit
};

// The entries that every run holds, and all of them, as a group, an option, a drive's size or an @If
// may leave some out.
struct MemoryCount {
    // Whatever goes into certain also goes into all, so all is never the smaller; memory_problems
    // relies on this when it tests certain first.
    Tally certain, all;
};

void add_to(Tally& t, unsigned long line, uint64_t bytes, bool file) {
    t.bytes += bytes;
    if (file) ++t.files;
    // Set only at the first crossing, so it keeps naming the entry that went over; 0 means that
    // all still fit.
    if (!t.over_line && t.bytes > kEntryRoom) t.over_line = line;
}

void count_entry(MemoryCount& m, unsigned long line, const std::string& name, bool found_by_wildcard,
                 bool certain) {
    // A name of 10 characters costs 144 + 64 = 208 bytes, or 272 when a wildcard found it, as the
    // name is then held twice.
    const uint64_t bytes =
        kEntryRecord + block_cost(name.size() + 1) + (found_by_wildcard ? block_cost(name.size() + 1) : 0);
    // A wildcard's own entry takes memory but is not a file; the members it matches are counted
    // one by one.
    const bool file = found_by_wildcard || name.find_first_of("?*") == std::string::npos;
    add_to(m.all, line, bytes, file);
    if (certain) add_to(m.certain, line, bytes, file);
}

std::string memory_text(const Tally& t, const char* would) {
    // Scales the room by the average cost of a file and rounds down to hundreds: 3000 files of 272
    // bytes take 816,000, so 442,800 * 3000 / 816,000 = 1627, shown as 1,600. Multiplying first
    // keeps the integer division from losing the ratio.
    const uint64_t fit = kEntryRoom * t.files / t.bytes / 100 * 100;
    return std::string("the installer ") + would + " hold " + grouped(t.files) + " files; about " +
           grouped(fit) + " fit in its memory";
}

void memory_problems(const MemoryCount& m, unsigned long last_line, std::vector<Problem>& problems) {
    if (m.all.files == 0) return;
    // Only entries that every run holds make an error. An overflow that depends on choices is a
    // warning, and so is a total above nine tenths of the room, 398,520 bytes.
    if (m.certain.bytes > kEntryRoom)
        problems.push_back({m.certain.over_line, memory_text(m.certain, "would")});
    else if (m.all.bytes > kEntryRoom)
        problems.push_back({m.all.over_line, memory_text(m.all, "could, as the choices fall,"), true});
    else if (m.all.bytes > kEntryRoom / 10 * 9)
        problems.push_back(
            {last_line, memory_text(m.all, "would") + ", fewer when the rest of the script needs more of it",
             true});
}

void file_problems(const std::vector<std::string>& f, const std::vector<LibraryMembers>& libs,
                   std::vector<Problem>& problems, std::vector<std::string>& unknown_libraries,
                   MemoryCount& memory) {
    // The fields are the tag, line, library, name, size and an optional mark; only a mark of "0"
    // makes the entry uncertain, and a missing one counts as certain.
    if (f.size() < 5) return;
    const unsigned long line = std::strtoul(f[1].c_str(), nullptr, 10);
    const std::string& library = f[2];
    const std::string& name = f[3];
    const uint64_t size = std::strtoull(f[4].c_str(), nullptr, 10);
    const bool certain = f.size() < 6 || f[5] != "0";
    // Counted before any lookup, so the memory estimate is made even when no library was given.
    count_entry(memory, line, name, false, certain);
    if (libs.empty()) return;
    const LibraryMembers* lib = library_for(libs, library);
    if (!lib) {
        // An unknown library is reported once, at the first entry that names it, not again for
        // each of its files.
        if (std::find(unknown_libraries.begin(), unknown_libraries.end(), library) ==
            unknown_libraries.end()) {
            unknown_libraries.push_back(library);
            problems.push_back({line, "the library " + library + " is not among the libraries given"});
        }
        return;
    }
    if (name.find_first_of("?*") != std::string::npos) {
        const std::vector<const Member*> found = wildcard_members(*lib, name);
        // Two records of one name count twice here, because the installer makes an entry for each.
        for (const Member* m : found) count_entry(memory, line, m->name, true, certain);
        if (found.empty())
            problems.push_back({line,
                                "\"" + name + "\" matches no member of library " + lib->name +
                                    "; the installer passes the entry over",
                                true});
        return;
    }
    const Member* found = find_member(*lib, name);
    if (!found) {
        problems.push_back({line, "\"" + name + "\" expected but not found in library " + lib->name});
        return;
    }
    // A size of 0, which is also what strtoull gives for a field without a number, is not
    // compared. For a member of 1400 bytes, 1000 is reported and 1400 passes.
    if (size > 0 && size < found->size)
        problems.push_back({line, name + ": @Size " + std::to_string(size) + " is less than the " +
                                      std::to_string(found->size) + " bytes the member installs"});
}

bool write_file(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // Flushed before the state is tested, so that an error in writing the buffered bytes is seen
    // here and not lost in the destructor.
    return static_cast<bool>(out.flush());
}

// What some PC could have: every letter a fixed drive, C: the one the copy to check stands on; Z:
// is left to the PC's own system drive.
std::string drive_map(const std::string& dir) {
    // The result reads "A=dir/drive-A:fixed,B=dir/drive-B:fixed,C=dir:fixed" and so on. The
    // directories are made inside dir, so they go when check_script removes it.
    std::string map;
    for (char letter = 'A'; letter <= 'Y'; ++letter) {
        std::string path = dir;
        if (letter != 'C') {
            path += std::string("/drive-") + letter;
            mkdir(path.c_str(), 0700);
        }
        map += (map.empty() ? "" : ",") + std::string(1, letter) + "=" + path + ":fixed";
    }
    return map;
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
        // The child inherits the caller's environment, where these could change how the installer
        // runs.
        for (const char* name : {"PAKVERO_MACHINE", "PAKVERO_SCREEN", "PAKVERO_ANSWERS", "PAKVERO_LOG"})
            unsetenv(name);
        setenv("PAKVERO_CHECK", findings.c_str(), 1);
        setenv("PAKVERO_KEYS", "", 1);
        setenv("PAKVERO_DRIVES", drive_map(dir).c_str(), 1);
        // Keeps the installer's own output out of bindler's messages and gives it an end of file
        // instead of the terminal's input.
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        // The child must leave through _exit: returning would let a second copy of bindler carry
        // on in check_script, and exit would flush stdio buffers copied from the parent. The
        // parent sees 126 or 127 as the exit status.
        if (chdir(dir.c_str()) != 0) _exit(126);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    // A signal caught by the parent can interrupt the wait; stopping there would read findings
    // still being written.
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
    // Tested on the installer itself, since the copy below is made executable whatever the mode of
    // the file it came from.
    if (stat(request.installer.c_str(), &st) != 0 || !(st.st_mode & S_IXUSR)) {
        why = request.installer + " is not an executable program here";
        return CheckOutcome::NotRun;
    }
    std::vector<LibraryMembers> libs;
    for (const std::string& path : request.libraries) {
        libs.push_back(read_members(path));
        // A library read in part is still used for lookups; the message explains why later members
        // may be reported as not found.
        if (!libs.back().error.empty())
            std::fprintf(stderr, "bindler: %s: the library is read only up to %s\n", path.c_str(),
                         libs.back().error.c_str());
    }

    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bindler-check-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable buffer with its own NUL.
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
    if (!write_file(program, request.joined) || chmod(program.c_str(), 0755) != 0)
        why = "cannot write the copy to check in " + dir + ": " + std::strerror(errno);
    else
        status = run_check(dir, program, findings, why);

    std::vector<Problem> problems;
    std::vector<std::string> unknown_libraries;
    MemoryCount memory;
    unsigned long last_line = 0;
    bool ended = false;
    {
        // The inner block closes the file before its directory is removed. If the program never
        // ran, the file does not exist, the loop reads nothing and ended stays false.
        std::ifstream in(findings);
        std::string line;
        while (std::getline(in, line)) {
            const std::vector<std::string> f = split_tabs(line);
            if (f[0] == "problem" && f.size() >= 3) {
                std::string text = f[2];
                if (f.size() >= 4 && !f[3].empty()) text += " (hint: " + f[3] + ")";
                problems.push_back({std::strtoul(f[1].c_str(), nullptr, 10), text});
            } else if (f[0] == "warning" && f.size() >= 3) {
                problems.push_back({std::strtoul(f[1].c_str(), nullptr, 10), f[2], true});
            } else if (f[0] == "file") {
                file_problems(f, libs, problems, unknown_libraries, memory);
                last_line = std::strtoul(f[1].c_str(), nullptr, 10);
            } else if (f[0] == "end") {
                ended = true;
            }
        }
    }
    // No return stands between making the directory and this line, so a failed check removes it
    // too.
    std::filesystem::remove_all(dir);
    memory_problems(memory, last_line, problems);
    // A reason set by an earlier step is more exact and is kept.
    if (!ended && why.empty())
        why = "the installer ended its check early (exit status " + std::to_string(status) + ")";
    const bool failing =
        std::any_of(problems.begin(), problems.end(), [](const Problem& p) { return !p.warning; });
    // An unfinished check counts only if it already found a real problem; with warnings alone it
    // is NotRun, and those warnings are not printed.
    if (!ended && !failing) return CheckOutcome::NotRun;
    // A stable sort keeps findings on one line in the order they were found, with a memory
    // message, added last, after them.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const Problem& a, const Problem& b) { return a.line < b.line; });
    for (const Problem& p : problems)
        std::fprintf(stderr, "%s:%lu: %s%s\n", request.script_name.c_str(), p.line,
                     p.warning ? "warning: " : "", p.text.c_str());
    // What was found before a check that stopped early is real; the rest of the script is unchecked.
    if (!ended) std::fprintf(stderr, "bindler: %s; the script was checked only up to there\n", why.c_str());
    return failing ? CheckOutcome::Problems : CheckOutcome::Clean;
}

} // namespace bindler
