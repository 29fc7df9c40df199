// bindler [--force] INSTALLER SCRIPT LIBRARY OUTPUT
// bindler --check [--installer PROGRAM] SCRIPT [LIBRARY...]
// Joins the installer's executable, an installation script and a library into one combined file: the
// image with its length and the combined file's name written into its slots, the line
// "@ScriptSize NNNNN" with LF CR, the script, the library. The script is checked first.
#include "combined_layout.h"
#include "script_check.h"

#include "../dos_name.h"
#include "codec/library_record.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Returns 1 so that a caller can print and leave in one statement. The format may hold up to two
// %s, filled by a and then b; with a single %s the second argument is ignored.
int refuse(const char* format, const std::string& a, const std::string& b = "") {
    std::fprintf(stderr, "bindler: ");
    std::fprintf(stderr, format, a.c_str(), b.c_str());
    std::fprintf(stderr, "\n");
    return 1;
}

// Prints its own message on failure and leaves out untouched, so callers just return 1. The
// S_ISREG test is needed because opening a directory as a stream can succeed.
bool read_part(const char* what, const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    struct stat st {};
    errno = 0;
    if (!in || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "bindler: the %s %s is missing or unreadable: %s\n", what, path.c_str(),
                     errno ? std::strerror(errno) : "not a file");
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

// Writes name (8 characters or fewer, then ".EXE" and zero padding) over "12345678.EXE" in each text.
bool write_names(std::vector<uint8_t>& image, const std::string& base) {
    std::string field = base + ".EXE";
    // The field is exactly as long as the placeholder: "AB" becomes "AB.EXE" and six zero bytes.
    // Overwriting in place keeps the image's length, and with it the number in the length slot,
    // correct.
    field.resize(12, '\0');
    for (const char* text : combined::kNameTexts) {
        const size_t size = std::strlen(text) + 1;
        // The size includes the NUL, so a longer text that merely begins alike does not match.
        // None or several matches make the image unusable; earlier texts may already be changed by
        // then, so the caller must drop the image on false.
        const std::vector<size_t> at = combined::find_all(image, text, size);
        if (at.size() != 1) return false;
        // Skips the part of the text before the name; in the first text that is three characters,
        // so the name goes to at[0] + 3.
        const size_t name = at[0] + (std::strstr(text, "12345678.EXE") - text);
        std::memcpy(image.data() + name, field.data(), field.size());
    }
    return true;
}

constexpr const char* kUsage =
    "usage: bindler [--force] INSTALLER SCRIPT LIBRARY OUTPUT\n"
    "       bindler --check [--installer PROGRAM] SCRIPT [LIBRARY...]\n"
    "\n"
    "Joins the installer, an installation script and a library into one self-extracting file OUTPUT,\n"
    "whose name must be a DOS name (SETUP.EXE). Before it joins, the installer reads the whole script\n"
    "in its check mode, every branch and block, running nothing and asking nothing; each problem is\n"
    "printed as SCRIPT:LINE: text, and a script with problems is not joined.\n"
    "\n"
    "  --check              check the script only; each @File name and wildcard is looked up in the\n"
    "                       libraries given (the one of its @BeginLib name, or the only one), and no\n"
    "                       @Size may be less than the member installs; exit 0 when clean, 1 otherwise\n"
    "  --installer PROGRAM  the installer that checks, for --check (default: pakvero beside bindler)\n"
    "  --force              join even when the check finds problems\n"
    "  -h, --help           this text\n"
    "  --version            the version of bindler\n";

// Returns 2, which sets a wrong command line apart from the 1 of a refused file or a script with
// problems.
int usage_error(const std::string& what) {
    std::fprintf(stderr, "bindler: %s\n%s", what.c_str(), kUsage);
    return 2;
}

// The installer beside this program, which --check uses when none is named.
std::string default_installer() {
    // On Linux this link names the running executable, so the installer is found wherever bindler
    // was started from. If it can't be read, the bare name is opened relative to the current
    // directory.
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "pakvero";
    return (self.parent_path() / "pakvero").string();
}

bool write_all(std::FILE* out, const std::vector<uint8_t>& bytes) {
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
}

// The image (slots filled), the header line, the script and the library, as one file's bytes.
std::vector<uint8_t> joined_bytes(const std::vector<uint8_t>& image, const std::vector<uint8_t>& script,
                                  const std::vector<uint8_t>& library) {
    // N includes the 19 bytes of the line itself: a 100-byte script gives "@ScriptSize 00119", and
    // the library starts 119 bytes after the image. Callers must have checked the total against
    // kMaxScriptSize, since a sixth digit would lengthen the line and break the layout.
    const std::string header =
        combined::header_line(static_cast<uint32_t>(script.size() + combined::kHeaderLine));
    std::vector<uint8_t> out;
    out.reserve(image.size() + header.size() + script.size() + library.size());
    out.insert(out.end(), image.begin(), image.end());
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), script.begin(), script.end());
    out.insert(out.end(), library.begin(), library.end());
    return out;
}

