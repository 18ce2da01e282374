#pragma once
// A disk that fails where a test says: before each operation ("open",
// "write", "sync", "close", "rename", "remove", "mkdir", "copy") the fault is
// asked with the operation and its file, and what it throws is the
// operation's failure, naming the file as the system's would. It is the
// program's file system while it lives.
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string_view>

#include "FileSystem.h"
#include "TableError.h"

namespace quenara::test {

class FailingFileSystem : public SystemFileSystem {
public:
    using Fault = std::function<void(std::string_view operation, const std::filesystem::path& file)>;

    explicit FailingFileSystem(Fault fault) : fault_(std::move(fault)), scope_(*this) {}

    int create(const std::filesystem::path& temp, const std::filesystem::path& target) override {
        ask("open", target);
        return SystemFileSystem::create(temp, target);
    }
    void write(int fd, std::string_view bytes, const std::filesystem::path& target) override {
        ask("write", target);
        SystemFileSystem::write(fd, bytes, target);
    }
    void writeAt(int fd, uint64_t offset, std::string_view bytes, const std::filesystem::path& target) override {
        ask("write", target);
        SystemFileSystem::writeAt(fd, offset, bytes, target);
    }
    void sync(int fd, const std::filesystem::path& target) override {
        ask("sync", target);
        SystemFileSystem::sync(fd, target);
    }
    void close(int fd, const std::filesystem::path& target) override {
        try {
            ask("close", target);
        } catch (...) {
            SystemFileSystem::close(fd, target);  // a failed close releases the descriptor too
            throw;
        }
        SystemFileSystem::close(fd, target);
    }
    void rename(const std::filesystem::path& temp, const std::filesystem::path& target,
                Durability durability) override {
        ask(durability == Durability::Synced ? "rename" : "rename working", target);
        SystemFileSystem::rename(temp, target, durability);
    }
    bool remove(const std::filesystem::path& file) override {
        ask("remove", file);
        return SystemFileSystem::remove(file);
    }
    void createDirectory(const std::filesystem::path& dir) override {
        ask("mkdir", dir);
        SystemFileSystem::createDirectory(dir);
    }
    void copy(const std::filesystem::path& from, const std::filesystem::path& to) override {
        ask("copy", to);
        SystemFileSystem::copy(from, to);
    }

private:
    void ask(std::string_view operation, const std::filesystem::path& file) {
        try {
            fault_(operation, file);
        } catch (const TableError&) { throw; } catch (const std::exception& e) {
            throw TableError(file, e.what());
        }
    }

    Fault fault_;
    ScopedFileSystem scope_;
};

// Records, while it lives, how each file was committed: the names (relative
// to `folder`) renamed as synced tables and those renamed as working tables.
// A synced one must have been synced and a working one must not.
class CommitRecorder {
public:
    explicit CommitRecorder(std::filesystem::path folder)
        : folder_(std::move(folder)), disk_([this](std::string_view operation, const std::filesystem::path& file) {
              std::lock_guard lock(mutex_);
              seen_[std::filesystem::relative(file, folder_).generic_string()].insert(std::string(operation));
          }) {}
    std::set<std::string> committed(bool synced) const {
        std::lock_guard lock(mutex_);
        std::set<std::string> files;
        for (const auto& [file, operations] : seen_)
            if (operations.count(synced ? "rename" : "rename working") &&
                operations.count("sync") == (synced ? 1u : 0u))
                files.insert(file);
        return files;
    }
    // Files renamed against their kind: synced without a sync, working with one.
    std::set<std::string> mismatched() const {
        std::lock_guard lock(mutex_);
        std::set<std::string> files;
        for (const auto& [file, operations] : seen_)
            if ((operations.count("rename") && !operations.count("sync")) ||
                (operations.count("rename working") && operations.count("sync")))
                files.insert(file);
        return files;
    }

private:
    std::filesystem::path folder_;
    mutable std::mutex mutex_;
    std::map<std::string, std::set<std::string>> seen_;  // file -> operations
    FailingFileSystem disk_;                             // last: in use only once the rest is ready
};

}  // namespace quenara::test
