#include "platform/dos/dry_run_drives.h"

#include "platform/dos/dos_state.h"
#include "platform/dos/drive_table.h"
#include "platform/drives/overlay_drive.h"

#include <array>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

std::string& private_folder() {
    static std::string folder;
    return folder;
}

std::array<OverlayDrive*, 26>& overlays() {
    static std::array<OverlayDrive*, 26> wrapped{};
    return wrapped;
}

OverlayDrive* overlay(uint8_t index) {
    return index < 26 && !private_folder().empty() && drive_get(index) == overlays()[index]
               ? overlays()[index]
               : nullptr;
}

std::string real_path(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

bool inside(const std::string& dir, const std::string& path) {
    return !dir.empty() && path.compare(0, dir.size(), dir) == 0 &&
           (path.size() == dir.size() || dir.back() == '/' || path[dir.size()] == '/');
}

// A fresh folder of our own in the first temporary place that no drive shows: a copy made inside a
// drive would be a change to it.
bool make_private_folder(const DosState& s, std::string& folder) {
    std::vector<std::string> roots;
    for (const auto& drive : s.drives)
        if (drive && !drive->profile().system && !drive->profile().host_dir.empty())
            roots.push_back(real_path(drive->profile().host_dir));
    const char* tmpdir = std::getenv("TMPDIR");
    for (const char* base : {tmpdir, "/tmp", "/var/tmp", "/dev/shm"}) {
        if (!base || !*base) continue;
        const std::string place = real_path(base);
        bool shown = false;
        for (const std::string& root : roots) shown = shown || inside(root, place);
        if (shown) continue;
        std::string name = place + "/pakvero-dry-run-XXXXXX";
        if (mkdtemp(name.data())) {
            folder = name;
            return true;
        }
    }
    return false;
}

} // namespace

bool dry_run_drives_start(std::string& error) {
    DosState& s = dos_state();
    std::string folder;
    if (!make_private_folder(s, folder)) {
        error = "--dry-run: no temporary folder outside the drives can be made for the trial; nothing "
                "was done";
        return false;
    }
    private_folder() = folder;
    for (size_t i = 0; i < s.drives.size(); ++i) {
        if (!s.drives[i] || s.drives[i]->profile().system) continue;
        const std::string upper = folder + "/" + static_cast<char>('A' + i);
        std::error_code ec;
        std::filesystem::create_directory(upper, ec);
        auto wrapped = std::make_unique<OverlayDrive>(std::move(s.drives[i]), upper);
        if (ec || !wrapped->usable()) {
            s.drives[i] = wrapped->release_lower();
            error = "--dry-run: the temporary folder " + upper + " cannot be used; nothing was done";
            return false;
        }
        overlays()[i] = wrapped.get();
        s.drives[i] = std::move(wrapped);
    }
    return true;
}

void dry_run_drives_end() {
    std::string& folder = private_folder();
    if (folder.empty()) return;
    DosState& s = dos_state();
    for (size_t i = 0; i < s.drives.size(); ++i) {
        if (overlay(static_cast<uint8_t>(i))) s.drives[i] = overlays()[i]->release_lower();
        overlays()[i] = nullptr;
    }
    std::error_code ec;
    // Copies of read-only files and directories must be made writable again before they can go.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_directory(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(folder, ec);
    folder.clear();
}

bool dry_run_drive(uint8_t index) {
    return overlay(index) != nullptr;
}

int64_t dry_run_added(uint8_t index) {
    OverlayDrive* d = overlay(index);
    return d ? d->added() : 0;
}

uint64_t dry_run_real_free(uint8_t index) {
    OverlayDrive* d = overlay(index);
    uint64_t total = 0, free = 0;
    if (d) d->lower().space(total, free);
    return free;
}

bool dry_run_original(const char* dos_path, std::string& data) {
    data.clear();
    DosPath p;
    Drive* drive = nullptr;
    if (drive_prepare(dos_path, false, false, p, drive) != DosError::None) return false;
    OverlayDrive* d = overlay(p.drive);
    if (!d) return false;
    DriveEntry entry{};
    if (d->lower().find(p.path, entry) != DosError::None || (entry.attr & kAttrDirectory)) return false;
    return drive_read_each(d->lower(), p.path, [&](const char* piece, size_t n) {
               data.append(piece, n);
               return true;
           }) == DosError::None;
}
