// Write-behind for new files, as a disk cache's delayed writes: a file the program creates, fills and
// closes waits in memory and is made on the host by the drive's writer thread, first in first out,
// while the program goes on with the next one. The drive answers every question about such a file as if
// it were already there, and waits for the writer before anything could see the difference (see
// LocalDrive). A file the host refuses is kept and tried again; until it is written, the drive's calls
// fail with a write fault.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The data of a file written behind, in pieces of the same size that go round between the program and
// the writer: memory is reused file after file, and a file grows without being copied.
class LaterData {
  public:
    static constexpr size_t kPiece = 16u << 10;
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
    // Writes everything to fd: 0, or the errno (ENOSPC for a host that took less than all).
    int write_to(int fd) const;
    // Hands the pieces back for the next files.
    void release();
    // Hands the pieces to spent instead, for one return of many files' pieces.
    void release_to(std::vector<char*>& spent);

  private:
    std::vector<char*> pieces_;
    size_t size_ = 0;
};

struct DirLook;
struct WriterSlot;

struct WriteJob {
    std::string rel;               // the new file below the drive's root, host names joined by '/'
    std::shared_ptr<DirLook> look; // its directory in the drive's name cache, when cached
    LaterData data;
    bool time_set = false; // the program set the date and time: when
    time_t when = 0;
    std::string dos_path; // "C:\DIR\NAME.EXT", for the word at exit
    int error = 0;        // errno of the last try; 0 when written
};

// One drive's writer: a queue of closed files and the thread that makes them on the host.
class WriteBehind {
  public:
    explicit WriteBehind(int root_fd) : root_fd_(root_fd) {}
    ~WriteBehind(); // everything written or named (finish), and the thread ended
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // Queues a file; waits while too much data is already waiting.
    void submit(WriteJob job);
    // Waits until every queued file is done, then tries the refused ones again: true when nothing is
    // left unwritten.
    bool settle();
    // Files are queued or being written, or have been refused.
    bool busy() const { return outstanding_.load(std::memory_order_relaxed) > 0 || failed(); }
    bool failed() const { return any_failed_.load(std::memory_order_relaxed); }
    // At the end of the drive: everything written, and a word on standard error for each file the host
    // still refuses, which is then given up (and the word added to words). False when one was given up.
    bool finish(std::vector<std::string>* words = nullptr);
    // Makes the file of a job here and now: 0, or the errno (and nothing left of the file).
    int run(WriteJob& job);

  private:
    void work();
    void drain(std::unique_lock<std::mutex>& hold);
    void wake(std::unique_lock<std::mutex>& hold); // the writer, if it sleeps and is not yet told

    WriterSlot* slot_ = nullptr; // the writer's place for a signal handler, and its wake

    int root_fd_;
    std::mutex lock_;
    std::condition_variable done_; // to the program: files are written
    std::deque<WriteJob> jobs_;
    size_t bytes_ = 0;     // memory of the data queued or being written
    bool writing_ = false; // the writer holds a job
    bool idle_ = false;    // the writer sleeps
    bool woken_ = false;   // and has been told to wake
    bool deep_ = false;    // sleeps until told (else it looks again by itself in a moment)
    bool eager_ = false;   // the program has waited for the writer: it is woken for each file
    bool ending_ = false;
    bool no_thread_ = false; // the host would not start it: every file is written at once
    std::vector<WriteJob> failed_;
    std::vector<char*> returned_; // pieces of written files, for the program's next ones
    std::atomic<bool> any_failed_{false};
    std::atomic<int> outstanding_{0};
    std::thread thread_;
};

// At the end of the process: every drive's files written or named (each word also added to words).
// False when one was given up.
bool write_behind_finish(std::vector<std::string>* words = nullptr);
// Before a program starts: every drive's queued files on the host, or refused.
void write_behind_wait();
// From a handler of a signal that ends the process: waits a little (two seconds at most) for the
// writers to write what is queued; a file left half-written then goes. Only waits and unlinks, so it is
// safe there.
void write_behind_flush_on_signal();
// Tests: the writers leave the files queued from now on until the next settle.
void write_behind_pause();

// Memory queued at most (little, so that the same pages serve file after file and the process stays
// small), and the largest file that is written behind.
constexpr size_t kWriteBehindQueue = 1u << 20;
constexpr size_t kWriteBehindFile = 512u << 10;
