// Write-behind for new files, as a disk cache's delayed writes: a file the program creates, fills and
// closes is made on the host by two threads of the drive while the program goes on with the next one;
// a new directory is made by them too, before the files queued after it.
// The drive answers every question about such a file as if it were already there, and waits for the
// threads before anything could see the difference (see LocalDrive). A job the host refuses is kept and
// tried again; until it is written, the drive's calls fail with a write fault.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

// The data of a file written behind, in pieces of the same size that go round between the program and
// the threads: memory is reused file after file, and a file grows without being copied.
struct MadeDirs;

class LaterData {
  public:
    static constexpr size_t kPiece = 64u << 10;
    LaterData() = default;
    ~LaterData();
    LaterData(LaterData&& other) noexcept;
    LaterData& operator=(LaterData&& other) noexcept;
    LaterData(const LaterData&) = delete;
    LaterData& operator=(const LaterData&) = delete;

    size_t size() const { return size_; }
    size_t memory() const { return pieces_.size() * kPiece; }
    // Writes at pos, a gap before it reading as zeros; the end moves past the bytes written.
    void write(size_t pos, const char* in, size_t count);
    // Ends the data at size: what lies beyond goes, a gap reads as zeros.
    void resize(size_t size);
    // Writes everything to fd: 0, or the errno.
    int write_to(int fd) const;
    // Hands the pieces back for the next files.
    void release();

  private:
    std::vector<char*> pieces_;
    size_t size_ = 0;
};

struct WriteJob {
    int root_fd = -1;               // the drive's root directory, open until the drive has drained
    std::string rel;                // the new file below it, host names joined by '/'
    bool dir = false;               // a new directory instead, made in the order queued (no data)
    std::shared_ptr<MadeDirs> made; // where a new directory is handed over, watched and read
    LaterData data;
    bool time_set = false; // the program set the date and time: when
    time_t when = 0;
    uint8_t drive = 0;    // 0 = A:, for the write fault
    std::string dos_path; // "C:\DIR\NAME.EXT", for the last word at exit
    int error = 0;        // errno of the last try; 0 when written
    int fd = -1;          // the host file while it is being written
};

// Queues a job; waits while too much data is already waiting.
void write_behind_submit(WriteJob job);
// Waits until every queued job is done, then tries the failed ones again. True when nothing is left
// unwritten; otherwise drive is the drive of the first file still refused.
bool write_behind_settle(uint8_t& drive);
// A job has failed and not yet been written since: the next settle has work to do.
bool write_behind_failed();
// Jobs are queued or being written, or have failed.
bool write_behind_busy();
// Makes the file of a job here and now: 0, or the errno (and nothing left of the file).
int write_behind_run(WriteJob& job);
// At the end of the process (root_fd -1), or of a drive (its root_fd): everything written, and a word on
// standard error for each file the host still refuses, which is then given up.
void write_behind_finish(int root_fd = -1);

// From a handler of a signal that ends the process: waits a little (two seconds at most) for the
// threads to write what is queued. Only waits, so it is safe there.
void write_behind_flush_on_signal();
// Tests: the threads leave the jobs queued from now on until the next settle.
void write_behind_pause();

// Memory queued at most (little, so that the same pages serve file after file), and the largest file
// that is written behind.
constexpr size_t kWriteBehindQueue = 8u << 20;
constexpr size_t kWriteBehindFile = 8u << 20;
