// The 32-byte directory entry of a FAT volume: what a slot holds, its fields as a record, and the
// conversion between the padded 11-byte name and DOS's "NAME.EXT".
#pragma once

#include <cstdint>
#include <string>

constexpr size_t kFatEntrySize = 32;
constexpr uint8_t kFatDeleted = 0xE5;
constexpr uint8_t kFatLongName = 0x0F; // attribute of a long-name part

enum class FatSlot : uint8_t {
    End,      // first byte 0: this slot and every later one are unused
    Free,     // a deleted entry
    LongName, // a part of a long name, kept but never shown
    Volume,   // the volume label
    Dot,      // "." or ".." of a subdirectory
    Entry,    // a file or a directory
};

// The fields DOS uses. The rest of the slot (creation stamps, case bits) stays as it was on the disk.
struct FatEntry {
    uint8_t name[11];
    uint8_t attr = 0;
    uint16_t time = 0, date = 0;
    uint32_t cluster = 0; // FAT12/FAT16: the low word only
    uint32_t size = 0;
};

FatSlot fat_slot_kind(const uint8_t* slot);
FatEntry fat_entry_decode(const uint8_t* slot);
// Writes the record's fields into slot, keeping the bytes it does not own.
void fat_entry_encode(const FatEntry& entry, uint8_t* slot);

// "NAME.EXT" (upper case, a valid 8.3 name) into the padded form; false when it is no such name.
bool fat_name_pack(const std::string& dos, uint8_t out[11]);
// The padded form as DOS shows it ("NAME.EXT", upper case); false when a character is one DOS refuses,
// so that the entry stays invisible.
bool fat_name_unpack(const uint8_t name[11], std::string& dos);

// The checksum a long-name part carries of the short name it belongs to.
uint8_t fat_long_name_checksum(const uint8_t name[11]);
