#include "FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "FileOps.h"
#include "TableError.h"

namespace quenara {
namespace {

std::string sysError(int err) { return std::strerror(err); }

// A replaced file from this size on has its storage freed beside the caller.
constexpr off_t kLargeReplaced = off_t(8) << 20;

SystemFileSystem& systemFileSystem() {
    static SystemFileSystem fs;
    return fs;
}

// Read by the threads of a run; changed only by tests, between runs.
std::atomic<FileSystem*> replacement{nullptr};

}  // namespace

FileSystem& FileSystem::current() {
    FileSystem* fs = replacement.load(std::memory_order_acquire);
    return fs ? *fs : systemFileSystem();
}

ScopedFileSystem::ScopedFileSystem(FileSystem& fs) : previous_(replacement.exchange(&fs)) {}

ScopedFileSystem::~ScopedFileSystem() { replacement.store(previous_); }

int SystemFileSystem::create(const std::filesystem::path& temp, const std::filesystem::path& target) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) throw TableError(target, "no se pudo escribir (" + sysError(errno) + ")");
    return fd;
}

void SystemFileSystem::write(int fd, std::string_view bytes, const std::filesystem::path& target) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw TableError(target, "no se pudo escribir (" + sysError(errno) + ")");
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}

void SystemFileSystem::writeAt(int fd, uint64_t offset, std::string_view bytes, const std::filesystem::path& target) {
    if (::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) != static_cast<ssize_t>(bytes.size()))
        throw TableError(target, "no se pudo escribir (" + sysError(errno) + ")");
}

void SystemFileSystem::sync(int fd, const std::filesystem::path& target) {
    if (::fsync(fd) != 0) throw TableError(target, "no se pudo escribir (" + sysError(errno) + ")");
}

void SystemFileSystem::startWriteback(int fd, uint64_t offset, uint64_t length) {
    (void)::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
}

void SystemFileSystem::close(int fd, const std::filesystem::path& target) {
    if (::close(fd) != 0) throw TableError(target, "no se pudo escribir (" + sysError(errno) + ")");
}

void SystemFileSystem::rename(const std::filesystem::path& temp, const std::filesystem::path& target) {
    // A large file replaced is held open across the rename, so that the
    // system frees its storage when a thread beside the caller closes it
    // rather than within the rename, which would wait for it.
    int replaced = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat st {};
    if (replaced >= 0 && (::fstat(replaced, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < kLargeReplaced)) {
        ::close(replaced);
        replaced = -1;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        if (replaced >= 0) ::close(replaced);
        throw TableError(target, "no se pudo reemplazar (" + sysError(err) + ")");
    }
    if (replaced < 0) return;
    try {
        std::thread([replaced] { ::close(replaced); }).detach();
    } catch (const std::system_error&) { ::close(replaced); }
}

bool SystemFileSystem::remove(const std::filesystem::path& file) {
    std::error_code ec;
    const bool removed = std::filesystem::remove(file, ec);
    if (ec) throw TableError(file, "no se pudo borrar (" + ec.message() + ")");
    return removed;
}

void SystemFileSystem::createDirectory(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directory(dir, ec);
    if (ec) throw TableError(dir, "no se pudo crear la carpeta (" + ec.message() + ")");
}

void SystemFileSystem::copy(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::string bytes = fileops::readFile(from);
    AtomicFile out(to);
    out.write(bytes);
    out.commit();
}

}  // namespace quenara
