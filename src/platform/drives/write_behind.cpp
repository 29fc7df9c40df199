// Write-behind: files the program closes are made on the host by the drive's threads while it goes on.
#include "platform/drives/write_behind.h"

#include "platform/drives/host_beneath.h"
#include "platform/drives/name_cache.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <system_error>
#include <time.h>
#include <unistd.h>
#include <utility>

namespace {

// Pieces of written files, for the next ones: a queue's worth is kept, so that the next files fill
// pages that are already there. A lock of their own, as the program takes them while a writer writes.
struct Pieces {
    std::mutex lock;
    std::vector<char*> free;
};
constexpr size_t kSparePieces = kWriteBehindQueue / LaterData::kPiece;

Pieces& pieces() {
    static Pieces* p = new Pieces;
    return *p;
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

// The pieces a thread that fills files has at hand: taken from the shared ones a batch at a time, and
// handed back by the writers along with the word that their files are written, so that a file's piece
// costs no lock of its own. What is left goes back to the shared ones when the thread ends.
struct HandyPieces {
    std::vector<char*> free;
    ~HandyPieces() { give_pieces(free); }
};
thread_local HandyPieces t_handy;

char* take_piece() {
    std::vector<char*>& handy = t_handy.free;
    if (handy.empty()) {
        Pieces& p = pieces();
        std::lock_guard<std::mutex> hold(p.lock);
        handy.swap(p.free);
    }
    if (!handy.empty()) {
        char* piece = handy.back();
        handy.pop_back();
        return piece;
    }
    return new char[LaterData::kPiece];
}

// Pieces a writer gave back, into the hands of the thread that queues files.
void keep_handy(std::vector<char*>& given) {
    std::vector<char*>& handy = t_handy.free;
    for (char* piece : given) {
        if (handy.size() < kSparePieces)
            handy.push_back(piece);
        else
            delete[] piece;
    }
    given.clear();
}

// The queue's lock is held for a few moves at a time: waiting a moment for it is cheaper than sleeping
// in the kernel and being woken.
void take_lock(std::unique_lock<std::mutex>& hold) {
    for (int i = 0; i < 100; ++i) {
        if (hold.try_lock()) return;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    hold.lock();
}

// What a signal handler may look at: the files queued over all drives, and the file each writer has
// open on the host, which a handler that gives up waiting removes rather than leave it half-written.
std::atomic<int> g_outstanding{0};

} // namespace

struct WriterSlot {
    std::atomic<bool> taken{false}; // by a writer, for as long as it runs
    std::atomic<bool> open{false};
    sem_t wake;      // the writer sleeps on it: a semaphore, as a signal handler may post it
    int root_fd = 0; // all zero, so that the table takes no room in the program file
    char parent[PATH_MAX] = "";
    char base[NAME_MAX + 1] = "";
};

namespace {

constexpr int kWriters = 26;
WriterSlot g_in_progress[kWriters];
std::atomic<bool> g_paused{false}; // tests: the writers take nothing until the next settle

WriterSlot* take_slot() {
    for (WriterSlot& free : g_in_progress)
        if (!free.taken.exchange(true)) {
            sem_init(&free.wake, 0, 0);
            return &free;
        }
    return nullptr;
}

// While the writer is busy now and then, it is woken for a batch rather than for each file: once this
// much is queued, when the program waits for it, or when it looks again by itself (5 ms after it ran
// out of files), so that a closed file still reaches the host within a few milliseconds.
constexpr size_t kWakeFiles = 16;
constexpr size_t kWakeBytes = kWriteBehindQueue / 4;
constexpr long kLookAgainNs = 5000000;

// Every drive's writer, for the end of the process.
struct Writers {
    std::mutex lock;
    std::vector<WriteBehind*> all;
};
Writers& writers() {
    static Writers* w = new Writers;
    return *w;
}

std::pair<std::string, std::string> split(const std::string& rel) {
    const size_t slash = rel.rfind('/');
    if (slash == std::string::npos) return {std::string(), rel};
    return {rel.substr(0, slash), rel.substr(slash + 1)};
}

// Shown to a signal handler before the file is made, withdrawn once it is whole or gone.
void show_in_progress(WriterSlot* slot, int root_fd, const std::string& rel) {
    if (!slot) return;
    const auto [parent, base] = split(rel);
    if (parent.size() >= sizeof slot->parent || base.size() >= sizeof slot->base) return;
    slot->root_fd = root_fd;
    std::memcpy(slot->parent, parent.c_str(), parent.size() + 1);
    std::memcpy(slot->base, base.c_str(), base.size() + 1);
    slot->open.store(true, std::memory_order_release);
}

int write_job(int root_fd, WriteJob& job, WriterSlot* slot) {
    show_in_progress(slot, root_fd, job.rel);
    int fd = -1;
    auto make = [&] {
        fd = beneath_open(root_fd, job.rel, O_WRONLY | O_CREAT | O_EXCL, 0666);
        return fd >= 0 ? 0 : errno ? errno : EIO;
    };
    auto undo = [&] {
        close(fd);
        fd = -1;
        beneath_unlink(root_fd, job.rel);
    };
    const int made =
        job.look ? dir_look_make(*job.look, job.rel.substr(job.rel.rfind('/') + 1), make, undo) : make();
    if (made != 0) {
        if (slot) slot->open.store(false, std::memory_order_release);
        return job.error = made;
    }
    int error = job.data.write_to(fd);
    if (!error && job.time_set) {
        struct timespec times[2] = {{job.when, 0}, {job.when, 0}};
        if (futimens(fd, times) != 0) error = errno;
    }
    if (close(fd) != 0 && !error && errno != EINTR) error = errno;
    // Half a file is no file: the name goes again, so that a later try starts afresh.
    if (error) beneath_unlink(root_fd, job.rel);
    if (slot) slot->open.store(false, std::memory_order_release);
    return job.error = error;
}

} // namespace

int WriteBehind::run(WriteJob& job) {
    return write_job(root_fd_, job, nullptr);
}

void WriteBehind::work() {
    // The signals that end the process go to the program's thread, whose handler waits for this one.
    sigset_t ending;
    sigemptyset(&ending);
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGINT}) sigaddset(&ending, sig);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    WriterSlot* slot = slot_;
    struct timespec last_work {};
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        while ((jobs_.empty() || g_paused.load()) && !ending_) {
            // Soon after some work more is likely: the writer looks again by itself a moment later, and
            // files queued meanwhile wait for it instead of waking it one by one. Long idle, it sleeps
            // until it is told, and the next file wakes it at once.
            struct timespec now {};
            clock_gettime(CLOCK_MONOTONIC, &now);
            const bool soon = !g_paused.load() && now.tv_sec - last_work.tv_sec < 1;
            idle_ = true;
            deep_ = !soon;
            hold.unlock();
            if (soon) {
                struct timespec until = now;
                until.tv_nsec += kLookAgainNs;
                if (until.tv_nsec >= 1000000000) {
                    until.tv_nsec -= 1000000000;
                    ++until.tv_sec;
                }
                while (sem_clockwait(&slot->wake, CLOCK_MONOTONIC, &until) != 0 && errno == EINTR) {
                }
            } else {
                while (sem_wait(&slot->wake) != 0 && errno == EINTR) {
                }
            }
            take_lock(hold);
            idle_ = false;
            woken_ = false;
        }
        if (jobs_.empty()) return;
        clock_gettime(CLOCK_MONOTONIC, &last_work);
        // What is queued is taken at once: the program queues more meanwhile without waiting for the lock.
        std::deque<WriteJob> taken;
        taken.swap(jobs_);
        writing_ = true;
        hold.unlock();
        size_t memory = 0;
        std::vector<WriteJob> refused;
        // The written files' pieces go back all at once: the program takes pieces under the same lock.
        std::vector<char*> spent;
        for (WriteJob& job : taken) {
            memory += job.data.memory();
            if (write_job(root_fd_, job, slot) == 0)
                job.data.release_to(spent);
            else
                refused.push_back(std::move(job));
            g_outstanding.fetch_sub(1); // counted without the lock, which a handler's thread may hold
        }
        take_lock(hold);
        writing_ = false;
        // Back to the program with the next file it queues, under the lock it takes for that anyway.
        if (returned_.empty())
            returned_.swap(spent);
        else
            returned_.insert(returned_.end(), spent.begin(), spent.end());
        if (returned_.size() > kSparePieces) {
            std::vector<char*> surplus(returned_.begin() + kSparePieces, returned_.end());
            returned_.resize(kSparePieces);
            give_pieces(surplus);
        }
        bytes_ -= memory;
        for (WriteJob& job : refused) failed_.push_back(std::move(job));
        if (!refused.empty()) any_failed_ = true;
        outstanding_.fetch_sub(static_cast<int>(taken.size()));
        // Told with the lock let go, so that a woken waiter does not at once wait again for it.
        hold.unlock();
        done_.notify_all();
        take_lock(hold);
    }
}

