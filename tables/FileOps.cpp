#include "FileOps.h"

#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <utility>

#include "FileSystem.h"
#include "Platform.h"
#include "TableError.h"

namespace quenara {
namespace fileops {
namespace {
// What stands where a file was expected, for the message.
std::string kindOf(platform::FileKind kind) {
    switch (kind) {
        case platform::FileKind::Folder: return " (es una carpeta)";
        case platform::FileKind::Pipe: return " (es una tubería)";
        case platform::FileKind::Device: return " (es un dispositivo)";
        default: return "";
    }
}
}  // namespace

void createDirectory(const std::filesystem::path& dir) { FileSystem::current().createDirectory(dir); }

void removeFile(const std::filesystem::path& file) { FileSystem::current().remove(file); }

int openForReading(const std::filesystem::path& file) {
    platform::FileKind kind{};
    const int fd = platform::openForReading(file, kind);
    if (fd < 0 && errno == EBUSY) throw TableError::heldOpenForReading(file);
    if (fd < 0) throw TableError(file, "no se pudo abrir (" + systemReason(errno) + ")");
    if (kind != platform::FileKind::Regular) {
        platform::closeFile(fd);
        throw TableError(file, "no es un archivo de tabla" + kindOf(kind));
    }
    return fd;
}

void checkReadable(const std::filesystem::path& file) { platform::closeFile(openForReading(file)); }

std::string readFile(const std::filesystem::path& file) {
    int fd = openForReading(file);
    std::string out;
    char buf[1 << 16];
    for (;;) {
        const long long n = platform::readSome(fd, buf, sizeof buf);
        if (n < 0) {
            const int e = errno;
            platform::closeFile(fd);
            throw TableError(file, "no se pudo leer (" + systemReason(e) + ")");
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    platform::closeFile(fd);
    return out;
}

namespace {
constexpr std::string_view kTemporaryMark = ".tmp";

// The number `text` begins with, 1 to `most` digits and no leading zero,
// followed by `stop` ('\0': by the end of the text); consumed from `text`.
std::optional<long> takeNumber(std::string_view& text, char stop, size_t most) {
    size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
    if (n == 0 || n > most || (n > 1 && text[0] == '0')) return std::nullopt;
    if (stop ? n == text.size() || text[n] != stop : n != text.size()) return std::nullopt;
    long value = 0;
    for (size_t i = 0; i < n; ++i) value = value * 10 + (text[i] - '0');
    text.remove_prefix(stop ? n + 1 : n);
    return value;
}
}  // namespace

std::optional<long> temporaryFileWriter(std::string_view fileName) {
    // NAME.tmpPID_COUNTER_RANDOM, as AtomicFile names them.
    const size_t mark = fileName.rfind(kTemporaryMark);
    if (mark == std::string_view::npos || mark == 0) return std::nullopt;
    std::string_view rest = fileName.substr(mark + kTemporaryMark.size());
    const auto pid = takeNumber(rest, '_', 9);
    if (!pid || *pid == 0 || !takeNumber(rest, '_', 10) || !takeNumber(rest, '\0', 5)) return std::nullopt;
    return pid;
}

bool processRuns(long pid) { return platform::processRuns(pid); }

size_t removeAbandonedTemporaries(const std::filesystem::path& folder) {
    size_t removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(platform::longForm(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        const auto pid = temporaryFileWriter(platform::pathToUtf8(it->path().filename()));
        if (!pid || processRuns(*pid)) continue;
        std::error_code kind;
        if (!it->is_regular_file(kind) || it->is_symlink(kind)) continue;  // never a folder, a pipe or a link
        // A process of another machine sharing the folder is not seen here,
        // but its writes keep its file fresh: only a file left untouched
        // for an hour is abandoned.
        const auto written = it->last_write_time(kind);
        if (kind || std::filesystem::file_time_type::clock::now() - written < std::chrono::hours(1)) continue;
        try {
            if (FileSystem::current().remove(it->path())) ++removed;
        } catch (const std::exception&) {
            // What cannot be removed stays.
        }
    }
    return removed;
}

void copyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    FileSystem::current().copy(from, to);
}

void moveFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    copyFile(from, to);
    removeFile(from);
}

}  // namespace fileops

namespace {
constexpr size_t kBufferSize = 512 << 10;
// A large file's disk writes are started every so many bytes, while the
// program goes on computing, instead of all at the sync of its commit.
constexpr uint64_t kWritebackBytes = uint64_t(8) << 20;
}  // namespace

// Writes the full buffers handed over, in the order given, while the caller
// fills the next: the caller waits only when many are still to be written,
// never for each one, and the buffers written are kept for it to fill again.
struct AtomicFile::Behind {
    explicit Behind(AtomicFile& file) : file_(file) {}
    // Throws std::system_error when there is no thread to start.
    void start() {
        thread_ = std::thread([this] { loop(); });
    }
    // Takes `full` to write, leaving an empty buffer in its place; throws the
    // failure of a buffer handed over before.
    void hand(std::string& full) {
        std::unique_lock lock(m_);
        room_.wait(lock, [&] { return failure_ || queued_.size() < kQueuedBuffers; });
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
        queued_.push_back(std::move(full));
        full = takeSpare();
        work_.notify_one();
    }
    // Waits until every buffer handed over is written; throws the failure.
    void wait() {
        std::unique_lock lock(m_);
        room_.wait(lock, [&] { return failure_ || (queued_.empty() && !writing_); });
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    }
    ~Behind() {
        {
            std::unique_lock lock(m_);
            queued_.clear();  // unwritten: the file is dropped, so they no longer matter
            room_.wait(lock, [&] { return !writing_; });
            stop_ = true;
        }
        work_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    static constexpr size_t kQueuedBuffers = 4;
    std::string takeSpare() {
        std::string b;
        if (!spare_.empty()) {
            b = std::move(spare_.back());
            spare_.pop_back();
        }
        b.clear();
        b.reserve(kBufferSize);
        return b;
    }
    void loop() {
        std::unique_lock lock(m_);
        for (;;) {
            work_.wait(lock, [&] { return stop_ || !queued_.empty(); });
            if (queued_.empty()) return;
            std::string next = std::move(queued_.front());
            queued_.pop_front();
            writing_ = true;
            lock.unlock();
            std::exception_ptr e;
            try {
                file_.writeOut(next);
            } catch (...) { e = std::current_exception(); }
            lock.lock();
            writing_ = false;
            if (e) {
                failure_ = e;
                queued_.clear();  // nothing after a failed write is written
            } else if (spare_.size() < 2) {
                spare_.push_back(std::move(next));
            }
            room_.notify_all();
        }
    }
    AtomicFile& file_;
    std::mutex m_;
    std::condition_variable work_, room_;
    std::deque<std::string> queued_;
    std::vector<std::string> spare_;
    bool writing_ = false, stop_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

AtomicFile::AtomicFile(std::filesystem::path target, Durability durability)
    : target_(std::move(target)), durability_(durability) {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    std::string suffix = std::string(fileops::kTemporaryMark) + std::to_string(platform::currentProcessId()) + "_" +
                         std::to_string(counter++) + "_" + std::to_string(rd() % 100000);
    temp_ = target_;
    temp_ += suffix;
    fd_ = FileSystem::current().create(temp_, target_);
}

AtomicFile::~AtomicFile() {
    behind_.reset();  // waits for its write; whose failure no longer matters: nothing is committed
    if (fd_ >= 0) platform::closeFile(fd_);
    // Waits, as the rename did, for a scanner still holding the new file.
    if (!committed_) (void)platform::removeFile(temp_);
}

void AtomicFile::writeOut(std::string_view bytes) {
    FileSystem& fs = FileSystem::current();
    fs.write(fd_, bytes, target_);
    written_ += bytes.size();
    if (durability_ == Durability::Synced && written_ - writtenOut_ >= kWritebackBytes) {
        fs.startWriteback(fd_, writtenOut_, written_ - writtenOut_);
        writtenOut_ = written_;
    }
}

void AtomicFile::finishWrite() {
    if (behind_) behind_->wait();
}

void AtomicFile::flush() {
    finishWrite();
    if (buffer_.empty()) return;
    writeOut(buffer_);
    buffer_.clear();
}

void AtomicFile::flushBehind() {
    if (buffer_.empty()) return;
    if (!behind_) {
        auto behind = std::make_unique<Behind>(*this);
        try {
            behind->start();
        } catch (const std::system_error&) {
            writeOut(buffer_);  // no thread to spare: written here
            buffer_.clear();
            return;
        }
        behind_ = std::move(behind);
    }
    behind_->hand(buffer_);
}

void AtomicFile::write(const void* data, size_t size) {
    if (buffer_.size() + size > kBufferSize) flushBehind();
    // A block as large as the buffer goes out as it is, after what the
    // buffer holds: copying it first would only double the bytes moved.
    // Smaller ones are copied, so that the system's slower copy into the
    // file runs beside the caller (a table written from many runs).
    if (size >= kBufferSize) {
        flush();
        writeOut(std::string_view(static_cast<const char*>(data), size));
        return;
    }
    // Reserved at the first small write: a file written in large blocks
    // (a worksheet) never needs it.
    if (buffer_.capacity() < kBufferSize) buffer_.reserve(kBufferSize);
    buffer_.append(static_cast<const char*>(data), size);
}

void AtomicFile::writeAt(uint64_t offset, std::string_view bytes) {
    flush();
    FileSystem::current().writeAt(fd_, offset, bytes, target_);
}

void AtomicFile::sync() {
    flush();
    FileSystem& fs = FileSystem::current();
    if (durability_ == Durability::Synced) fs.sync(fd_, target_);
    fs.close(std::exchange(fd_, -1), target_);
}

void AtomicFile::commit() {
    if (fd_ >= 0) sync();
    FileSystem::current().rename(temp_, target_, durability_);
    committed_ = true;
}

}  // namespace quenara
