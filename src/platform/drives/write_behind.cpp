// Write-behind: files the program closes are made on the host by the drive's threads while it goes on.
#include "platform/drives/write_behind.h"

#include "platform/drives/host_beneath.h"
#include "platform/drives/name_cache.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/uio.h>
#include <system_error>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <utility>

namespace {

struct Queue {
    std::mutex lock;
    std::condition_variable work; // to the maker: files are waiting to be made
    std::condition_variable fill; // to the filler: files are made
    std::condition_variable done; // to the program: files are written
    std::deque<WriteJob> jobs;    // to be made on the host
    std::deque<WriteJob> made;    // made and open (their fd), to be filled, dated and closed
    size_t bytes = 0;             // memory of the data queued or being written
    bool started = false;         // the threads exist
    bool no_thread = false;       // the host would not start them: every job is written at once
    int running = 0;              // threads holding jobs they have taken
    bool sleeping = false;        // the maker waits
    bool filler_sleeping = false;
    bool paused = false; // tests: jobs wait until the next settle
    int waiting = 0;     // program calls waiting on done
    std::vector<WriteJob> failed;
    std::atomic<bool> any_failed{false};
};

// Pieces of written files, for the next ones: a few are kept, so that the next files fill pages that
// are already there. A lock of their own, as the program takes them while the threads write.
struct Pieces {
    std::mutex lock;
    std::vector<char*> free;
};
constexpr size_t kSparePieces = (8u << 20) / LaterData::kPiece;

Pieces& pieces() {
    static Pieces* p = new Pieces;
    return *p;
}

char* take_piece() {
    Pieces& p = pieces();
    {
        std::lock_guard<std::mutex> hold(p.lock);
        if (!p.free.empty()) {
            char* piece = p.free.back();
            p.free.pop_back();
            return piece;
        }
    }
    return new char[LaterData::kPiece];
}

void give_pieces(std::vector<char*>& given) {
    Pieces& p = pieces();
    std::lock_guard<std::mutex> hold(p.lock);
    for (char* piece : given) {
        if (p.free.size() < kSparePieces)
            p.free.push_back(piece);
        else
            delete[] piece;
    }
    given.clear();
}
// The maker is woken for a few files at a time; a settle wakes it whatever is queued.
constexpr size_t kWakeJobs = 16;
constexpr size_t kWakeBytes = 1u << 20;

// Jobs queued or being written; read without the lock, from a signal handler too.
std::atomic<int> g_outstanding{0};

// Never destroyed: the threads may still wait on it while the process ends.
Queue& queue() {
    static Queue* q = new Queue;
    return *q;
}

// Two threads: the maker makes each file on the host (which the host does for one file of a directory
// at a time) and hands it on open; the filler writes its data, dates and closes it meanwhile.
constexpr size_t kMadeOpen = 64;                      // files open between the two at most
constexpr auto kLook = std::chrono::milliseconds(20); // files left without a wake are taken soon all the same

// The parent of job's entry, and its name there.
std::pair<std::string, std::string> split(const WriteJob& job) {
    const size_t slash = job.rel.rfind('/');
    if (slash == std::string::npos) return {std::string(), job.rel};
    return {job.rel.substr(0, slash), job.rel.substr(slash + 1)};
}

int make_dir_job(WriteJob& job) {
    const auto [parent, base] = split(job);
    const int dir = beneath_open(job.root_fd, parent, O_PATH | O_DIRECTORY);
    if (dir < 0) return job.error = errno ? errno : EIO;
    int error = mkdirat(dir, base.c_str(), 0777) != 0 ? errno : 0;
    // Made meanwhile by another program: the directory the program asked for is there.
    struct stat st {};
    if (error == EEXIST && fstatat(dir, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
        error = 0;
    if (!error && job.made) job.made->add(dir, job.rel, base);
    close(dir);
    return job.error = error;
}

int make_job(WriteJob& job) {
    if (job.dir) return make_dir_job(job);
    job.fd = beneath_open(job.root_fd, job.rel, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (job.fd < 0) return job.error = errno ? errno : EIO;
    return job.error = 0;
}

int fill_job(WriteJob& job) {
    int error = job.data.write_to(job.fd);
    if (!error && job.time_set) {
        struct timespec times[2] = {{job.when, 0}, {job.when, 0}};
        if (futimens(job.fd, times) != 0) error = errno;
    }
    if (close(job.fd) != 0 && !error && errno != EINTR) error = errno;
    job.fd = -1;
    if (error) {
        // Half a file is no file: the name goes again, so that a later try starts afresh.
        const auto [parent, base] = split(job);
        int dir = beneath_open(job.root_fd, parent, O_PATH | O_DIRECTORY);
        if (dir >= 0) {
            unlinkat(dir, base.c_str(), 0);
            close(dir);
        }
    }
    return job.error = error;
}

size_t memory_of(const std::vector<WriteJob>& jobs) {
    size_t bytes = 0;
    for (const WriteJob& job : jobs) bytes += job.data.memory();
    return bytes;
}

// Jobs done, or given up for now (refused, kept for the next settle): their memory and count go.
void finish_jobs(Queue& q, size_t bytes, size_t count, std::vector<WriteJob>& refused) {
    q.bytes -= bytes;
    g_outstanding.fetch_sub(static_cast<int>(count));
    for (WriteJob& job : refused) q.failed.push_back(std::move(job));
    if (!refused.empty()) q.any_failed = true;
    if (q.waiting) q.done.notify_all();
}

void make_files(Queue& q) {
    std::unique_lock<std::mutex> hold(q.lock);
    for (;;) {
        while (q.jobs.empty() || q.paused || q.made.size() >= kMadeOpen) {
            if (q.waiting) q.done.notify_all();
            q.sleeping = true;
            q.work.wait_for(hold, kLook);
            q.sleeping = false;
        }
        std::vector<WriteJob> batch;
        while (!q.jobs.empty() && q.made.size() + batch.size() < kMadeOpen) {
            batch.push_back(std::move(q.jobs.front()));
            q.jobs.pop_front();
        }
        ++q.running;
        hold.unlock();
        std::vector<WriteJob> refused;
        size_t dirs = 0; // made, and nothing more to do
        for (WriteJob& job : batch) {
            if (make_job(job) != 0)
                refused.push_back(std::move(job));
            else if (job.dir)
                ++dirs;
        }
        const size_t gone = memory_of(refused);
        hold.lock();
        --q.running;
        for (WriteJob& job : batch)
            if (job.fd >= 0) q.made.push_back(std::move(job));
        finish_jobs(q, gone, refused.size() + dirs, refused);
        if (!q.made.empty() && q.filler_sleeping) q.fill.notify_one();
    }
}

void fill_files(Queue& q) {
    std::unique_lock<std::mutex> hold(q.lock);
    for (;;) {
        while (q.made.empty()) {
            if (q.waiting) q.done.notify_all();
            q.filler_sleeping = true;
            q.fill.wait_for(hold, kLook);
            q.filler_sleeping = false;
        }
        std::deque<WriteJob> taken;
        taken.swap(q.made);
        ++q.running;
        if (q.sleeping && !q.jobs.empty()) q.work.notify_one(); // room for more open files
        hold.unlock();
        std::vector<WriteJob> refused;
        size_t bytes = 0;
        for (WriteJob& job : taken) {
            bytes += job.data.memory();
            if (fill_job(job) != 0)
                refused.push_back(std::move(job));
            else
                job.data.release();
        }
        hold.lock();
        --q.running;
        finish_jobs(q, bytes, taken.size(), refused);
    }
}

void drain(Queue& q, std::unique_lock<std::mutex>& hold) {
    q.paused = false;
    if (q.sleeping) q.work.notify_one();
    ++q.waiting;
    while (!q.jobs.empty() || !q.made.empty() || q.running) q.done.wait(hold);
    --q.waiting;
}

void at_exit() {
    write_behind_finish();
}

} // namespace

int write_behind_run(WriteJob& job) {
    return make_job(job) != 0 || job.dir ? job.error : fill_job(job);
}

void write_behind_submit(WriteJob job) {
    Queue& q = queue();
    std::unique_lock<std::mutex> hold(q.lock);
    if (!q.started && !q.no_thread) {
        // The filler first: a maker alone would leave its files open for ever.
        try {
            std::thread(fill_files, std::ref(q)).detach();
            std::thread(make_files, std::ref(q)).detach();
            q.started = true;
            std::atexit(at_exit);
        } catch (const std::system_error&) {
            q.no_thread = true; // an idle filler, if it started, harms nothing
        }
    }
    if (q.no_thread) {
        if (write_behind_run(job) != 0) {
            q.failed.push_back(std::move(job));
            q.any_failed = true;
        }
        return;
    }
    ++q.waiting;
    while (q.bytes > 0 && q.bytes + job.data.memory() > kWriteBehindQueue) q.done.wait(hold);
    --q.waiting;
    q.bytes += job.data.memory();
    q.jobs.push_back(std::move(job));
    g_outstanding.fetch_add(1);
    const bool wake = q.sleeping && (q.jobs.size() >= kWakeJobs || q.bytes >= kWakeBytes);
    hold.unlock();
    if (wake) q.work.notify_one();
}

bool write_behind_busy() {
    return g_outstanding.load(std::memory_order_relaxed) > 0 || write_behind_failed();
}

bool write_behind_failed() {
    return queue().any_failed.load(std::memory_order_relaxed);
}

bool write_behind_settle(uint8_t& drive) {
    Queue& q = queue();
    std::vector<WriteJob> failed;
    {
        std::unique_lock<std::mutex> hold(q.lock);
        drain(q, hold);
        failed.swap(q.failed);
        q.any_failed = false;
    }
    if (failed.empty()) return true;
    std::vector<WriteJob> refused;
    for (WriteJob& job : failed)
        if (write_behind_run(job) != 0) refused.push_back(std::move(job));
    if (refused.empty()) return true;
    drive = refused.front().drive;
    std::unique_lock<std::mutex> hold(q.lock);
    for (WriteJob& job : refused) q.failed.push_back(std::move(job));
    q.any_failed = true;
    return false;
}

void write_behind_finish(int root_fd) {
    uint8_t drive = 0;
    if (write_behind_settle(drive)) return;
    Queue& q = queue();
    std::unique_lock<std::mutex> hold(q.lock);
    std::vector<WriteJob> kept;
    for (WriteJob& job : q.failed) {
        if (root_fd >= 0 && job.root_fd != root_fd) {
            kept.push_back(std::move(job));
            continue;
        }
        std::fprintf(stderr, "The disk cache could not write %s: %s.\n", job.dos_path.c_str(),
                     std::strerror(job.error));
    }
    q.failed.swap(kept);
    q.any_failed = !q.failed.empty();
}

void write_behind_pause() {
    Queue& q = queue();
    std::unique_lock<std::mutex> hold(q.lock);
    q.paused = true;
}

LaterData::~LaterData() {
    release();
}

LaterData::LaterData(LaterData&& other) noexcept : pieces_(std::move(other.pieces_)), size_(other.size_) {
    other.pieces_.clear();
    other.size_ = 0;
}

LaterData& LaterData::operator=(LaterData&& other) noexcept {
    if (this != &other) {
        release();
        pieces_.swap(other.pieces_);
        size_ = other.size_;
        other.size_ = 0;
    }
    return *this;
}

void LaterData::write(size_t pos, const char* in, size_t count) {
    if (pos > size_) resize(pos);
    const size_t end = pos + count;
    while (pieces_.size() * kPiece < end) pieces_.push_back(take_piece());
    while (count > 0) {
        const size_t at = pos % kPiece, n = std::min(count, kPiece - at);
        std::memcpy(pieces_[pos / kPiece] + at, in, n);
        pos += n;
        in += n;
        count -= n;
    }
    size_ = std::max(size_, end);
}

void LaterData::resize(size_t size) {
    while (pieces_.size() * kPiece < size) pieces_.push_back(take_piece());
    for (size_t pos = size_; pos < size;) { // the gap reads as zeros
        const size_t at = pos % kPiece, n = std::min(size - pos, kPiece - at);
        std::memset(pieces_[pos / kPiece] + at, 0, n);
        pos += n;
    }
    size_ = size;
}

int LaterData::write_to(int fd) const {
    std::vector<struct iovec> parts;
    for (size_t i = 0, left = size_; left > 0; ++i) {
        const size_t n = std::min(left, kPiece);
        parts.push_back({pieces_[i], n});
        left -= n;
    }
    size_t first = 0;
    while (first < parts.size()) {
        const int count = static_cast<int>(std::min<size_t>(parts.size() - first, IOV_MAX));
        ssize_t n = ::writev(fd, parts.data() + first, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        // A short write goes on from where it stopped.
        for (size_t done = static_cast<size_t>(n); done > 0;) {
            struct iovec& part = parts[first];
            if (done >= part.iov_len) {
                done -= part.iov_len;
                ++first;
            } else {
                part.iov_base = static_cast<char*>(part.iov_base) + done;
                part.iov_len -= done;
                done = 0;
            }
        }
    }
    return 0;
}

void LaterData::release() {
    if (!pieces_.empty()) give_pieces(pieces_);
    size_ = 0;
}

void write_behind_flush_on_signal() {
    struct timespec start {
    }, now{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const struct timespec pause = {0, 1000000};
    while (g_outstanding.load() > 0) {
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec - start.tv_sec >= 2) return;
        nanosleep(&pause, nullptr);
    }
}