// What operands holds depends on the mode: the script and then its libraries with --check,
// otherwise exactly installer, script, library and output.
struct Options {
    bool check = false;
    bool force = false;
    std::string installer;
    std::vector<std::string> operands;
};

} // namespace

// Sorts the arguments, then either checks a script or joins the parts. Both ways build the
// complete combined file in memory and hand it to check_script, so the script is checked inside
// the layout it will run in. When joining, nothing is written to disk until the parts and the
// script have passed.
int main(int argc, char** argv) {
    Options o;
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
            // The next argument is taken as the path whatever it looks like, even with a leading
            // dash.
            if (++i >= argc) return usage_error("--installer needs the installer's path");
            o.installer = argv[i];
        } else if (a == "--") {
            // Everything after "--" is an operand, which lets file names begin with a dash. A lone
            // "-" also counts as an operand, by the length test below.
            o.operands.insert(o.operands.end(), argv + i + 1, argv + argc);
            break;
        } else if (a.size() > 1 && a[0] == '-') {
            return usage_error("unknown option " + a);
        } else {
            o.operands.push_back(a);
        }
    }
    if (o.check) {
        if (o.operands.empty()) return usage_error("--check needs the script");
        if (o.force) return usage_error("--force joins; --check does not");
        bindler::CheckRequest request;
        request.installer = o.installer.empty() ? default_installer() : o.installer;
        request.script_name = std::filesystem::path(o.operands[0]).filename().string();
        // Must agree with the "SETUP" that write_names puts into the image below, as no output
        // name is given in this mode.
        request.combined_name = "SETUP.EXE";
        request.libraries.assign(o.operands.begin() + 1, o.operands.end());
        std::vector<uint8_t> image, script, library;
        if (!read_part("installer", request.installer, image) || !read_part("script", o.operands[0], script))
            return 1;
        // Reading each library here reports an unreadable one before the check starts. The joined
        // image has room for one, so it gets the first that is not empty; the whole list goes to
        // the checker as paths.
        for (const std::string& path : request.libraries) {
            std::vector<uint8_t> bytes;
            if (!read_part("library", path, bytes)) return 1;
            if (library.empty()) library = bytes;
        }
        if (script.size() + combined::kHeaderLine > combined::kMaxScriptSize)
            return refuse(
                "the script %s is too large: with its 19-byte header line it must stay within 99,999 bytes",
                o.operands[0]);
        const long slot = combined::find_length_slot(image);
        if (slot < 0 || combined::slot_value(image, static_cast<size_t>(slot)) != 0)
            return refuse("%s is not the plain installer's executable", request.installer);
        const std::string digits = std::to_string(image.size());
        std::memcpy(image.data() + slot, digits.data(), digits.size());
        if (!write_names(image, "SETUP"))
            return refuse("%s is not the installer's executable: the texts of its name are missing",
                          request.installer);
        request.joined = joined_bytes(image, script, library);
        std::string why;
        const bindler::CheckOutcome outcome = bindler::check_script(request, why);
        // A check that could not run is a failure here, since checking was the whole request; the
        // join below merely warns.
        if (outcome == bindler::CheckOutcome::NotRun) return refuse("the script was not checked: %s", why);
        if (outcome == bindler::CheckOutcome::Clean)
            std::fprintf(stderr, "bindler: %s: no problems found\n", request.script_name.c_str());
        return outcome == bindler::CheckOutcome::Clean ? 0 : 1;
    }
    if (o.operands.size() != 4)
        return usage_error(o.operands.size() < 4 ? "too few operands" : "too many operands");
    const std::string installer = o.operands[0], script_path = o.operands[1], library_path = o.operands[2],
                      output = o.operands[3];
    // The combined name must be what DOS can call the file: an 8.3 name whose base goes into the texts.
    const std::string file_name = tools::upper(std::filesystem::path(output).filename().string());
    // The base comes from the upper-cased last part of the path, so "out/setup.exe" gives "SETUP".
    // The output path itself keeps the case it was typed in.
    const std::string base = file_name.substr(0, file_name.find('.'));
    if (!tools::dos_file_name(file_name))
        return refuse("the output name %s is not a DOS name (8 characters, a period, 3 characters)",
                      file_name);

    std::vector<uint8_t> image, script, library;
    if (!read_part("installer", installer, image) || !read_part("script", script_path, script) ||
        !read_part("library", library_path, library))
        return 1;

    const long slot = combined::find_length_slot(image);
    if (slot < 0)
        return refuse("%s is not the installer's executable: its image-length slot is missing", installer);
    // A plain installer's slot reads 0; joining fills in the image's length, so any other value
    // means the file has been through this already.
    if (combined::slot_value(image, static_cast<size_t>(slot)) != 0)
        return refuse("%s is already a combined file; join the plain installer", installer);
    // Must come before the digits are copied, because a longer number would run past the slot.
    if (image.size() > combined::kMaxImageLength)
        return refuse("%s is too large: its length must fit the digits of its image-length slot", installer);

    // The limit covers the header line too, so the script itself may have at most 99,980 bytes.
    const size_t total = script.size() + combined::kHeaderLine;
    if (total > combined::kMaxScriptSize)
        return refuse(
            "the script %s is too large: with its 19-byte header line it must stay within 99,999 bytes",
            script_path);

    // The size is tested first so that check_record_header is not given fewer bytes than a header.
    // An empty library is let through with a warning.
    if (!library.empty() &&
        (library.size() < kRecordHeaderSize || check_record_header(library.data()) != RecordCheck::Ok))
        return refuse("%s is not a library: it does not begin with a valid record", library_path);
    if (library.empty())
        std::fprintf(stderr, "bindler: warning: the library %s is empty\n", library_path.c_str());

    const std::string digits = std::to_string(image.size());
    // Clearing the whole slot first leaves NULs after the new digits, which is how slot_value
    // finds the end of the number. The length is that of the image alone, the offset at which the
    // header line will start.
    std::memset(image.data() + slot, 0, kImageLengthSlotSize);
    std::memcpy(image.data() + slot, digits.data(), digits.size());
    if (!write_names(image, base))
        return refuse("%s is not the installer's executable: the texts of its name are missing", installer);

    const std::vector<uint8_t> joined = joined_bytes(image, script, library);

    bindler::CheckRequest request;
    request.installer = installer;
    request.joined = joined;
    request.combined_name = base + ".EXE";
    request.script_name = std::filesystem::path(script_path).filename().string();
    // An empty library has no record to look up, so the checker is given no library at all.
    if (!library.empty()) request.libraries.push_back(library_path);
    std::string why;
    switch (bindler::check_script(request, why)) {
    case bindler::CheckOutcome::Clean: break;
    case bindler::CheckOutcome::Problems:
        if (!o.force)
            return refuse("%s was not joined: the script has problems (--force joins anyway)", output);
        std::fprintf(stderr, "bindler: joining all the same (--force)\n");
        break;
    // Unlike found problems, a check that could not run does not stop the join, with or without
    // --force.
    case bindler::CheckOutcome::NotRun:
        std::fprintf(stderr, "bindler: warning: the script was not checked: %s\n", why.c_str());
        break;
    }

    // Writing beside the output keeps the rename within one directory. An existing output stays as
    // it was until the new file is complete, and a failed attempt removes the temporary one.
    const std::string temporary = output + ".part";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) return refuse("%s cannot be written: %s", output, std::strerror(errno));
    const bool written = write_all(out, joined);
    // Saved at once because fclose may change errno.
    const int write_errno = errno;
    // fclose stands first so that the file is closed even after a failed write. Its result matters
    // as well: buffered bytes may reach the disk only now, and a full disk can first show here.
    if (std::fclose(out) != 0 || !written) {
        const std::string reason = std::strerror(written ? errno : write_errno);
        std::remove(temporary.c_str());
        return refuse("%s cannot be written: %s", output, reason);
    }
    // fopen creates the file without execute permission. Setting it before the rename means the
    // output is executable from the moment it appears under its name.
    chmod(temporary.c_str(), 0755);
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        std::remove(temporary.c_str());
        return refuse("%s cannot be written: %s", output, reason);
    }
    // The script figure includes the header line, so the three numbers add up to the size of the
    // output.
    std::fprintf(stderr, "bindler: %s: image %zu + script %zu + library %zu bytes, named %s.EXE\n",
                 output.c_str(), image.size(), total, library.size(), base.c_str());
    return 0;
}
