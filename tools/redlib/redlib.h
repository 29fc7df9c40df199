// redlib: builds, lists, tests and extracts the installer's libraries. A host program of the publisher.
#pragma once

#include "engine/library_record.h"

#include <cstdint>
#include <string>
#include <vector>

namespace redlib {

enum class Choice { Smaller, Store, Compress };

int create(const std::string& library, const std::vector<std::string>& files, Choice choice);
int list(const std::string& library);
int test(const std::string& library);
int extract(const std::string& library, const std::string& directory);

struct Record {
    LibraryRecord header;
    size_t offset = 0; // of the header
    size_t data = 0;   // of the first data byte
};

// A library file, or the library appended to a combined file, read whole.
struct Library {
    std::vector<uint8_t> bytes;
    size_t start = 0; // of the first record
    bool combined = false;
    std::vector<Record> records;
    std::string error; // why the walk stopped early; empty when it reached the end of the file
};

// False with a message when the file cannot be read or holds neither a library nor a combined file.
bool load_library(const std::string& path, Library& library, std::string& message);

// The member's installed bytes, with every check the installer makes and the member CRC; the reason
// when one fails.
std::string member_contents(const Library& library, const Record& record, std::vector<uint8_t>& out);

std::string method_name(uint16_t method);
std::string stamp_text(uint16_t date, uint16_t time);
bool read_file(const std::string& path, std::vector<uint8_t>& out, std::string& message);

} // namespace redlib
