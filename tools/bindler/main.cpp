// bindler INSTALLER SCRIPT LIBRARY OUTPUT
// Joins the installer's executable, an installation script and a library into one combined file: the
// image with its length and the combined file's name written into its slots, the line
// "@ScriptSize NNNNN" with LF CR, the script, the library.
#include "combined_layout.h"

#include "../dos_name.h"
#include "codec/library_record.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

int refuse(const char* format, const std::string& a, const std::string& b = "") {
    std::fprintf(stderr, "bindler: ");
    std::fprintf(stderr, format, a.c_str(), b.c_str());
    std::fprintf(stderr, "\n");
    return 1;
}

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
    field.resize(12, '\0');
    for (const char* text : combined::kNameTexts) {
        const size_t size = std::strlen(text) + 1;
        const std::vector<size_t> at = combined::find_all(image, text, size);
        if (at.size() != 1) return false;
        const size_t name = at[0] + (std::strstr(text, "12345678.EXE") - text);
        std::memcpy(image.data() + name, field.data(), field.size());
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: bindler INSTALLER SCRIPT LIBRARY OUTPUT\n");
        return 2;
    }
    const std::string installer = argv[1], script_path = argv[2], library_path = argv[3], output = argv[4];

    // The combined name must be what DOS can call the file: an 8.3 name whose base goes into the texts.
    const std::string file_name = tools::upper(std::filesystem::path(output).filename().string());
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
    if (combined::slot_value(image, static_cast<size_t>(slot)) != 0)
        return refuse("%s is already a combined file; join the plain installer", installer);
    if (image.size() > combined::kMaxImageLength)
        return refuse("%s is too large: its length must fit the digits of its image-length slot", installer);

    const size_t total = script.size() + combined::kHeaderLine;
    if (total > combined::kMaxScriptSize)
        return refuse(
            "the script %s is too large: with its 19-byte header line it must stay within 99,999 bytes",
            script_path);

    if (!library.empty() &&
        (library.size() < kRecordHeaderSize || check_record_header(library.data()) != RecordCheck::Ok))
        return refuse("%s is not a library: it does not begin with a valid record", library_path);
    if (library.empty())
        std::fprintf(stderr, "bindler: warning: the library %s is empty\n", library_path.c_str());

    const std::string digits = std::to_string(image.size());
    std::memset(image.data() + slot, 0, kImageLengthSlotSize);
    std::memcpy(image.data() + slot, digits.data(), digits.size());
    if (!write_names(image, base))
        return refuse("%s is not the installer's executable: the texts of its name are missing", installer);

    const std::string header = combined::header_line(static_cast<uint32_t>(total));
    const std::string temporary = output + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        out.write(header.data(), static_cast<std::streamsize>(header.size()));
        out.write(reinterpret_cast<const char*>(script.data()), static_cast<std::streamsize>(script.size()));
        out.write(reinterpret_cast<const char*>(library.data()),
                  static_cast<std::streamsize>(library.size()));
        if (!out.flush()) {
            std::remove(temporary.c_str());
            return refuse("%s cannot be written", output);
        }
    }
    chmod(temporary.c_str(), 0755);
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::remove(temporary.c_str());
        return refuse("%s cannot be written", output);
    }
    std::fprintf(stderr, "bindler: %s: image %zu + script %zu + library %zu bytes, named %s.EXE\n",
                 output.c_str(), image.size(), total, library.size(), base.c_str());
    return 0;
}
