#include "ReusedBuffers.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "Platform.h"

namespace quenara {

namespace {

// Buffers are kept by size class, powers of two from 256 KB to 4 MB: smaller
// ones come from the allocator's heaps without faults, larger ones are rare.
constexpr size_t kSmallestKept = size_t(256) << 10;
constexpr size_t kLargestKept = size_t(4) << 20;
// What is kept at most: enough for the blocks of records and parts that the
// reader threads have in flight, little beside the memory a step holds.
constexpr size_t kMostKeptBytes = size_t(32) << 20;

size_t sizeClass(size_t size) {
    size_t c = kSmallestKept;
    while (c < size) c <<= 1;
    return c;
}

struct Kept {
    char* data;
    size_t capacity;
};

class BufferPool {
public:
    // A kept buffer of exactly `capacity`, or null.
    char* take(size_t capacity) {
        std::lock_guard lock(m_);
        for (size_t i = kept_.size(); i-- > 0;) {
            if (kept_[i].capacity != capacity) continue;
            char* data = kept_[i].data;
            kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(i));
            bytes_ -= capacity;
            return data;
        }
        return nullptr;
    }
    // Keeps the buffer when a step runs and there is room, else frees it.
    void give(char* data, size_t capacity) noexcept {
        {
            std::lock_guard lock(m_);
            if (steps_ > 0 && bytes_ + capacity <= kMostKeptBytes) {
                try {
                    kept_.push_back({data, capacity});
                    bytes_ += capacity;
                    return;
                } catch (const std::bad_alloc&) {
                    // Freed below.
                }
            }
        }
        ::operator delete(data);
    }
    void stepBegins() {
        std::lock_guard lock(m_);
        ++steps_;
    }
    // The last step ended: every kept buffer freed.
    void stepEnds() noexcept {
        std::vector<Kept> kept;
        {
            std::lock_guard lock(m_);
            if (--steps_ > 0) return;
            kept.swap(kept_);
            bytes_ = 0;
        }
        for (const Kept& k : kept) ::operator delete(k.data);
    }

private:
    std::mutex m_;
    std::vector<Kept> kept_;
    size_t bytes_ = 0;
    int steps_ = 0;
};

BufferPool& pool() {
    // Never destroyed: buffers may be given back by threads still running at exit.
    static BufferPool* p = new BufferPool;
    return *p;
}

bool poolKeepsSize(size_t size) { return size >= kSmallestKept && size <= kLargestKept; }

}  // namespace

void* takeReusable(size_t size) {
    if (size > kLargestKept) {
        void* data = ::operator new(size);
        platform::adviseLargePages(data, size);
        return data;
    }
    if (!poolKeepsSize(size)) return ::operator new(size);
    const size_t capacity = sizeClass(size);
    if (void* data = pool().take(capacity)) return data;
    return ::operator new(capacity);
}

void giveReusable(void* data, size_t size) noexcept {
    if (!data) return;
    if (poolKeepsSize(size)) pool().give(static_cast<char*>(data), sizeClass(size));
    else ::operator delete(data);
}

void faultIn(void* data, size_t size) {
    constexpr size_t kPage = 4096, kPerThread = size_t(4) << 20;
    const size_t threads = std::min<size_t>({size / kPerThread, 8, std::max(1u, platform::usableCores())});
    if (threads < 2) return;  // the filling touches it as fast
    char* bytes = static_cast<char*>(data);
    auto touch = [&](size_t t) {
        for (size_t at = size * t / threads; at < size * (t + 1) / threads; at += kPage) bytes[at] = 0;
    };
    std::vector<std::thread> pool;
    try {
        for (size_t t = 1; t < threads; ++t) pool.emplace_back(touch, t);
    } catch (const std::system_error&) {}  // fewer threads: the rest is touched by the filling
    touch(0);
    for (auto& th : pool) th.join();
}

ReusedBuffer::ReusedBuffer(size_t size) {
    if (size == 0) return;
    data_ = static_cast<char*>(takeReusable(size));
    capacity_ = poolKeepsSize(size) ? sizeClass(size) : size;
}

ReusedBuffer::~ReusedBuffer() { release(); }

ReusedBuffer::ReusedBuffer(ReusedBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), capacity_(std::exchange(other.capacity_, 0)) {}

ReusedBuffer& ReusedBuffer::operator=(ReusedBuffer&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

void ReusedBuffer::release() noexcept {
    giveReusable(data_, capacity_);
    data_ = nullptr;
    capacity_ = 0;
}

KeepingReusedBuffers::KeepingReusedBuffers() { pool().stepBegins(); }

KeepingReusedBuffers::~KeepingReusedBuffers() { pool().stepEnds(); }

}  // namespace quenara
