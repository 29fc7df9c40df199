// bindler [--force] INSTALLER SCRIPT LIBRARY OUTPUT
// bindler --check [--installer PROGRAM] SCRIPT [LIBRARY...]
// Joins the installer's executable, an installation script and a library into one combined file: the
// image with its length and the combined file's name written into its slots, the line
// "@ScriptSize NNNNN" with LF CR, the script, the library. The script is checked first.
#include "combined_layout.h"
#include "join.h"
#include "script_check.h"

#include "codec/library_record.h"
#include "dosform/dos_names.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: bindler [--force] INSTALLER SCRIPT LIBRARY OUTPUT\n"
    "       bindler --check [--installer PROGRAM] SCRIPT [LIBRARY...]\n"
    "\n"
    "Joins the installer, an installation script and a library into one self-extracting file OUTPUT,\n"
    "whose name must be a DOS name (SETUP.EXE). Before it joins, the installer reads the whole script\n"
    "in its check mode, every branch and block, running nothing and asking nothing; each problem is\n"
    "printed as SCRIPT:LINE: text, and a script with problems is not joined. What the installer passes\n"
    "over without a word is a warning (SCRIPT:LINE: warning: text), which does not stop the join.\n"
    "\n"
    "  --check              check the script only; each @File name and wildcard is looked up in the\n"
    "                       libraries given (the one of its @BeginLib name, or the only one), and no\n"
    "                       @Size may be less than the member installs; exit 0 when clean, 1 otherwise\n"
    "  --installer PROGRAM  the installer that checks, for --check (default: pakvero beside bindler)\n"
    "  --force              join even when the check finds problems\n"
    "  -h, --help           this text\n"
    "  --version            the version of bindler\n";

// Returns 1 so that a caller can print and leave in one statement; usage_error does the same with
// 2, which sets a wrong command line apart from refused work.
int refuse(const std::string& text) {
    std::fprintf(stderr, "bindler: %s\n", text.c_str());
    return 1;
}

int usage_error(const std::string& what) {
    std::fprintf(stderr, "bindler: %s\n%s", what.c_str(), kUsage);
    return 2;
}

// The operands keep their order from the command line: installer, script, library and output for a
// join, the script and then its libraries for a check.
struct Options {
    bool check = false;
    bool force = false;
    std::string installer;
    std::vector<std::string> operands;
};

// The command line; a status to end with at once (help, version, a usage error), or -1 to go on.
int parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--version") {
            std::printf("bindler %s\n", PAKVERO_VERSION);
            return 0;
        }
        if (a == "--check") {
            o.check = true;
        } else if (a == "--force") {
            o.force = true;
        } else if (a == "--installer") {
            // The next argument is taken as the path whatever it looks like, even when it begins
            // with a dash.
            if (++i >= argc) return usage_error("--installer needs the installer's path");
            o.installer = argv[i];
        } else if (a == "--") {
            // After "--" the rest are operands unread, which lets a file name begin with a dash.
            o.operands.insert(o.operands.end(), argv + i + 1, argv + argc);
            break;
        } else if (a.size() > 1 && a[0] == '-') {
            return usage_error("unknown option " + a);
        } else {
            // A lone "-" also ends up here, since the option test asks for more than one
            // character.
            o.operands.push_back(a);
        }
    }
    // The combinations are judged after the whole line is read, so the order of the options makes
    // no difference.
    if (o.check) {
        if (o.operands.empty()) return usage_error("--check needs the script");
        if (o.force) return usage_error("--force joins; --check does not");
    } else if (o.operands.size() != 4) {
        return usage_error(o.operands.size() < 4 ? "too few operands" : "too many operands");
    }
    return -1;
}

// The installer beside this program, which --check uses when none is named.
std::string default_installer() {
    std::error_code error;
    // The link gives the running program's own path, whatever name or directory it was started
    // from. Without it the bare name is used, which the later file calls take relative to the
    // current directory.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "pakvero";
    return (self.parent_path() / "pakvero").string();
}

// The header line counts towards the five-digit size, so the longest script is 99,999 - 19 =
// 99,980 bytes. One byte more would need a sixth digit and shift the line's fixed columns, where
// library_offset looks for the LF and CR.
bool script_fits(const std::string& path, const std::vector<uint8_t>& script) {
    if (script.size() + combined::kHeaderLine <= combined::kMaxScriptSize) return true;
    refuse("the script " + path +
           " is too large: with its 19-byte header line it must stay within 99,999 bytes");
    return false;
}

