// redlib: builds, lists, tests and extracts the installer's libraries. A host program of the publisher.
#pragma once

#include "codec/library_record.h"
#include "codec/member_expand.h"

#include <cstdint>
#include <string>
#include <vector>

namespace redlib {

enum class Choice { Smaller, Store, Compress };

// What a library is made of: each source is a file, a directory (its files, recursively, under their
// own names) or NAME=PATH (the file at PATH stored as NAME).
int create(const std::string& library, const std::vector<std::string>& sources, Choice choice);
int list(const std::string& library);
int test(const std::string& library);
int extract(const std::string& library, const std::string& directory);

struct Record {
    LibraryRecord header;
    size_t offset = 0; // of the header
    size_t data = 0;   // of the first data byte
};

// A file's bytes, mapped into memory.
class FileBytes {
  public:
    FileBytes() = default;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes();
    bool open(const std::string& path, std::string& message);
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    uint8_t operator[](size_t i) const { return data_[i]; }
    // Lets go of the pages before offset: read again from the file should they be needed, so that a
    // large file passed through once never lies in memory whole.
    void release(size_t offset) const;

  private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
};

// A library file, or the library appended to a combined file.
struct Library {
    FileBytes bytes;
    size_t start = 0; // of the first record
    bool combined = false;
    std::vector<Record> records;
    std::string error; // why the walk stopped early; empty when it reached the end of the file
};

// False with a message when the file cannot be read or holds neither a library nor a combined file.
bool load_library(const std::string& path, Library& library, std::string& message);

// Checks a member as the installer would and its member CRC, handing its installed bytes to sink
// (may be null) piece by piece; the reason when a check fails, empty otherwise.
std::string member_check(const Library& library, const Record& record, MemberSink sink, void* context);

std::string method_name(uint16_t method);
std::string stamp_text(uint16_t date, uint16_t time);
bool read_file(const std::string& path, std::vector<uint8_t>& out, std::string& message);

} // namespace redlib
