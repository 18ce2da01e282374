#pragma once
// Every file operation of the program's writes goes through here: a table or
// worksheet written anew goes to a file beside its target and is renamed over
// it only once complete, so a failure leaves the old file whole. The
// operations themselves are those of FileSystem::current().
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quenara {

namespace fileops {

// Creates one folder; throws TableError naming it.
void createDirectory(const std::filesystem::path& dir);
// Removes a file when present; throws TableError naming it when it cannot.
void removeFile(const std::filesystem::path& file);
// Copies a whole file: written beside the target, then renamed over it.
void copyFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Moves a file: copies it, then removes the source.
void moveFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Reads a whole file; throws TableError naming it.
std::string readFile(const std::filesystem::path& file);
// Opens an existing file for reading, only when it is a regular file: a
// folder, a named pipe or a device in its place is refused at once, without
// waiting for a pipe's writer. Returns the descriptor; throws TableError
// naming the file.
int openForReading(const std::filesystem::path& file);
// Throws what openForReading would, else leaves the file closed again.
void checkReadable(const std::filesystem::path& file);

// A write that never finished (the system killed the run) leaves its
// temporary file, named NAME.tmpPID_N_R beside its target. The id of the
// process that wrote `fileName` when the name is one of ours, else nullopt.
std::optional<long> temporaryFileWriter(std::string_view fileName);
// Whether a process of this machine with this id still runs; the program's
// one check of processes, for a port to replace.
bool processRuns(long pid);
// Removes, from `folder` itself, the temporary files of ours whose process is
// gone and that nothing has written for an hour (a run of another machine on
// a shared folder is not seen by processRuns); returns how many. Nothing else
// is touched, and what cannot be removed stays.
size_t removeAbandonedTemporaries(const std::filesystem::path& folder);

}  // namespace fileops

// What a commit promises if the power fails right after it.
enum class Durability {
    // The old file or the new one: the bytes are flushed to the disk before
    // the rename, and the folder after it. For what the user typed or
    // submits, and for what other works read.
    Synced,
    // A working table that a work rebuilds at every run and no other work
    // relies on (the validation takes only hints from it): the rename alone
    // keeps it whole against a failed run, and a power cut costs at most
    // running the work again. Its bytes are left to
    // the system's own writeback instead of being waited for.
    Working,
};

// A file written anew: the bytes go to a temporary file beside the target;
// commit() renames it over the target. Destroyed without commit, it leaves the
// target as it was and removes the temporary file. A large file's full
// buffers are written out beside the caller, one at a time and in order, while
// it fills the next; a failure of such a write is thrown by the next write or
// by commit().
class AtomicFile {
public:
    explicit AtomicFile(std::filesystem::path target, Durability durability = Durability::Synced);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(const void* data, size_t size);
    void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }
    // Overwrites bytes already written (a header patched at the end).
    void writeAt(uint64_t offset, std::string_view bytes);
    // The first step of commit(), for a caller that syncs several files at
    // once: everything written out, synced (unless Working) and the file
    // closed; commit()
    // then only renames.
    void sync();
    void commit();
    const std::filesystem::path& target() const { return target_; }

private:
    void flush();        // what is buffered, written out now
    void flushBehind();  // the full buffer handed to a write beside the caller
    void finishWrite();  // waits for the writes beside the caller, throwing their failure
    void writeOut(std::string_view bytes);
    std::filesystem::path target_;
    std::filesystem::path temp_;
    Durability durability_;
    int fd_ = -1;
    std::string buffer_;
    // The thread that writes the full buffers, started at the first one and
    // kept for the file's life rather than started anew for every buffer.
    struct Behind;
    std::unique_ptr<Behind> behind_;
    uint64_t written_ = 0;     // bytes handed to the system
    uint64_t writtenOut_ = 0;  // of which the disk writes have been started
    bool committed_ = false;
};

}  // namespace quenara
