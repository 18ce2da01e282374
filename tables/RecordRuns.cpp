#include "RecordRuns.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include <malloc.h>
#include <sched.h>

namespace quenara {

std::vector<RecordRun> recordRuns(uint32_t records, uint32_t perRun) {
    std::vector<RecordRun> runs;
    perRun = std::max<uint32_t>(perRun, 1);
    for (uint32_t first = 0; first < records; first += perRun)
        runs.push_back({first, std::min(perRun, records - first)});
    return runs;
}

void scanRun(const DbfReader& reader, RecordRun run, const std::function<void(const RawRecord&)>& visit) {
    reader.scanRecords(run.first, run.count, visit);
}

size_t readerThreads() {
    // The cores this process may run on (a run pinned to two cores gets two
    // threads, not one per core of the machine).
    unsigned n = 0;
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) n = static_cast<unsigned>(CPU_COUNT(&cores));
    if (n == 0) n = std::thread::hardware_concurrency();
    return std::clamp<size_t>(n ? n : 1, 1, 8);
}

void giveLargeBlocksBack() {
    // A fixed threshold (the allocator's own default) also stops it raising
    // the threshold as blocks of about a megabyte come and go.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

void runInOrder(size_t n, size_t threads, const std::function<void(size_t)>& work,
                const std::function<void(size_t)>& done) {
    if (n == 0) return;
    threads = std::clamp<size_t>(threads, 1, n);
    if (threads == 1) {
        for (size_t i = 0; i < n; ++i) {
            work(i);
            done(i);
        }
        return;
    }
    const size_t window = threads + 2;  // runs finished ahead of done(): bounds the memory they hold
    std::mutex m;
    std::condition_variable cv;
    std::vector<char> finished(n, 0);
    size_t next = 0, consumed = 0;
    bool stop = false;
    std::exception_ptr failure;

    auto worker = [&] {
        for (;;) {
            size_t i;
            {
                std::unique_lock lock(m);
                cv.wait(lock, [&] { return stop || next >= n || next < consumed + window; });
                if (stop || next >= n) return;
                i = next++;
            }
            try {
                work(i);
            } catch (...) {
                std::lock_guard lock(m);
                if (!failure) failure = std::current_exception();
                stop = true;
                cv.notify_all();
                return;
            }
            std::lock_guard lock(m);
            finished[i] = 1;
            cv.notify_all();
        }
    };
    std::vector<std::thread> pool;
    for (size_t t = 0; t < threads; ++t) pool.emplace_back(worker);
    try {
        for (size_t i = 0; i < n; ++i) {
            {
                std::unique_lock lock(m);
                cv.wait(lock, [&] { return stop || finished[i]; });
                if (stop) break;
            }
            done(i);
            std::lock_guard lock(m);
            consumed = i + 1;
            cv.notify_all();
        }
    } catch (...) {
        std::lock_guard lock(m);
        if (!failure) failure = std::current_exception();
        stop = true;
        cv.notify_all();
    }
    {
        std::lock_guard lock(m);
        stop = true;
        cv.notify_all();
    }
    for (auto& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace quenara
