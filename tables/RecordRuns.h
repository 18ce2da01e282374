#pragma once
// A large table read by several threads at once: its records are cut into
// runs, all read from the one file its reader opened, and the runs' results
// are taken up in table order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <vector>

#include "DbfReader.h"

namespace quenara {

struct RecordRun {
    uint32_t first = 0;  // 0-based record number
    uint32_t count = 0;
};

std::vector<RecordRun> recordRuns(uint32_t records, uint32_t perRun);

// Reads the records of one run, deleted ones too, from the table as the
// reader opened it; safe to call from several threads at once.
void scanRun(const DbfReader& reader, RecordRun run, const std::function<void(const RawRecord&)>& visit);

// Work run on a thread of its own while the caller goes on, or at the wait
// (get()) when no thread can be had; get() throws its failure.
std::future<void> runBeside(std::function<void()> work);

// Runs work(i) for every i below n on up to `threads` threads and calls
// done(i) on the calling thread in ascending order of i, each as soon as its
// work is finished. At most a few runs wait ahead of done(), so memory stays
// bounded. An exception from work or done stops the rest and is rethrown.
void runInOrder(size_t n, size_t threads, const std::function<void(size_t)>& work,
                const std::function<void(size_t)>& done);

// Threads the readers use: the cores the process may run on, at most 8.
size_t readerThreads();

// Merges the parts [bounds[p], bounds[p + 1]) of `items`, each already sorted
// by `less`, into one sorted whole: pairwise, the pairs of a round side by
// side on several threads.
template <class Iterator, class Less>
void mergeSortedParts(Iterator items, const std::vector<size_t>& bounds, Less less) {
    const size_t parts = bounds.size() - 1;
    auto at = [&](size_t p) { return items + static_cast<std::ptrdiff_t>(bounds[p]); };
    for (size_t step = 1; step < parts; step *= 2) {
        const size_t pairs = (parts + 2 * step - 1) / (2 * step);
        runInOrder(
            pairs, pairs,
            [&](size_t i) {
                const size_t lo = 2 * step * i, mid = std::min(parts, lo + step), hi = std::min(parts, lo + 2 * step);
                // Parts already in order one after the other (rows sorted
                // before) need no merging.
                if (mid < hi && less(*at(mid), *(at(mid) - 1))) std::inplace_merge(at(lo), at(mid), at(hi), less);
            },
            [](size_t) {});
    }
}

}  // namespace quenara
