#pragma once
// The commits of the consolidation's finished tables, overlapped with the
// writing of the next ones.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace quenara::consolidation {

// The commits of finished tables. Each is handed over in two steps: the
// sync, started at once on a thread of its own so that the syncs overlap
// each other and the writing of the next tables, and the rename over the old
// file, done on the line's thread in the order the tables were handed over.
// A failed one drops the renames after it, whose old files stay as they
// were: the same tables are replaced as when each is committed in turn.
class CommitLine {
public:
    // `ownThreads` false: both steps are done at once on the caller's thread.
    explicit CommitLine(bool ownThreads);
    ~CommitLine();
    CommitLine(const CommitLine&) = delete;
    CommitLine& operator=(const CommitLine&) = delete;

    void add(std::function<void()> sync, std::function<void()> rename);
    // Whether a table has failed: the writer may stop early, its work being lost anyway.
    bool failed() const { return failed_; }
    // Waits for every table handed over; throws the first failure.
    void wait();

private:
    struct Job {
        std::future<void> synced;
        std::function<void()> rename;
    };
    template <class F>
    void run(F&& step) {
        try {
            step();
        } catch (...) {
            failure_ = std::current_exception();
            failed_ = true;
        }
    }
    void serve();

    std::mutex m_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool closing_ = false;
    std::exception_ptr failure_;
    std::atomic<bool> failed_{false};
    std::thread thread_;
};

}  // namespace quenara::consolidation
