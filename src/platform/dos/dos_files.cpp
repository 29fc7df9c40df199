// Handles: create, create new, open, read, write, seek, commit, close, file date and time (3Ch, 5Bh,
// 3Dh, 3Fh, 40h, 42h, 68h, 3Eh, 5700h/5701h).
#include "platform/dos/ansi_console.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_devices.h"
#include "platform/dos/dos_faults.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/drive_table.h"
#include "platform/dos/handle_table.h"
#include "platform/drives/drive.h"
#include "platform/drives/host_attr.h"
#include "platform/drives/write_behind.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

DosError open_device(const DosPath& p, uint8_t mode, DosHandle& handle) {
    if (!dos_is_nul(p)) return dos_fail(DosError::AccessDenied);
    auto file = std::make_unique<OpenFile>();
    file->device = DeviceKind::Nul;
    file->drive = p.drive;
    file->mode = mode;
    file->path = p.path;
    return handle_open(std::move(file), handle);
}

DosError open_file(const char* path, uint8_t mode, bool create, bool must_be_new, uint8_t attr,
                   DosHandle& handle) {
    handle = kNoHandle;
    if (!create && mode > kOpenReadWrite) {
        dos_enter();
        return dos_fail(DosError::InvalidAccessCode);
    }
    auto [e, p, drive] = dos_path_call(path, false, create);
    if (e != DosError::None) return e;
    if (dos_device_path(p, *drive)) return open_device(p, mode, handle);
    int fd = -1;
    if (create && (e = dos_fault_next()) != DosError::None) return dos_fail(e);
    auto file = std::make_unique<OpenFile>();
    auto later = std::make_unique<LaterFile>();
    if (drive->own_files()) {
        e = create ? drive->create_own(p.path, attr, must_be_new, file->own)
                   : drive->open_own(p.path, mode, file->own);
        if (e != DosError::None) return dos_fail(e);
    } else if (create && drive->create_later(p.path, attr, *later)) {
        file->later = std::move(later);
    } else {
        e = create ? drive->create(p.path, attr, must_be_new, fd) : drive->open(p.path, mode, fd);
        if (e != DosError::None) return dos_fail(e);
    }
    file->fd = fd;
    file->drive = p.drive;
    file->mode = mode;
    file->path = p.path;
    file->written = create;
    return handle_open(std::move(file), handle);
}

// The data of a file on a drive that may have lost its disk since the file was opened.
DosError data_ready(const OpenFile& f, bool write) {
    if (f.device != DeviceKind::None) return DosError::None;
    return drive_ready(f.drive, write, kCritAreaData);
}

off_t file_size(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 ? st.st_size : 0;
}

// The host file's modification (and access) time from a DOS date and time.
bool set_host_time(int fd, uint16_t date, uint16_t time) {
    const time_t when = host_time_from_dos(date, time);
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    return futimens(fd, times) == 0;
}

// A file written behind becomes an ordinary one: made on the host now, or already made by the drive.
DosError make_real(OpenFile& f) {
    if (!f.later) return DosError::None;
    DosError e = DosError::None;
    if (f.later->fd < 0) {
        Drive* drive = drive_get(f.drive);
        e = drive ? drive->make_now(*f.later) : DosError::AccessDenied;
        if (f.later->fd < 0) return e;
    }
    f.fd = f.later->fd;
    f.later.reset();
    if (f.time_set) set_host_time(f.fd, f.date, f.time);
    return e;
}

// How a DOS call on a handle begins: a pending break is delivered, then the handle's open file is
// found (null: the handle is not open), taken over as an ordinary one when the drive has made it.
OpenFile* handle_call(DosHandle handle) {
    dos_enter();
    OpenFile* f = handle_get(handle);
    if (f && f->later && f->later->fd >= 0) make_real(*f);
    return f;
}

// What a write of count bytes at pos may put into a file of size on a drive with limit bytes left
// (-1: no limit): the growth beyond the limit is cut off.
int64_t bytes_allowed(int64_t pos, uint16_t count, int64_t size, int64_t limit) {
    const int64_t growth = pos + count - size;
    if (limit < 0 || growth <= limit) return count;
    return std::max<int64_t>(0, count - (growth - limit));
}

// A write into a file written behind: its data in memory, the free space counted as on the host.
DosError write_later(OpenFile& f, Drive* drive, const char* in, uint16_t count, uint16_t& done) {
    LaterFile& l = *f.later;
    const int64_t size = static_cast<int64_t>(l.data.size());
    const int64_t limit = drive ? drive->free_limit() : -1;
    if (count == 0) {
        l.data.resize(l.pos);
        if (drive) drive->charge(static_cast<int64_t>(l.pos) - size);
        return DosError::None;
    }
    const int64_t allowed = bytes_allowed(l.pos, count, size, limit);
    if (allowed == 0) return DosError::None;
    const size_t end = l.pos + static_cast<size_t>(allowed);
    l.data.write(l.pos, in, static_cast<size_t>(allowed));
    l.pos = static_cast<uint32_t>(end);
    done = static_cast<uint16_t>(allowed);
    if (drive && static_cast<int64_t>(end) > size) drive->charge(static_cast<int64_t>(end) - size);
    return DosError::None;
}

} // namespace

