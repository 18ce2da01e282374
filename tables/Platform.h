#pragma once
// What the program asks of the operating system, in one place: the rest of
// the program sees UTF-8 text, paths made from it, descriptors of open files
// and these few operations, the same on Linux and on Windows.
//
// Failures are reported as on POSIX: -1 or false, with errno set (a Windows
// error is turned into the errno that means the same), so that every message
// reads alike on both systems.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace quenara::platform {

// A path from UTF-8 text, and back: on Windows the path is UTF-16 inside and
// the conversion is explicit, never through the system's ANSI code page.
std::filesystem::path pathFromUtf8(std::string_view text);
std::string pathToUtf8(const std::filesystem::path& path);

// The path as the system's calls take it: on Windows absolute and, past the
// old limit of 260 characters, with the \\?\ prefix that lifts it; on Linux
// the path itself. For the std::filesystem calls on a file the program writes.
std::filesystem::path longForm(const std::filesystem::path& path);
// The full path of `path` from the current folder, with "." and ".." gone and
// no separator at the end: on Windows as the system makes it, so that a
// share's \\server\share root is kept. `ec` is set when the current folder
// has no path any more (deleted or moved away).
std::filesystem::path absolutePath(const std::filesystem::path& path, std::error_code& ec);

// The names in a folder (not "." and ".."), in the system's order; false
// when the folder cannot be listed. Unlike std::filesystem's listing under
// mingw-w64, not limited to 260 characters.
bool listFolder(const std::filesystem::path& folder, std::vector<std::filesystem::path>& names);

// What stands at an opened path.
enum class FileKind { Regular, Folder, Pipe, Device, Other };

// Opens an existing file for reading without waiting on a named pipe's
// writer; `kind` says what was opened (a descriptor that is not Regular is
// for the caller to close). Other programs may read, write, rename or remove
// the file meanwhile, as on POSIX. On Windows, a file another program holds
// without sharing it is tried again for a while (as replaceFile does), then
// fails with EBUSY.
int openForReading(const std::filesystem::path& file, FileKind& kind);
// Creates `file`, which must not exist, for writing. Where it will replace
// `replaced` (an existing file), it gets that file's permissions.
int createNew(const std::filesystem::path& file, const std::filesystem::path& replaced);
bool fileSize(int fd, uint64_t& size);
// Reads up to `size` bytes at the descriptor's position: how many, 0 at the
// end, -1 on failure.
long long readSome(int fd, void* data, size_t size);
// Reads exactly `size` bytes at `offset` (false also at the end of the file);
// does not move the descriptor's position, so threads may share it.
bool readAt(int fd, void* data, size_t size, uint64_t offset);
bool writeAll(int fd, const void* data, size_t size);
bool writeAt(int fd, const void* data, size_t size, uint64_t offset);
// Flushes the file's data to the disk.
bool syncFile(int fd);
// Starts writing bytes already written to the disk without waiting for them
// (Linux), so that the sync of the commit finds little left.
void startWriteback(int fd, uint64_t offset, uint64_t length);
// The descriptor is released even when this fails.
bool closeFile(int fd);

// Puts `temp` in the place of `target` in one step; `durable`: on Linux the
// folder is flushed after the rename, on Windows the move is written
// through. On Windows the move is retried for a few seconds when another
// program holds the target open (HeldOpen) or only the new file (NewFileHeld:
// a virus scanner looking at it).
enum class Replace { Done, HeldOpen, NewFileHeld, Failed };
Replace replaceFile(const std::filesystem::path& temp, const std::filesystem::path& target, bool durable);
// Removes a file, absent already is no failure; on Windows retried as
// replaceFile is while another program holds it.
bool removeFile(const std::filesystem::path& file);

// This process's id, and whether a process of this machine with that id
// still runs.
long currentProcessId();
bool processRuns(long pid);

// The program's arguments (without the program's own name) in UTF-8: on
// Windows read from the wide command line, whatever `argv` holds.
std::vector<std::string> utf8Arguments(int argc, char** argv);
// Standard output or error as a stream of the program's UTF-8 text, written
// to the system a whole line at a time (and what is left at the end when
// destroyed): on a Windows console as UTF-16, so that the console shows the
// accents whatever its code page, which is left as it was; elsewhere as the
// UTF-8 bytes, with CR LF on Windows.
// Makes the console take UTF-8 bytes as they are until the program exits
// (Windows), for output that does not go through a LineOutput.
void useUtf8Console();
class LineOutput : public std::streambuf {
public:
    enum class Stream { Output, Error };
    explicit LineOutput(Stream stream) : stream_(stream) {}
    ~LineOutput() override;
    LineOutput(const LineOutput&) = delete;
    LineOutput& operator=(const LineOutput&) = delete;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    bool writeOut();
    Stream stream_;
    std::string line_;
};

// The cores this process may run on (a run pinned to two cores gets two
// threads, not one per core of the machine); 0 when unknown.
unsigned usableCores();
// Makes blocks freed by another thread go back to the system at once, so
// that large buffers passed between threads leave no holes in the heaps; and
// has the heaps of the threads grow by several megabytes at a time.
void giveLargeBlocksBack();

// Asks the system to fault the array in by whole large pages where it has
// them: one fault instead of hundreds (a no-op where it cannot).
void adviseLargePages(void* data, size_t size);

// The local time of `t` (thread-safe).
bool localTime(std::time_t t, std::tm& out);

// The lock of a run on a company: `file` is opened (created when missing,
// never removed) and locked for this process alone, without waiting. The
// descriptor that holds the lock, or -1: with `taken` true when another
// process (of this machine or of another sharing the folder) holds it, else
// with errno set. The system frees the lock when the descriptor is closed or
// the process ends, however it ends; the descriptor is not inherited by
// programs this one starts.
int lockFile(const std::filesystem::path& file, bool& taken);
// Frees the lock and closes the descriptor.
void unlockFile(int fd);

}  // namespace quenara::platform
