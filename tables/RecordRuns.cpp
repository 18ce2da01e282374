/*
 * Spreads index-numbered work over threads and takes the results up in order. runInOrder does the
 * threading: workers draw indexes from a shared counter while the calling thread passes finished
 * ones to done(), their common state under one mutex. forStretchesInParallel turns rows into such
 * indexes, and indexesWhere gathers its matches through it.
 */
#include "RecordRuns.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "Platform.h"
#include "ReusedBuffers.h"

namespace quenara {

std::vector<RecordRun> recordRuns(uint32_t records, uint32_t perRun) {
    std::vector<RecordRun> runs;
    // A step of zero would never end the loop. 10 records by 4 give {0,4}, {4,4}, {8,2}; no
    // records give no runs.
    perRun = std::max<uint32_t>(perRun, 1);
    for (uint32_t first = 0; first < records; first += perRun)
        runs.push_back({first, std::min(perRun, records - first)});
    return runs;
}

void scanRun(const DbfReader& reader, RecordRun run, const std::function<void(const RawRecord&)>& visit) {
    reader.scanRecords(run.first, run.count, visit);
}

size_t readerThreads() {
    const unsigned n = platform::usableCores();
    // An unknown count (0) is taken as one core.
    return std::clamp<size_t>(n ? n : 1, 1, 8);
}

void forStretchesInParallel(size_t rows, size_t perPart, const std::function<void(size_t, size_t, size_t)>& work) {
    perPart = std::max<size_t>(perPart, 1);
    const size_t parts = (rows + perPart - 1) / perPart;
    // One slot per stretch holds its failure until done() reaches it in order; thrown straight out
    // of work, the first in time would win, not the lowest stretch.
    std::vector<std::exception_ptr> failures(parts);
    runInOrder(
        parts, readerThreads(),
        [&](size_t p) {
            try {
                work(p, p * perPart, std::min(rows, (p + 1) * perPart));
            } catch (...) { failures[p] = std::current_exception(); }
        },
        [&](size_t p) {
            if (failures[p]) std::rethrow_exception(failures[p]);
        });
}

std::vector<size_t> indexesWhere(size_t n, const std::function<bool(size_t)>& holds) {
    constexpr size_t kPerPart = 16384;
    // Rounded up as forStretchesInParallel does, so that `part` is always in range; each list is
    // filled by one thread and needs no lock.
    std::vector<std::vector<size_t>> found((n + kPerPart - 1) / kPerPart);
    forStretchesInParallel(n, kPerPart, [&](size_t part, size_t first, size_t last) {
        for (size_t i = first; i < last; ++i)
            if (holds(i)) found[part].push_back(i);
    });
    std::vector<size_t> all;
    for (const auto& f : found) all.insert(all.end(), f.begin(), f.end());
    return all;
}

std::future<void> startInBackground(std::function<void()> work) {
    try {
        // Copied, not moved, so that the deferred fallback still has the work.
        return std::async(std::launch::async, work);
    } catch (const std::system_error&) { return std::async(std::launch::deferred, std::move(work)); }
}

void runInOrder(size_t n, size_t threads, const std::function<void(size_t)>& work,
                const std::function<void(size_t)>& done) {
    if (n == 0) return;
    // The runs reuse the buffers of the runs before them.
    const KeepingReusedBuffers keeping;
    threads = std::clamp<size_t>(threads, 1, n);
    if (threads == 1) {
        for (size_t i = 0; i < n; ++i) {
            work(i);
            done(i);
        }
        return;
    }
    const size_t window = threads + 2;  // runs finished ahead of done(): bounds the memory they hold
    // Two conditions, so that a finished run wakes only the taker-up and a
    // taken-up run only one worker: with many short runs, waking every
    // thread at each step costs more than the runs themselves.
    std::mutex m;
    std::condition_variable ready, room;
    std::vector<char> finished(n, 0);
    size_t next = 0, consumed = 0;
    bool stop = false;
    std::exception_ptr failure;
    auto fail = [&](std::exception_ptr e) {
        std::lock_guard lock(m);
        if (!failure) failure = std::move(e);
        stop = true;
        ready.notify_all();
        room.notify_all();
    };

    auto worker = [&] {
        for (;;) {
            size_t i;
            {
                std::unique_lock lock(m);
                // With 4 threads the window is 6: index 6 is not started until done(0) has
                // returned.
                room.wait(lock, [&] { return stop || next >= n || next < consumed + window; });
                if (stop || next >= n) return;
                i = next++;
            }
            try {
                work(i);
            } catch (...) {
                fail(std::current_exception());
                return;
            }
            std::lock_guard lock(m);
            finished[i] = 1;
            // The caller waits only for run `consumed`; a later run finished early is found by the
            // wait's own check when its turn comes.
            if (i == consumed) ready.notify_one();
        }
    };
    std::vector<std::thread> pool;
    for (size_t t = 0; t < threads; ++t) pool.emplace_back(worker);
    try {
        for (size_t i = 0; i < n; ++i) {
            {
                std::unique_lock lock(m);
                ready.wait(lock, [&] { return stop || finished[i]; });
                if (stop) break;
            }
            // Called without the lock, so that the workers go on meanwhile.
            done(i);
            std::lock_guard lock(m);
            consumed = i + 1;
            room.notify_one();
        }
    } catch (...) { fail(std::current_exception()); }
    {
        // A worker that waited for room while another took the last index may still be asleep;
        // without this wake the join would hang.
        std::lock_guard lock(m);
        stop = true;
        ready.notify_all();
        room.notify_all();
    }
    for (auto& t : pool) t.join();
    // Read without the lock: the joined workers can no longer write it.
    if (failure) std::rethrow_exception(failure);
}

}  // namespace quenara
