#pragma once
// The fuzz input as a file the engine can open by path: a memory-backed file
// (memfd) reached through /proc/self/fd, rewritten for every input, and a
// scratch folder on tmpfs for what the writers produce.
#include <sys/mman.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace quenara::fuzz {

class MemoryFile {
public:
    MemoryFile() {
        fd_ = ::memfd_create("quenara-fuzz", MFD_CLOEXEC);
        if (fd_ < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    const std::filesystem::path& path() const { return path_; }
    void assign(const uint8_t* data, size_t size) {
        if (::ftruncate(fd_, 0) != 0 || (size && ::pwrite(fd_, data, size, 0) != static_cast<ssize_t>(size))) {
            std::perror("memfd write");
            std::abort();
        }
    }

private:
    int fd_ = -1;
    std::filesystem::path path_;
};

// A folder of this process under /dev/shm (or the temporary folder). The
// targets write fixed names in it, each input replacing the last one's files;
// it is removed when the process ends normally.
class ScratchFolder {
public:
    ScratchFolder() {
        std::filesystem::path base = std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                         : std::filesystem::temp_directory_path();
        // Folders of processes that have ended (libFuzzer's fork mode ends
        // its jobs without running destructors) are removed first.
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(base, ec)) {
            const std::string name = e.path().filename().string();
            if (!name.starts_with("quenara-fuzz-")) continue;
            const long pid = std::strtol(name.c_str() + 13, nullptr, 10);
            if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                std::filesystem::remove_all(e.path(), ec);
        }
        path_ = base / ("quenara-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path_, ec);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace quenara::fuzz
