// Services still to come; they answer "invalid function" until then.
#include "platform/dos.h"
#include "platform/dos_state.h"

namespace {
// Common exit of the calls that return a DosError, so each failure goes through dos_fail.
DosError pending() {
    return dos_fail(DosError::InvalidFunction);
}
} // namespace

DosError dos_create(const char*, uint8_t, DosHandle& h) {
    // Set even though the call fails, so a caller that overlooks the error is not left with an old
    // handle.
    h = kNoHandle;
    return pending();
}
DosError dos_create_new(const char*, uint8_t, DosHandle& h) {
    h = kNoHandle;
    return pending();
}
DosError dos_open(const char*, uint8_t, DosHandle& h) {
    h = kNoHandle;
    return pending();
}
DosError dos_close(DosHandle) {
    return pending();
}
DosError dos_read(DosHandle, void*, uint16_t, uint16_t& done) {
    // A zero count keeps a caller that goes by the count alone from using an unfilled buffer.
    done = 0;
    return pending();
}
DosError dos_write(DosHandle, const void*, uint16_t, uint16_t& done) {
    done = 0;
    return pending();
}
// The position argument is left as the caller had it.
DosError dos_seek(DosHandle, int32_t, uint8_t, uint32_t&) {
    return pending();
}
DosError dos_commit(DosHandle) {
    return pending();
}
DosError dos_delete(const char*) {
    return pending();
}
DosError dos_rename(const char*, const char*) {
    return pending();
}
// attr is not written, so the caller must check the error before using it.
DosError dos_get_attr(const char*, uint8_t&) {
    return pending();
}
DosError dos_set_attr(const char*, uint8_t) {
    return pending();
}
DosError dos_get_ftime(DosHandle, uint16_t&, uint16_t&) {
    return pending();
}
DosError dos_set_ftime(DosHandle, uint16_t, uint16_t) {
    return pending();
}
DosError dos_mkdir(const char*) {
    return pending();
}
DosError dos_rmdir(const char*) {
    return pending();
}
DosError dos_chdir(const char*) {
    return pending();
}
DosError dos_getcwd(uint8_t, char out[64]) {
    // Only the first byte is written, enough to make it an empty string.
    out[0] = 0;
    return pending();
}
uint8_t dos_get_drive() {
    return dos_state().current_drive;
}
// The argument is ignored: the current drive stays as it was, and dos_get_drive goes on reporting
// it.
uint8_t dos_select_drive(uint8_t) {
    return 26;
}
DosError dos_find_first(const char*, uint8_t, DosFindRecord&) {
    return pending();
}
DosError dos_find_next(DosFindRecord&) {
    return pending();
}
DosFreeSpace dos_get_free_space(uint8_t) {
    // There is no DosError to return here, so failure is told by 0xFFFF in the first field, which
    // dos_interrupt passes on in AX.
    return DosFreeSpace{0xFFFF, 0, 0, 0};
}
DosError dos_ioctl_removable(uint8_t, bool&) {
    return pending();
}
DosError dos_ioctl_remote(uint8_t, uint16_t&) {
    return pending();
}
const char* dos_program_path() {
    return "";
}
