// DOS attributes and dates of host files. Read-only is the host write permission; hidden, system and
// archive live in the extended attribute user.DOSATTRIB, or for the run in memory where the file system
// has no extended attributes. Dates are the modification time in local time, at two-second steps.
#pragma once

#include <cstdint>
#include <string>
#include <sys/stat.h>

// fd may be an O_PATH descriptor of the file or directory.
uint8_t host_get_attr(int fd, const struct stat& st);
// The same for the entry name (no link) of the directory dir_fd, read without opening it.
uint8_t host_get_attr_in(int dir_fd, const std::string& name, const struct stat& st);
// Sets the attribute byte (directory and volume bits are ignored); false with errno when the host
// refuses the permission change.
bool host_set_attr(int fd, const struct stat& st, uint8_t attr);

// The attributes of a file just created (it holds no stored bits yet): nothing is written when they
// are what such a file reads as anyway, writable and to be backed up.
bool host_init_attr(int fd, const struct stat& st, uint8_t attr);

void host_dos_time(time_t when, uint16_t& date, uint16_t& time);
time_t host_time_from_dos(uint16_t date, uint16_t time);

// Attributes of some files are kept in memory (none of them are stored with the file).
bool host_attr_in_memory();
// Forget the in-memory attributes (a new run).
void host_attr_reset();
// Tests: behave as on a file system without extended attributes.
void host_attr_force_memory(bool on);
