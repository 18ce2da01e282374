#pragma once
// A large table read by several threads at once: its records are cut into
// runs, all read from the one file its reader opened, and the runs' results
// are taken up in table order.
#include <cstdint>
#include <functional>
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

// Runs work(i) for every i below n on up to `threads` threads and calls
// done(i) on the calling thread in ascending order of i, each as soon as its
// work is finished. At most a few runs wait ahead of done(), so memory stays
// bounded. An exception from work or done stops the rest and is rethrown.
void runInOrder(size_t n, size_t threads, const std::function<void(size_t)>& work,
                const std::function<void(size_t)>& done);

// Threads the readers use: the cores the process may run on, at most 8.
size_t readerThreads();

}  // namespace quenara
