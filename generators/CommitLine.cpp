#include "CommitLine.h"

#include <system_error>
#include <utility>

#include "RecordRuns.h"

namespace quenara::consolidation {

CommitLine::CommitLine(bool ownThreads) {
    if (!ownThreads) return;
    try {
        thread_ = std::thread([this] { serve(); });
    } catch (const std::system_error&) {
        // No thread to spare: done on the caller's.
    }
}

CommitLine::~CommitLine() {
    try {
        wait();
    } catch (...) {
        // Told by whoever waited first; the jobs' own files clean up after them.
    }
}

void CommitLine::add(std::function<void()> sync, std::function<void()> rename) {
    if (!thread_.joinable()) {
        if (!failed_)
            run([&] {
                sync();
                rename();
            });
        return;
    }
    if (failed_) return;  // after a failure a table is dropped at once, never put in place
    Job job{runBeside(std::move(sync)), std::move(rename)};  // without a thread: synced on the line's
    std::lock_guard lock(m_);
    jobs_.push_back(std::move(job));
    wake_.notify_one();
}

void CommitLine::wait() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(m_);
            closing_ = true;
            wake_.notify_one();
        }
        thread_.join();
    }
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void CommitLine::serve() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_);
            wake_.wait(lock, [&] { return closing_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        if (!failed_)
            run([&] {
                job.synced.get();
                job.rename();
            });
        // Destroyed here, outside the lock, once its sync has ended: a
        // dropped table removes its temporary file.
        job = Job{};
    }
}

}  // namespace quenara::consolidation