void later_close(OpenFile& f) {
    Drive* drive = drive_get(f.drive);
    const time_t when = f.time_set ? host_time_from_dos(f.date, f.time) : 0;
    if (f.later->fd < 0 && drive && drive->close_later(*f.later, f.time_set, when, false)) {
        f.later.reset();
        return;
    }
    if (make_real(f) == DosError::None && !f.later) return;
    // The host refuses it now: queued all the same, it is tried again until written or reported.
    if (f.later && f.later->fd < 0 && drive) drive->close_later(*f.later, f.time_set, when, true);
    f.later.reset();
}

DosError dos_create(const char* path, uint8_t attr, DosHandle& handle) {
    return open_file(path, kOpenReadWrite, true, false, attr, handle);
}

DosError dos_create_new(const char* path, uint8_t attr, DosHandle& handle) {
    return open_file(path, kOpenReadWrite, true, true, attr, handle);
}

DosError dos_open(const char* path, uint8_t mode, DosHandle& handle) {
    // The sharing and inheritance bits above the access code mean nothing to a single program.
    return open_file(path, mode & 0x07, false, false, 0, handle);
}

DosError dos_close(DosHandle handle) {
    OpenFile* f = handle_call(handle);
    if (!f) return DosError::InvalidHandle;
    if (f->later) later_close(*f);
    if (f->own) {
        DosError e = f->own->close();
        handle_release(handle);
        return e == DosError::None ? e : dos_fail(e);
    }
    if (f->fd >= 0) {
        struct stat st {};
        if (f->written && fstat(f->fd, &st) == 0) {
            uint8_t attr = host_get_attr(f->fd, st);
            if (!(attr & kAttrArchive)) host_set_attr(f->fd, st, static_cast<uint8_t>(attr | kAttrArchive));
        }
        if (f->moved_time) set_host_time(f->fd, f->date, f->time); // later writes keep the date given
        close(f->fd);
    }
    handle_release(handle);
    return DosError::None;
}

