#include "platform/write_behind.h"

#include "platform/host_beneath.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <malloc.h>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

struct Queue {
    std::mutex lock;
    std::condition_variable work; // to the thread: jobs are waiting
    std::condition_variable done; // to the program: jobs are done
    std::deque<WriteJob> jobs;
    size_t bytes = 0;       // data queued or being written
    bool started = false;   // the thread exists
    bool no_thread = false; // the host would not start one: every job is written at once
    bool running = false;   // the thread holds jobs it has taken
    bool sleeping = false;
    bool paused = false; // tests: jobs wait until the next settle
    int waiting = 0;     // program calls waiting on done
    std::vector<WriteJob> failed;
    std::atomic<bool> any_failed{false};
    std::vector<std::vector<char>> spare; // buffers of written jobs, for the next files
    size_t spare_bytes = 0;
};

// A few buffers are kept, so that the next files need neither fresh pages nor a copy as they grow.
constexpr size_t kSpareBytes = 8u << 20;
// The thread is woken for a few files at a time; a settle wakes it whatever is queued.
constexpr size_t kWakeJobs = 16;
constexpr size_t kWakeBytes = 1u << 20;

// Never destroyed: the thread may still wait on it while the process ends.
Queue& queue() {
    static Queue* q = new Queue;
    return *q;
}

void work(Queue& q) {
    std::unique_lock<std::mutex> hold(q.lock);
    for (;;) {
        while (q.jobs.empty() || q.paused) {
            q.running = false;
            if (q.waiting) q.done.notify_all();
            q.sleeping = true;
            q.work.wait(hold);
            q.sleeping = false;
        }
        std::deque<WriteJob> batch;
        batch.swap(q.jobs);
        q.running = true;
        hold.unlock();
        size_t bytes = 0;
        std::vector<WriteJob> refused;
        for (WriteJob& job : batch) {
            bytes += job.data.capacity();
            if (write_behind_run(job) != 0) refused.push_back(std::move(job));
        }
        hold.lock();
        for (WriteJob& job : batch) {
            const size_t room = job.data.capacity();
            if (room == 0 || room > kWriteBehindFile || q.spare_bytes + room > kSpareBytes) continue;
            job.data.clear();
            q.spare_bytes += room;
            q.spare.push_back(std::move(job.data));
        }
        batch.clear();
        q.bytes -= bytes;
        for (WriteJob& job : refused) q.failed.push_back(std::move(job));
        if (!refused.empty()) q.any_failed = true;
        if (q.waiting) q.done.notify_all();
    }
}

void drain(Queue& q, std::unique_lock<std::mutex>& hold) {
    q.paused = false;
    if (q.sleeping) q.work.notify_one();
    ++q.waiting;
    while (!q.jobs.empty() || q.running) q.done.wait(hold);
    --q.waiting;
}

void at_exit() {
    write_behind_finish();
}

} // namespace

int write_behind_run(WriteJob& job) {
    int fd = beneath_open(job.root_fd, job.rel, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return job.error = errno ? errno : EIO;
    int error = 0;
    const char* at = job.data.data();
    size_t left = job.data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        at += n;
        left -= static_cast<size_t>(n);
    }
    if (!error && job.time_set) {
        struct timespec times[2] = {{job.when, 0}, {job.when, 0}};
        if (futimens(fd, times) != 0) error = errno;
    }
    if (close(fd) != 0 && !error && errno != EINTR) error = errno;
    if (error) {
        // Half a file is no file: the name goes again, so that a later try starts afresh.
        const size_t slash = job.rel.rfind('/');
        const std::string parent = slash == std::string::npos ? std::string() : job.rel.substr(0, slash);
        const std::string base = slash == std::string::npos ? job.rel : job.rel.substr(slash + 1);
        int dir = beneath_open(job.root_fd, parent, O_PATH | O_DIRECTORY);
        if (dir >= 0) {
            unlinkat(dir, base.c_str(), 0);
            close(dir);
        }
    }
    return job.error = error;
}

void write_behind_submit(WriteJob job) {
    Queue& q = queue();
    std::unique_lock<std::mutex> hold(q.lock);
    if (!q.started && !q.no_thread) {
        // The files' buffers go round between the two threads: kept mapped, so that the next files
        // fill pages already there instead of fresh ones.
        mallopt(M_MMAP_THRESHOLD, static_cast<int>(2 * kWriteBehindFile));
        mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kWriteBehindQueue));
        try {
            std::thread(work, std::ref(q)).detach();
            q.started = true;
            std::atexit(at_exit);
        } catch (const std::system_error&) {
            q.no_thread = true;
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
    while (q.bytes > 0 && q.bytes + job.data.capacity() > kWriteBehindQueue) q.done.wait(hold);
    --q.waiting;
    q.bytes += job.data.capacity();
    q.jobs.push_back(std::move(job));
    const bool wake = q.sleeping && (q.jobs.size() >= kWakeJobs || q.bytes >= kWakeBytes);
    hold.unlock();
    if (wake) q.work.notify_one();
}

std::vector<char> write_behind_buffer() {
    Queue& q = queue();
    std::unique_lock<std::mutex> hold(q.lock);
    if (q.spare.empty()) return {};
    std::vector<char> buffer = std::move(q.spare.back());
    q.spare.pop_back();
    q.spare_bytes -= buffer.capacity();
    return buffer;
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
