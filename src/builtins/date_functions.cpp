#include "builtins/date_functions.h"

#include "builtins/date_value.h"
#include "files/file_ops.h"
#include "runtime/alloc.h"
#include "script/arguments.h"
#include "ui/reports.h"

namespace {

constexpr int32_t kReadDate = -1;

// The date value of one file; a failing open asks Retry/Abort.
int32_t read_file_date(const char* path) {
    DosHandle h = s_open_file(path, kModeRead | kModeBinary, 0, "@FileDate()");
    if (h == kNoHandle) return -1;
    int32_t value = date_from_stamp(s_get_ftime(h));
    s_close(&h, path, "f_filedate");
    return value;
}

// One quiet attempt; false when the file could not take the stamp.
bool write_file_date(const char* path, uint32_t stamp) {
    DosHandle h = s_open_file(path, kModeReadWrite | kModeBinary, 0, nullptr);
    if (h == kNoHandle) return false;
    bool done = s_set_ftime(h, stamp, path, nullptr) == 0;
    s_close(&h, path, "f_filedate");
    return done;
}

} // namespace

void b_systemdate(Project& project, DosHandle handle, Variable& self) {
    get_optional_empty_args(project, handle);
    DosDateTime now = dos_get_date_time();
    // The clock answers within its calendar; anything else means it could not be read.
    if (now.month < 1 || now.month > 12 || now.day < 1 || now.day > 31)
        script_error("Could not determine date/time");
    self.int_value = date_from_fields(
        {static_cast<int16_t>(now.year), now.month, now.day, now.hour, now.minute, now.second});
}

void b_strtodate(Project& project, DosHandle handle, Variable& self) {
    char* s = nullptr;
    get_args(project, handle, {arg_text(s)});
    self.int_value = date_from_text(s);
    EMemFree(&s);
}

void b_datetostr(Project& project, DosHandle handle, Variable& self) {
    int32_t value = 0;
    get_args(project, handle, {arg_long(value)});
    char text[kDateTextSize];
    date_text(value, text);
    set_var_text(self, text);
}

void b_filedate(Project& project, DosHandle handle, Variable& self) {
    char* pattern = nullptr;
    int32_t date = kReadDate;
    get_args(project, handle, {arg_text(pattern), arg_optional(), arg_long(date)});
    bool reading = date == kReadDate;
    uint32_t stamp = 0;
    self.int_value = -1;
    // A moment the DOS stamp cannot hold (before 1980) goes onto no file.
    if (reading || stamp_from_date(date, stamp)) {
        bool all_taken = true;
        DosFindRecord found{};
        char path[260];
        uint8_t attrs = kAttrReadOnly | kAttrHidden | kAttrSystem;
        for (int status = EDirFind(true, pattern, &found, attrs, path); status == 0;
             status = EDirFind(false, pattern, &found, attrs, path)) {
            if (reading) {
                self.int_value = read_file_date(path);
            } else {
                // A file that keeps its old date makes the call report -1 rather than the date.
                all_taken = write_file_date(path, stamp) && all_taken;
                self.int_value = all_taken ? date : -1;
            }
        }
    }
    EMemFree(&pattern);
}
