/*
 * Builds the combined file's bytes in memory and puts them on disk. prepare_image has to run
 * before joined_bytes: it overwrites fixed-width slots in place, so the image keeps the length
 * just written into it and still ends where the header line will begin. write_combined fills a
 * scratch file and renames it, so a failed write leaves an earlier output as it was. Apart from
 * read_part, which prints its own message, failures come back as text and an empty string means
 * success.
 */
#include "join.h"

#include "combined_layout.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace bindler {
namespace {

// Writes name (8 characters or fewer, then ".EXE" and zero padding) over "12345678.EXE" in each text.
bool write_names(std::vector<uint8_t>& image, const std::string& base) {
    std::string field = base + ".EXE";
    // Base SETUP gives "SETUP.EXE" and three NULs, exactly the 12 bytes replaced. The name ends
    // each text, so the padding only ends the string sooner.
    field.resize(12, '\0');
    for (const char* text : combined::kNameTexts) {
        const size_t size = std::strlen(text) + 1;
        // The size takes in the NUL, so only a text that ends there matches; none or several is a
        // refusal.
        const std::vector<size_t> at = combined::find_all(image, text, size);
        if (at.size() != 1) return false;
        const size_t name = at[0] + (std::strstr(text, "12345678.EXE") - text);
        std::memcpy(image.data() + name, field.data(), field.size());
    }
    return true;
}

} // namespace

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

std::string prepare_image(std::vector<uint8_t>& image, const std::string& base) {
    const long slot = combined::find_length_slot(image);
    if (slot < 0) return "is not the installer's executable: its image-length slot is missing";
    if (combined::slot_value(image, static_cast<size_t>(slot)) != 0)
        return "is already a combined file; join the plain installer";
    // This bound also keeps the copy below from filling the slot: at least one NUL of the memset
    // remains after the digits.
    if (image.size() > combined::kMaxImageLength)
        return "is too large: its length must fit the digits of its image-length slot";
    const std::string digits = std::to_string(image.size());
    std::memset(image.data() + slot, 0, kImageLengthSlotSize);
    std::memcpy(image.data() + slot, digits.data(), digits.size());
    // On this failure the length has already been written, so the caller must drop the image.
    if (!write_names(image, base))
        return "is not the installer's executable: the texts of its name are missing";
    return "";
}

std::vector<uint8_t> joined_bytes(const std::vector<uint8_t>& image, const std::vector<uint8_t>& script,
                                  const std::vector<uint8_t>& library) {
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

std::string write_combined(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temporary = path + ".part";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) return std::strerror(errno);
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // Saved at once, because fclose may overwrite errno before the reason is read.
    const int write_errno = errno;
    if (std::fclose(out) != 0 || !written) {
        const std::string reason = std::strerror(written ? errno : write_errno);
        std::remove(temporary.c_str());
        return reason;
    }
    chmod(temporary.c_str(), 0755);
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        std::remove(temporary.c_str());
        return reason;
    }
    return "";
}

} // namespace bindler