void WriteBehind::submit(WriteJob job) {
    std::unique_lock<std::mutex> hold(lock_, std::defer_lock);
    take_lock(hold);
    if (!thread_.joinable() && !no_thread_) {
        slot_ = take_slot();
        try {
            if (!slot_)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            thread_ = std::thread(&WriteBehind::work, this);
            std::lock_guard<std::mutex> hold_all(writers().lock);
            writers().all.push_back(this);
        } catch (const std::system_error&) {
            no_thread_ = true;
            if (slot_) {
                sem_destroy(&slot_->wake);
                slot_->taken = false;
                slot_ = nullptr;
            }
        }
    }
    if (no_thread_) {
        if (run(job) != 0) {
            failed_.push_back(std::move(job));
            any_failed_ = true;
        }
        return;
    }
    while (bytes_ > 0 && bytes_ + job.data.memory() > kWriteBehindQueue) {
        // The writer is the slower one: from now on it is woken for every file, so that it never
        // sleeps while files wait.
        eager_ = true;
        wake(hold);
        done_.wait(hold);
    }
    bytes_ += job.data.memory();
    jobs_.push_back(std::move(job));
    if (!returned_.empty()) keep_handy(returned_);
    outstanding_.fetch_add(1);
    g_outstanding.fetch_add(1);
    // Told with the lock let go, so that the woken writer does not at once wait for it.
    const bool wake =
        idle_ && !woken_ && (eager_ || deep_ || jobs_.size() >= kWakeFiles || bytes_ >= kWakeBytes);
    if (wake) woken_ = true;
    hold.unlock();
    if (wake) sem_post(&slot_->wake);
}

