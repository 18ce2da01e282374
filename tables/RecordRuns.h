#pragma once
// A large table read by several threads at once: its records are cut into
// runs, all read from the one file its reader opened, and the runs' results
// are taken up in table order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <iterator>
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
std::future<void> startInBackground(std::function<void()> work);

// Runs work(i) for every i below n on up to `threads` threads and calls
// done(i) on the calling thread in ascending order of i, each as soon as its
// work is finished. At most a few runs wait ahead of done(), so memory stays
// bounded. An exception from work or done stops the rest and is rethrown.
void runInOrder(size_t n, size_t threads, const std::function<void(size_t)>& work,
                const std::function<void(size_t)>& done);

// Threads the readers use: the cores the process may run on, at most 8.
size_t readerThreads();

// work(part, first, last) for the rows [first, last) of each stretch of
// `perPart` rows among `rows`, on several threads. A failure is rethrown as a
// pass over the rows in order meets it: that of the first stretch that fails.
void forStretchesInParallel(size_t rows, size_t perPart, const std::function<void(size_t, size_t, size_t)>& work);

// The indexes below `n` for which holds(i), ascending, looked at by several
// threads, each its own stretch.
std::vector<size_t> indexesWhere(size_t n, const std::function<bool(size_t)>& holds);

// Merges the sorted ranges [first, mid) and [mid, last) as std::inplace_merge
// does (of equal items, those of the first range first), the result cut into
// stretches merged side by side on up to `threads` threads: where each
// stretch begins in both ranges is found by halving, so that a last merge of
// all the items does not fall to one thread.
template <class Iterator, class Less>
void mergeInStretches(Iterator first, Iterator mid, Iterator last, Less less, size_t threads) {
    using Item = typename std::iterator_traits<Iterator>::value_type;
    constexpr size_t kLeastPerStretch = 16384;
    const size_t na = static_cast<size_t>(mid - first), nb = static_cast<size_t>(last - mid), n = na + nb;
    const size_t stretches = std::min(threads, n / kLeastPerStretch);
    if (stretches < 2) {
        std::inplace_merge(first, mid, last, less);
        return;
    }
    // The items of the first range among the first k of the result.
    auto fromFirst = [&](size_t k) {
        size_t lo = k > nb ? k - nb : 0, hi = std::min(k, na);
        while (lo < hi) {
            const size_t i = lo + (hi - lo) / 2, j = k - i;
            // first[i] still comes before mid[j - 1]: more of the first range.
            if (j > 0 && !less(mid[static_cast<std::ptrdiff_t>(j - 1)], first[static_cast<std::ptrdiff_t>(i)]))
                lo = i + 1;
            else hi = i;
        }
        return lo;
    };
    std::vector<size_t> at(stretches + 1);
    for (size_t s = 0; s <= stretches; ++s) at[s] = fromFirst(n * s / stretches);
    std::vector<Item> merged(n);
    auto offset = [](size_t v) { return static_cast<std::ptrdiff_t>(v); };
    runInOrder(
        stretches, stretches,
        [&](size_t s) {
            const size_t k0 = n * s / stretches, k1 = n * (s + 1) / stretches;
            std::merge(first + offset(at[s]), first + offset(at[s + 1]), mid + offset(k0 - at[s]),
                       mid + offset(k1 - at[s + 1]), merged.begin() + offset(k0), less);
        },
        [](size_t) {});
    runInOrder(
        stretches, stretches,
        [&](size_t s) {
            const size_t k0 = n * s / stretches, k1 = n * (s + 1) / stretches;
            std::move(merged.begin() + offset(k0), merged.begin() + offset(k1), first + offset(k0));
        },
        [](size_t) {});
}

// Merges the parts [bounds[p], bounds[p + 1]) of `items`, each already sorted
// by `less`, into one sorted whole: pairwise, the pairs of a round side by
// side on several threads, and the threads a round leaves idle shared among
// its merges.
template <class Iterator, class Less>
void mergeSortedParts(Iterator items, const std::vector<size_t>& bounds, Less less) {
    const size_t parts = bounds.size() - 1;
    auto at = [&](size_t p) { return items + static_cast<std::ptrdiff_t>(bounds[p]); };
    for (size_t step = 1; step < parts; step *= 2) {
        const size_t pairs = (parts + 2 * step - 1) / (2 * step);
        const size_t threadsEach = std::max<size_t>(1, readerThreads() / pairs);
        runInOrder(
            pairs, pairs,
            [&](size_t i) {
                const size_t lo = 2 * step * i, mid = std::min(parts, lo + step), hi = std::min(parts, lo + 2 * step);
                // Parts already in order one after the other (rows sorted
                // before) need no merging.
                if (mid < hi && less(*at(mid), *(at(mid) - 1)))
                    mergeInStretches(at(lo), at(mid), at(hi), less, threadsEach);
            },
            [](size_t) {});
    }
}

}  // namespace quenara
