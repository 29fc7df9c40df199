// Making the combined file: the installer's image with its slots filled, the header line, the script
// and the library, written under a scratch name and renamed into place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bindler {

// Reads a whole file; false (with the reason on standard error) when it is missing or unreadable.
bool read_part(const char* what, const std::string& path, std::vector<uint8_t>& out);

// Fills the image-length slot and the combined name's texts (base: the name before ".EXE"). An empty
// result when the image is not the plain installer; why says what is wrong with it.
std::string prepare_image(std::vector<uint8_t>& image, const std::string& base);

// The image, the header line, the script and the library, as one file's bytes.
std::vector<uint8_t> joined_bytes(const std::vector<uint8_t>& image, const std::vector<uint8_t>& script,
                                  const std::vector<uint8_t>& library);

// Writes the bytes to path through a scratch file beside it; the system's reason when it fails.
std::string write_combined(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace bindler
