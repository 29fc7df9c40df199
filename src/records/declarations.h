// The disk, library and file declarations of a script: what the compiler records while it reads the
// @DefineDisk blocks and what the installation walks, updates in place and checks space for.
#pragma once

#include <cstdint>

// One labelled disk that a removable output drive will receive.
struct OutputDisk {
    char* label;
    uint32_t required;    // bytes the installation writes onto this disk
    uint32_t overwritten; // bytes of existing files on it that will be replaced
    OutputDisk* next;
};

// A library entry and the files inside it share this record. A disk's entries chain through next; a
// library's files start at members and chain through next as well.
struct FileEntry {
    char* name;          // file: upper case, may hold ? and *; library: directory + name + "." + extension
    uint32_t stamp;      // packed DOS date (high 16 bits) and time (low 16 bits)
    uint32_t size;       // installed length
    uint32_t size2;      // stored length
    uint32_t data_pos;   // where the data starts inside the library; 0 until the library is indexed
    uint32_t written;    // installation: bytes already written to the output
    uint32_t read_count; // installation: bytes already read into the copy buffer
    uint16_t crc;        // of the installed file
    uint16_t crc2;       // of the stored data
    char* disk_label;    // the output disk it goes to, on a removable drive
    char* out_name;      // relative to the project directory, the same text as name, or a full path
    uint8_t rec_type;    // the library record's method
    uint8_t flags;       // kEntry... below
    uint8_t flags2;      // kEntry2... below
    uint16_t split;      // part number of a split member
    uint16_t overwrite;  // keyword code of @Overwrite, @AskOverwrite or @NoOverwrite
    uint8_t* buffer_pos; // installation: where its unwritten bytes lie in the copy buffer; null when none
    FileEntry* members;  // library entries: the first file
    FileEntry* next;
};

// FileEntry::flags.
constexpr uint8_t kEntryAppend = 0x01;
constexpr uint8_t kEntryExpand = 0x02;   // the stored data is compressed
constexpr uint8_t kEntryVerify = 0x04;   // re-read and compare the CRC after writing
constexpr uint8_t kEntryComplete = 0x08; // written and closed
constexpr uint8_t kEntryKindMask = 0x30;
constexpr uint8_t kEntryPlain = 0x00, kEntryLibrary = 0x10, kEntryMember = 0x20;
constexpr uint8_t kEntryAbsolute = 0x40; // out_name is a full path outside the project directory
constexpr uint8_t kEntrySkipped = 0x80;

// FileEntry::flags2.
constexpr uint8_t kEntry2Wild = 0x02;       // the name holds ? or *
constexpr uint8_t kEntry2RecordEnds = 0x04; // the library record ends the member

// One @DefineDisk block.
struct DiskDef {
    char* label; // reserved; @Label's text is not kept
    FileEntry* entries;
    DiskDef* next;
};
