// The handle table: DOS handles 0-19, the standard ones, and what happens to a handle left open.
#include "platform/dos/handle_table.h"

#include <unistd.h>

namespace {

// Handles 0-4 are the standard devices the program inherits: 0-2 the console (output reaches the
// screen through the BIOS, input reads as empty), 3 and 4 behave as NUL.
void ensure_standard(DosState& s) {
    if (!s.handles.empty()) return;
    s.handles.resize(kHandleLimit);
    for (int i = 0; i < kFirstFileHandle; ++i) {
        s.handles[i] = std::make_unique<OpenFile>();
        s.handles[i]->device = i < 3 ? DeviceKind::Con : DeviceKind::Nul;
        s.handles[i]->mode = kOpenReadWrite;
    }
}

} // namespace

DosError handle_open(std::unique_ptr<OpenFile> file, DosHandle& handle) {
    DosState& s = dos_state();
    ensure_standard(s);
    for (int i = kFirstFileHandle; i < kHandleLimit; ++i)
        if (!s.handles[i]) {
            s.handles[i] = std::move(file);
            handle = static_cast<DosHandle>(i);
            return DosError::None;
        }
    if (file->later) later_close(*file);
    if (file->fd >= 0) close(file->fd);
    handle = kNoHandle;
    return dos_fail(DosError::TooManyOpenFiles);
}

OpenFile* handle_get(DosHandle handle) {
    DosState& s = dos_state();
    ensure_standard(s);
    if (handle < 0 || handle >= kHandleLimit || !s.handles[handle]) {
        dos_fail(DosError::InvalidHandle);
        return nullptr;
    }
    return s.handles[handle].get();
}

void handle_release(DosHandle handle) {
    DosState& s = dos_state();
    if (handle >= 0 && handle < static_cast<int>(s.handles.size())) s.handles[handle].reset();
}
