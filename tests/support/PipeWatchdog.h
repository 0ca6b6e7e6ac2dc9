// Named pipes for tests of code that must never wait on one. A watchdog thread
// stands by while the code under test runs; should the scope still be open after
// a generous grace period (something is stuck in an open or a read of a pipe),
// it records that and keeps opening the far end of every pipe, so that a faulty
// reader ends with an empty file instead of hanging the suite.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testpipes {

// A named pipe at `path` (its folder must exist); false when none could be made.
inline bool makePipe(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

class PipeWatchdog {
public:
    // onStuck, when given, runs on the watchdog thread the moment the grace
    // period ends (for example to end a death test's child with a code of its own).
    explicit PipeWatchdog(std::vector<std::string> pipes, std::function<void()> onStuck = nullptr,
                          std::chrono::seconds grace = std::chrono::seconds(30))
        : pipes_(std::move(pipes)), onStuck_(std::move(onStuck)), grace_(grace), thread_([this] { run(); }) {}
    ~PipeWatchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    PipeWatchdog(const PipeWatchdog&) = delete;
    PipeWatchdog& operator=(const PipeWatchdog&) = delete;

    // True when the code under test was still running at the end of the grace period.
    bool stuck() const { return stuck_; }

private:
    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wake_.wait_for(lock, grace_, [this] { return done_; })) return;
        stuck_ = true;
        if (onStuck_) onStuck_();
        while (!done_) {
            for (const std::string& p : pipes_) {
                // Opening either end releases whoever waits for the other one.
                for (int flags : {O_WRONLY | O_NONBLOCK, O_RDONLY | O_NONBLOCK}) {
                    const int fd = ::open(p.c_str(), flags);
                    if (fd >= 0) ::close(fd);
                }
            }
            wake_.wait_for(lock, std::chrono::milliseconds(20), [this] { return done_; });
        }
    }

    std::vector<std::string> pipes_;
    std::function<void()> onStuck_;
    std::chrono::seconds grace_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::atomic<bool> stuck_{false};
    std::thread thread_;
};

}  // namespace testpipes