std::string file_name(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// Goes through the same steps as a join, up to the check, but writes no output and treats a check
// that could not run as a failure.
int check_only(const Options& o) {
    bindler::CheckRequest request;
    request.installer = o.installer.empty() ? default_installer() : o.installer;
    request.script_name = file_name(o.operands[0]);
    // No output is named for a check, so the copy gets this name; it must agree with the base
    // passed to prepare_image below.
    request.combined_name = "SETUP.EXE";
    request.libraries.assign(o.operands.begin() + 1, o.operands.end());
    std::vector<uint8_t> image, script, library;
    if (!bindler::read_part("installer", request.installer, image) ||
        !bindler::read_part("script", o.operands[0], script))
        return 1;
    // Each library is read here so that an unreadable one stops the check early. Only the first
    // that is not empty goes into the joined copy; check_script reads them all again by path for
    // its lookups.
    for (const std::string& path : request.libraries) {
        std::vector<uint8_t> bytes;
        if (!bindler::read_part("library", path, bytes)) return 1;
        if (library.empty()) library = bytes;
    }
    if (!script_fits(o.operands[0], script)) return 1;
    const std::string wrong = bindler::prepare_image(image, "SETUP");
    if (!wrong.empty()) return refuse(request.installer + " " + wrong);
    request.joined = bindler::joined_bytes(image, script, library);
    std::string why;
    // check_script has already printed the problems, so that case needs only the status. Clean may
    // still have printed warnings.
    switch (bindler::check_script(request, why)) {
    case bindler::CheckOutcome::Clean:
        std::fprintf(stderr, "bindler: %s: no problems found\n", request.script_name.c_str());
        return 0;
    case bindler::CheckOutcome::Problems: return 1;
    case bindler::CheckOutcome::NotRun: break;
    }
    return refuse("the script was not checked: " + why);
}

int join(const Options& o) {
    const std::string &installer = o.operands[0], &script_path = o.operands[1], &library_path = o.operands[2],
                      &output = o.operands[3];
    // The combined name must be what DOS can call the file: an 8.3 name whose base goes into the texts.
    const std::string name = dos_upper(file_name(output));
    // SETUP.EXE gives SETUP. The name is tested just below, before the base goes into the image,
    // where write_names has room for 8 characters and ".EXE".
    const std::string base = name.substr(0, name.find('.'));
    if (!dos_file_name(name))
        return refuse("the output name " + name +
                      " is not a DOS name (8 characters, a period, 3 characters)");

    std::vector<uint8_t> image, script, library;
    if (!bindler::read_part("installer", installer, image) ||
        !bindler::read_part("script", script_path, script) ||
        !bindler::read_part("library", library_path, library))
        return 1;
    const std::string wrong = bindler::prepare_image(image, base);
    if (!wrong.empty()) return refuse(installer + " " + wrong);
    if (!script_fits(script_path, script)) return 1;
    // The size is compared first so that the header check is not given fewer bytes than a header
    // holds. Only the first record is tested here; an empty library passes with a warning.
    if (!library.empty() &&
        (library.size() < kRecordHeaderSize || check_record_header(library.data()) != RecordCheck::Ok))
        return refuse(library_path + " is not a library: it does not begin with a valid record");
    if (library.empty())
        std::fprintf(stderr, "bindler: warning: the library %s is empty\n", library_path.c_str());

    // The bytes checked are the very ones written at the end, so the checked copy and the output
    // cannot differ.
    bindler::CheckRequest request;
    request.installer = installer;
    request.joined = bindler::joined_bytes(image, script, library);
    request.combined_name = base + ".EXE";
    request.script_name = file_name(script_path);
    // With no library in the request the check skips the member lookups; otherwise each @File name
    // would be reported as not found in an empty library.
    if (!library.empty()) request.libraries.push_back(library_path);
    std::string why;
    switch (bindler::check_script(request, why)) {
    case bindler::CheckOutcome::Clean: break;
    case bindler::CheckOutcome::Problems:
        // Nothing has been written to the output yet, so a refusal here leaves an existing file
        // alone.
        if (!o.force)
            return refuse(output + " was not joined: the script has problems (--force joins anyway)");
        std::fprintf(stderr, "bindler: joining all the same (--force)\n");
        break;
    case bindler::CheckOutcome::NotRun:
        // Unlike --check, a join goes on when the check could not run, for instance when the
        // installer is not executable on this system.
        std::fprintf(stderr, "bindler: warning: the script was not checked: %s\n", why.c_str());
        break;
    }

    const std::string failed = bindler::write_combined(output, request.joined);
    if (!failed.empty()) return refuse(output + " cannot be written: " + failed);
    // The three figures add up to the size of the output, as the script's includes the 19 bytes of
    // its header line.
    std::fprintf(stderr, "bindler: %s: image %zu + script %zu + library %zu bytes, named %s.EXE\n",
                 output.c_str(), image.size(), script.size() + combined::kHeaderLine, library.size(),
                 base.c_str());
    return 0;
}

} // namespace

// The exit status is 0 when the work was done or help was asked for, 1 when it was refused or
// problems were found, and 2 for a wrong command line.
int main(int argc, char** argv) {
    Options o;
    const int ended = parse(argc, argv, o);
    if (ended >= 0) return ended;
    return o.check ? check_only(o) : join(o);
}
