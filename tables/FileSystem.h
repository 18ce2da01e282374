#pragma once
// The few operations every write of the program consists of, behind an
// interface: the program uses the system's; a test puts another in its place
// to make a chosen operation fail as a disk would.
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "FileOps.h"

namespace quenara {

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Each operation reports a failure as a TableError naming the file
    // (`target`: the file the user knows, not the temporary one).

    // Creates `temp`, which must not exist, to be written and renamed over
    // `target`; returns its descriptor.
    virtual int create(const std::filesystem::path& temp, const std::filesystem::path& target) = 0;
    // Writes all the bytes at the descriptor's position.
    virtual void write(int fd, std::string_view bytes, const std::filesystem::path& target) = 0;
    // Writes all the bytes at `offset`.
    virtual void writeAt(int fd, uint64_t offset, std::string_view bytes, const std::filesystem::path& target) = 0;
    virtual void sync(int fd, const std::filesystem::path& target) = 0;
    // Starts writing the given bytes out to the disk without waiting, so that
    // the sync at the end finds little left to do; only a hint, whose
    // failure the sync reports.
    virtual void startWriteback(int /*fd*/, uint64_t /*offset*/, uint64_t /*length*/) {}
    // The descriptor is released even when this reports a failure.
    virtual void close(int fd, const std::filesystem::path& target) = 0;
    // Synced: the rename is flushed to the disk too.
    virtual void rename(const std::filesystem::path& temp, const std::filesystem::path& target,
                        Durability durability) = 0;
    // Removes a file when present; whether there was one.
    virtual bool remove(const std::filesystem::path& file) = 0;
    // Creates one folder (present already is no failure).
    virtual void createDirectory(const std::filesystem::path& dir) = 0;
    // Copies a whole file: written beside `to`, then renamed over it.
    virtual void copy(const std::filesystem::path& from, const std::filesystem::path& to) = 0;

    // The one in use: the system's, unless a ScopedFileSystem has put
    // another in its place.
    static FileSystem& current();
};

// The operating system's files.
class SystemFileSystem : public FileSystem {
public:
    int create(const std::filesystem::path& temp, const std::filesystem::path& target) override;
    void write(int fd, std::string_view bytes, const std::filesystem::path& target) override;
    void writeAt(int fd, uint64_t offset, std::string_view bytes, const std::filesystem::path& target) override;
    void sync(int fd, const std::filesystem::path& target) override;
    void startWriteback(int fd, uint64_t offset, uint64_t length) override;
    void close(int fd, const std::filesystem::path& target) override;
    void rename(const std::filesystem::path& temp, const std::filesystem::path& target, Durability durability) override;
    bool remove(const std::filesystem::path& file) override;
    void createDirectory(const std::filesystem::path& dir) override;
    void copy(const std::filesystem::path& from, const std::filesystem::path& to) override;
};

// Puts a file system in the system's place while it lives, for every thread;
// installed before the work starts and removed after it ends.
class ScopedFileSystem {
public:
    explicit ScopedFileSystem(FileSystem& replacement);
    ~ScopedFileSystem();
    ScopedFileSystem(const ScopedFileSystem&) = delete;
    ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

private:
    FileSystem* previous_;
};

}  // namespace quenara