void WriteBehind::wake(std::unique_lock<std::mutex>&) {
    if (!slot_ || !idle_ || woken_) return;
    woken_ = true;
    sem_post(&slot_->wake);
}

void WriteBehind::drain(std::unique_lock<std::mutex>& hold) {
    // Files held back for a batch now cost the program a wait: on a drive where it waits for the
    // writer, the writer is woken for each file from now on.
    if (idle_ && !woken_ && !jobs_.empty()) eager_ = true;
    g_paused = false;
    wake(hold);
    while (!jobs_.empty() || writing_) done_.wait(hold);
}

bool WriteBehind::settle() {
    std::vector<WriteJob> failed;
    {
        std::unique_lock<std::mutex> hold(lock_);
        drain(hold);
        failed.swap(failed_);
        any_failed_ = false;
    }
    if (failed.empty()) return true;
    std::vector<WriteJob> refused;
    // A name another program took meanwhile stays refused: trying again would make the clash.
    for (WriteJob& job : failed)
        if (job.error == EEXIST || run(job) != 0) refused.push_back(std::move(job));
    if (refused.empty()) return true;
    std::unique_lock<std::mutex> hold(lock_);
    for (WriteJob& job : refused) failed_.push_back(std::move(job));
    any_failed_ = true;
    return false;
}

bool WriteBehind::finish(std::vector<std::string>* words) {
    if (settle()) return true;
    std::unique_lock<std::mutex> hold(lock_);
    for (const WriteJob& job : failed_) {
        const std::string word =
            "The disk cache could not write " + job.dos_path + ": " + std::strerror(job.error) + ".";
        std::fprintf(stderr, "%s\n", word.c_str());
        if (words) words->push_back(word);
    }
    failed_.clear();
    any_failed_ = false;
    return false;
}

WriteBehind::~WriteBehind() {
    finish();
    if (!thread_.joinable()) return;
    {
        std::unique_lock<std::mutex> hold(lock_);
        ending_ = true;
        wake(hold);
    }
    thread_.join();
    sem_destroy(&slot_->wake);
    slot_->taken = false;
    give_pieces(returned_);
    std::lock_guard<std::mutex> hold_all(writers().lock);
    std::erase(writers().all, this);
}

namespace {
std::vector<WriteBehind*> all_writers() {
    std::lock_guard<std::mutex> hold(writers().lock);
    return writers().all;
}
} // namespace

bool write_behind_finish(std::vector<std::string>* words) {
    bool whole = true;
    for (WriteBehind* writer : all_writers()) whole = writer->finish(words) && whole;
    return whole;
}

void write_behind_wait() {
    for (WriteBehind* writer : all_writers()) writer->settle();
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

void LaterData::release_to(std::vector<char*>& spent) {
    spent.insert(spent.end(), pieces_.begin(), pieces_.end());
    pieces_.clear();
    size_ = 0;
}

void LaterData::release() {
    if (!pieces_.empty()) give_pieces(pieces_);
    size_ = 0;
}

void write_behind_pause() {
    g_paused = true;
}

void write_behind_flush_on_signal() {
    struct timespec start {
    }, now{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    // Writers asleep over a batch not yet full are woken for it.
    if (g_outstanding.load() > 0)
        for (WriterSlot& slot : g_in_progress)
            if (slot.taken.load()) sem_post(&slot.wake);
    const struct timespec pause = {0, 1000000};
    while (g_outstanding.load() > 0) {
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec - start.tv_sec >= 2) break;
        nanosleep(&pause, nullptr);
    }
    if (g_outstanding.load() == 0) return;
    // Given up: a file a writer holds open would stay cut short under its real name.
    for (WriterSlot& slot : g_in_progress) {
        if (!slot.open.load(std::memory_order_acquire)) continue;
        open_how how{};
        how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        const long dir =
            syscall(SYS_openat2, slot.root_fd, slot.parent[0] ? slot.parent : ".", &how, sizeof how);
        if (dir < 0) continue;
        unlinkat(static_cast<int>(dir), slot.base, 0);
        close(static_cast<int>(dir));
    }
}
