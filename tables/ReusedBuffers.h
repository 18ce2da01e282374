#pragma once
// Large buffers reused within a step instead of being faulted in anew each
// time they are taken.
#include <cstddef>

namespace quenara {

// A large buffer that readers and writers take and give back many times in
// one step (a block of records read, a part of a table encoded): given back
// during the step, it is kept for the next one instead of returning to the
// system, which would hand it out again as fresh pages to fault in and clear. Its bytes
// are not set: whatever the last user left. At most a few megabytes are kept
// at once; a buffer too small or too large to be worth it is allocated as
// any other.
class ReusedBuffer {
public:
    ReusedBuffer() = default;
    explicit ReusedBuffer(size_t size);
    ~ReusedBuffer();
    ReusedBuffer(ReusedBuffer&& other) noexcept;
    ReusedBuffer& operator=(ReusedBuffer&& other) noexcept;
    ReusedBuffer(const ReusedBuffer&) = delete;
    ReusedBuffer& operator=(const ReusedBuffer&) = delete;

    char* data() { return data_; }
    const char* data() const { return data_; }
    size_t capacity() const { return capacity_; }

private:
    void release() noexcept;
    char* data_ = nullptr;
    size_t capacity_ = 0;
};
// The memory of a ReusedBuffer of `size` bytes and its giving back (the same
// `size`), for a container of large arrays that come and go.
void* takeReusable(size_t size);
void giveReusable(void* data, size_t size) noexcept;
// Fresh memory about to be filled in one go: its pages faulted in by several
// threads at once, since the first touch of a fresh page costs far more
// than filling it. Only a block of several megabytes is worth the threads.
void faultIn(void* data, size_t size);

// While one of these lives (a step whose runs take and give back many
// buffers), buffers given back are kept; once the last ends they go back to
// the system, so that nothing is held between steps. A buffer given back
// outside such a step is freed at once.
class KeepingReusedBuffers {
public:
    KeepingReusedBuffers();
    ~KeepingReusedBuffers();
    KeepingReusedBuffers(const KeepingReusedBuffers&) = delete;
    KeepingReusedBuffers& operator=(const KeepingReusedBuffers&) = delete;
};

// An allocator of reused buffers, for arrays that come and go many times in
// one step (a table's cells, the totals' entries).
template <class T>
struct ReusingAllocator {
    using value_type = T;
    ReusingAllocator() = default;
    template <class U>
    ReusingAllocator(const ReusingAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(takeReusable(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { giveReusable(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const ReusingAllocator<U>&) const {
        return true;
    }
};

}  // namespace quenara