DosError dos_read(DosHandle handle, void* buffer, uint16_t count, uint16_t& done) {
    done = 0;
    OpenFile* f = handle_call(handle);
    if (!f) return DosError::InvalidHandle;
    if (f->mode == kOpenWrite) return dos_fail(DosError::AccessDenied);
    DosError e = data_ready(*f, false);
    if (e != DosError::None) return e;
    if (f->later && (e = make_real(*f)) != DosError::None) return dos_fail(e);
    if (f->own) return (e = f->own->read(buffer, count, done)) == DosError::None ? e : dos_fail(e);
    if (f->fd < 0) return DosError::None; // devices read as empty
    char* out = static_cast<char*>(buffer);
    while (done < count) {
        ssize_t n = ::read(f->fd, out + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return dos_fail(done ? DosError::None : DosError::AccessDenied);
        if (n == 0) break;
        done = static_cast<uint16_t>(done + n);
    }
    return DosError::None;
}

// A write of zero bytes sets the end of the file at the current position, as DOS does. A write
// beyond the drive's free space is cut short: DOS reports the bytes it wrote and no error.
DosError dos_write(DosHandle handle, const void* buffer, uint16_t count, uint16_t& done) {
    done = 0;
    OpenFile* f = handle_call(handle);
    if (!f) return DosError::InvalidHandle;
    if (f->mode == kOpenRead) return dos_fail(DosError::AccessDenied);
    DosError e = data_ready(*f, true);
    if (e != DosError::None) return e;
    Drive* drive = drive_get(f->drive);
    // A file too large to wait in memory, or one the host may have no room for, is made on the host and
    // written as any other: a full disk then cuts this write short, where the program looks for it.
    if (f->later && f->later->fd < 0) {
        const size_t end = f->later->pos + size_t{count};
        if (end > kWriteBehindFile || !drive || !drive->grow_later(*f->later, end)) {
            e = make_real(*f);
            if (e == DosError::InsufficientDiskSpace) return DosError::None;
            if (e != DosError::None) return dos_fail(e);
        }
    }
    if (f->fd < 0 && !f->later && !f->own) {
        // The console shows what is written to it through the BIOS, as DOS does; NUL swallows it.
        if (f->device == DeviceKind::Con)
            for (uint16_t i = 0; i < count; ++i) console_put(static_cast<const uint8_t*>(buffer)[i]);
        done = count;
        return DosError::None;
    }
    if ((e = dos_fault_next()) != DosError::None) return dos_fail(e);
    int64_t limit = drive ? drive->free_limit() : -1;
    f->written = true;
    f->moved_time = f->time_set;
    const char* in = static_cast<const char*>(buffer);
    if (f->later) return write_later(*f, drive, in, count, done);
    if (f->own) return (e = f->own->write(in, count, done)) == DosError::None ? e : dos_fail(e);
    if (limit < 0 && count > 0) { // no free space counted: nothing to measure around the write
        while (done < count) {
            ssize_t n = ::write(f->fd, in + done, count - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done = static_cast<uint16_t>(done + n);
        }
        return DosError::None;
    }
    off_t pos = lseek(f->fd, 0, SEEK_CUR);
    off_t size = file_size(f->fd);
    if (count == 0) {
        if (ftruncate(f->fd, pos) != 0) return dos_fail(DosError::AccessDenied);
        if (drive) drive->charge(static_cast<int64_t>(pos) - size);
        return DosError::None;
    }
    const int64_t allowed = bytes_allowed(pos, count, size, limit);
    while (done < allowed) {
        ssize_t n = ::write(f->fd, in + done, static_cast<size_t>(allowed - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break; // the host disk is full: a short write, as on DOS
        done = static_cast<uint16_t>(done + n);
    }
    off_t now = file_size(f->fd);
    if (drive && now > size) drive->charge(now - size);
    return DosError::None;
}

// Positions are 32-bit and wrap as DOS's do; a position before the start reads nothing.
DosError dos_seek(DosHandle handle, int32_t offset, uint8_t origin, uint32_t& position) {
    OpenFile* f = handle_call(handle);
    if (!f) return DosError::InvalidHandle;
    if (origin > kSeekEnd) return dos_fail(DosError::InvalidFunction);
    if (f->later) {
        LaterFile& l = *f->later;
        const int64_t base = origin == kSeekSet   ? 0
                             : origin == kSeekCur ? l.pos
                                                  : static_cast<int64_t>(l.data.size());
        const uint32_t target = static_cast<uint32_t>(base + offset);
        if (target <= kWriteBehindFile) {
            l.pos = target;
            position = target;
            return DosError::None;
        }
        if (DosError e = make_real(*f); e != DosError::None) return dos_fail(e);
    }
    if (f->own) {
        const int64_t base = origin == kSeekSet ? 0 : origin == kSeekCur ? f->own->pos : f->own->size();
        position = f->own->pos = static_cast<uint32_t>(base + offset);
        return DosError::None;
    }
    if (f->fd < 0) {
        position = 0;
        return DosError::None;
    }
    int64_t base = origin == kSeekSet ? 0 : origin == kSeekCur ? lseek(f->fd, 0, SEEK_CUR) : file_size(f->fd);
    uint32_t target = static_cast<uint32_t>(base + offset);
    if (origin == kSeekCur && offset == 0 && base == target) { // a question of where: nothing moves
        position = target;
        return DosError::None;
    }
    if (lseek(f->fd, static_cast<off_t>(target), SEEK_SET) < 0) return dos_fail(DosError::InvalidFunction);
    position = target;
    return DosError::None;
}

DosError dos_commit(DosHandle handle) {
    OpenFile* f = handle_call(handle);
    if (!f) return DosError::InvalidHandle;
    if (f->later)
        if (DosError e = make_real(*f); e != DosError::None) return dos_fail(e);
    if (f->fd < 0 && !f->own) return DosError::None;
    if (DosError fault = dos_fault_next(); fault != DosError::None) return dos_fail(fault);
    if (f->own) return f->own->commit() == DosError::None ? DosError::None : dos_fail(DosError::AccessDenied);
    fsync(f->fd);
    return DosError::None;
}

DosError dos_get_ftime(DosHandle handle, uint16_t& date, uint16_t& time) {
    OpenFile* f = handle_call(handle);
    if (!f) return DosError::InvalidHandle;
    if (f->later) make_real(*f);
    if (f->own) {
        f->own->get_time(date, time);
        return DosError::None;
    }
    struct stat st {};
    time_t when = std::time(nullptr);
    if (f->fd >= 0 && fstat(f->fd, &st) == 0) when = st.st_mtime;
    host_dos_time(when, date, time);
    return DosError::None;
}

void dos_stamp_kept(uint16_t& date, uint16_t& time) {
    host_dos_time(host_time_from_dos(date, time), date, time);
}

DosError dos_set_ftime(DosHandle handle, uint16_t date, uint16_t time) {
    OpenFile* f = handle_call(handle);
    if (!f) return DosError::InvalidHandle;
    DosError e = data_ready(*f, true);
    if (e != DosError::None) return e;
    if (f->own) {
        f->own->set_time(date, time);
        return DosError::None;
    }
    if (f->fd < 0 && !f->later) return DosError::None;
    if (f->fd >= 0 && f->mode == kOpenRead)
        if (Drive* drive = drive_get(f->drive)) drive->before_time_set(f->path, f->fd);
    if (f->fd >= 0 && !set_host_time(f->fd, date, time)) return dos_fail(DosError::AccessDenied);
    f->time_set = true;
    f->moved_time = false;
    f->date = date;
    f->time = time;
    return DosError::None;
}
