// The pieces the profile loaders share (not for use above the platform).
#pragma once

#include "platform/machine/machine.h"

#include <cstdint>
#include <string>

// What a profile said explicitly, where later steps depend on it.
struct LoadNotes {
    bool cdrom_set = false; // [cdrom] named the drives or their presence
    bool cdrom_present_set = false;
    bool bios_extended_set = false;
    uint32_t free_line = 1;
    uint32_t images_line = 1;
};

bool machine_parse_toml(const char* text, const char* name, const char* base_dir, MachineProfile& profile,
                        LoadNotes& notes, std::string& error);
bool machine_parse_drive_kind(const char* text, DriveKind& kind);
uint16_t machine_resident_bit(const char* name); // 0 when unknown
// Makes a drive's host directory absolute and real (relative to base_dir); false with the reason when it
// is missing or not a directory: drives are never created on the fly.
bool machine_resolve_host_dir(const std::string& path, const std::string& base_dir, std::string& resolved,
                              std::string& problem);
// The same for a disk image: a file that must exist (its contents are checked with the whole profile).
bool machine_resolve_image(const std::string& path, const std::string& base_dir, std::string& resolved,
                           std::string& problem);
