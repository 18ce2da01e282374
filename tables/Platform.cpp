#include "Platform.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <iterator>
#else
#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quenara::platform {

#ifdef _WIN32

namespace {

// The errno of a Windows error, so that the messages name the failure as on
// Linux.
int errnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_PATHNAME: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return EACCES;
        case ERROR_WRITE_PROTECT: return EROFS;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        case ERROR_DIRECTORY: return ENOTDIR;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
        default: return EIO;
    }
}

void setErrno() { errno = errnoOf(GetLastError()); }

bool heldError(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

// Another program that has a file open without sharing it (a spreadsheet
// showing a worksheet, the accounting system a table, a virus scanner the
// new file the program just wrote) makes the system refuse it. A scanner
// lets go within a few seconds, a spreadsheet does not: `attempt` is tried
// again after growing pauses, about six seconds in all, while `held` says
// its failure is of that kind. ERROR_SUCCESS once it succeeds, else the
// last failure's error.
template <class Attempt, class Held>
DWORD retryWhileHeld(Attempt attempt, Held held) {
    static constexpr DWORD kPausesMs[] = {50, 100, 200, 400, 800, 1000, 1000, 1000, 1000};
    for (size_t tried = 0;; ++tried) {
        if (attempt()) return ERROR_SUCCESS;
        const DWORD error = GetLastError();
        if (tried == std::size(kPausesMs) || !held(error)) return error;
        Sleep(kPausesMs[tried]);
    }
}

// Whether another program has `name` open without letting it be removed or
// renamed.
bool heldElsewhere(const std::wstring& name) {
    HANDLE h = CreateFileW(name.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return false;
    }
    return heldError(GetLastError());
}

// The full name as the system itself makes it from the current folder: it
// knows a drive's root, a share's \\server\share root and "..", where the
// C++ library of mingw-w64 loses a share's leading backslash.
std::wstring fullName(std::wstring name) {
    std::replace(name.begin(), name.end(), L'/', L'\\');
    if (name.empty()) return name;
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (n == 0) return name;
        if (n < full.size()) {
            full.resize(n);
            return full;
        }
        full.resize(n);
    }
}

// The wide name Win32 is given: full, with backslashes, and with the
// \\?\ prefix once it is longer than the old limit of 260 characters
// (the prefix turns off that limit and every rewriting of the name; a
// share's name becomes \\?\UNC\server\share\...).
std::wstring win32Name(const std::filesystem::path& path) {
    std::wstring name = path.wstring();
    std::replace(name.begin(), name.end(), L'/', L'\\');
    // Already in that form, or a device: the system takes it as it is.
    if (name.rfind(L"\\\\?\\", 0) == 0 || name.rfind(L"\\\\.\\", 0) == 0) return name;
    name = fullName(std::move(name));
    if (name.size() < MAX_PATH - 12) return name;
    if (name.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + name.substr(2);
    return L"\\\\?\\" + name;
}

}  // namespace

std::filesystem::path longForm(const std::filesystem::path& path) { return std::filesystem::path(win32Name(path)); }

std::filesystem::path absolutePath(const std::filesystem::path& path, std::error_code& ec) {
    ec.clear();
    std::wstring name = fullName(path.wstring());
    // No separator at the end but a drive's root (C:\).
    if (name.size() > 3 && name.back() == L'\\') name.pop_back();
    return std::filesystem::path(name);
}

bool listFolder(const std::filesystem::path& folder, std::vector<std::filesystem::path>& names) {
    WIN32_FIND_DATAW entry{};
    HANDLE h = FindFirstFileW((win32Name(folder) + L"\\*").c_str(), &entry);
    if (h == INVALID_HANDLE_VALUE) {
        setErrno();
        return false;
    }
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") names.emplace_back(name);
    } while (FindNextFileW(h, &entry));
    FindClose(h);
    return true;
}

namespace {

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// Reads and writes in pieces a DWORD can count.
constexpr size_t kMostAtOnce = size_t(1) << 30;

OVERLAPPED at(uint64_t offset) {
    OVERLAPPED o{};
    o.Offset = static_cast<DWORD>(offset);
    o.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return o;
}

}  // namespace

std::filesystem::path pathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string pathToUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

int openForReading(const std::filesystem::path& file, FileKind& kind) {
    // Backup semantics let a folder be opened too, so that it is named as
    // what it is instead of "access denied".
    const std::wstring name = win32Name(file);
    HANDLE h = INVALID_HANDLE_VALUE;
    const DWORD error = retryWhileHeld(
        [&] {
            h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
            return h != INVALID_HANDLE_VALUE;
        },
        heldError);
    if (error != ERROR_SUCCESS) {
        errno = heldError(error) ? EBUSY : errnoOf(error);
        return -1;
    }
    switch (GetFileType(h)) {
        case FILE_TYPE_DISK: {
            BY_HANDLE_FILE_INFORMATION info{};
            const bool folder = GetFileInformationByHandle(h, &info) &&
                                (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
            kind = folder ? FileKind::Folder : FileKind::Regular;
            break;
        }
        case FILE_TYPE_PIPE: kind = FileKind::Pipe; break;
        case FILE_TYPE_CHAR: kind = FileKind::Device; break;
        default: kind = FileKind::Other;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        errno = EMFILE;
    }
    return fd;
}

int createNew(const std::filesystem::path& file, const std::filesystem::path&) {
    // The permissions of a new file come from its folder's, as for the file
    // it replaces.
    HANDLE h = CreateFileW(win32Name(file).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                           nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        setErrno();
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        DeleteFileW(win32Name(file).c_str());
        errno = EMFILE;
    }
    return fd;
}

bool fileSize(int fd, uint64_t& size) {
    LARGE_INTEGER n{};
    if (!GetFileSizeEx(handleOf(fd), &n)) {
        setErrno();
        return false;
    }
    size = static_cast<uint64_t>(n.QuadPart);
    return true;
}

long long readSome(int fd, void* data, size_t size) {
    DWORD n = 0;
    if (!ReadFile(handleOf(fd), data, static_cast<DWORD>(std::min(size, kMostAtOnce)), &n, nullptr)) {
        if (GetLastError() == ERROR_HANDLE_EOF) return 0;
        setErrno();
        return -1;
    }
    return n;
}

bool readAt(int fd, void* data, size_t size, uint64_t offset) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        OVERLAPPED o = at(offset);
        DWORD n = 0;
        if (!ReadFile(handleOf(fd), p, static_cast<DWORD>(std::min(size, kMostAtOnce)), &n, &o)) {
            if (GetLastError() != ERROR_HANDLE_EOF) setErrno();
            return false;
        }
        if (n == 0) return false;
        p += n;
        size -= n;
        offset += n;
    }
    return true;
}

bool writeAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        DWORD n = 0;
        if (!WriteFile(handleOf(fd), p, static_cast<DWORD>(std::min(size, kMostAtOnce)), &n, nullptr)) {
            setErrno();
            return false;
        }
        p += n;
        size -= n;
    }
    return true;
}

bool writeAt(int fd, const void* data, size_t size, uint64_t offset) {
    // A positioned write moves a Windows file's position, which POSIX's
    // does not: the writes that follow go on where they left off.
    HANDLE h = handleOf(fd);
    LARGE_INTEGER zero{}, position{};
    if (!SetFilePointerEx(h, zero, &position, FILE_CURRENT)) {
        setErrno();
        return false;
    }
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        OVERLAPPED o = at(offset);
        DWORD n = 0;
        if (!WriteFile(h, p, static_cast<DWORD>(std::min(size, kMostAtOnce)), &n, &o)) {
            setErrno();
            return false;
        }
        p += n;
        size -= n;
        offset += n;
    }
    if (!SetFilePointerEx(h, position, nullptr, FILE_BEGIN)) {
        setErrno();
        return false;
    }
    return true;
}

bool syncFile(int fd) {
    if (FlushFileBuffers(handleOf(fd))) return true;
    setErrno();
    return false;
}

bool closeFile(int fd) { return _close(fd) == 0; }

Replace replaceFile(const std::filesystem::path& temp, const std::filesystem::path& target, bool durable) {
    const std::wstring from = win32Name(temp), to = win32Name(target);
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | (durable ? MOVEFILE_WRITE_THROUGH : 0);
    // A file held open is denied as well as refused for sharing; but a
    // read-only file or a folder in the target's place is denied too, and no
    // waiting helps.
    const auto held = [&](DWORD error) {
        if (heldError(error)) return true;
        if (error != ERROR_ACCESS_DENIED) return false;
        const DWORD attributes = GetFileAttributesW(to.c_str());
        return attributes == INVALID_FILE_ATTRIBUTES ||
               !(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY));
    };
    const DWORD error = retryWhileHeld([&] { return MoveFileExW(from.c_str(), to.c_str(), flags) != 0; }, held);
    if (error == ERROR_SUCCESS) return Replace::Done;
    if (!held(error)) {
        errno = errnoOf(error);
        return Replace::Failed;
    }
    // The one really held is named: the new file when only it is; when
    // neither is held any more, the denial was of another kind.
    errno = errnoOf(error);
    if (heldElsewhere(to)) return Replace::HeldOpen;
    if (heldElsewhere(from)) return Replace::NewFileHeld;
    return Replace::Failed;
}

bool removeFile(const std::filesystem::path& file) {
    const std::wstring name = win32Name(file);
    const DWORD error = retryWhileHeld([&] { return DeleteFileW(name.c_str()) != 0; }, heldError);
    if (error == ERROR_SUCCESS || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
    errno = errnoOf(error);
    return false;
}

long currentProcessId() { return static_cast<long>(GetCurrentProcessId()); }

bool processRuns(long pid) {
    if (pid <= 0) return false;
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    // A process of another user may not be opened, and still runs.
    if (!h) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool runs = GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
    CloseHandle(h);
    return runs;
}

std::vector<std::string> utf8Arguments(int, char**) {
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return args;
    for (int i = 1; i < count; ++i) args.push_back(pathToUtf8(std::filesystem::path(std::wstring(wide[i]))));
    LocalFree(wide);
    return args;
}

namespace {
UINT consoleCodePage = 0;  // the console's own, given back at exit
void giveCodePageBack() { SetConsoleOutputCP(consoleCodePage); }
}  // namespace

void useUtf8Console() {
    const UINT codePage = GetConsoleOutputCP();
    if (codePage == 0 || codePage == CP_UTF8 || consoleCodePage != 0) return;
    if (!SetConsoleOutputCP(CP_UTF8)) return;
    consoleCodePage = codePage;
    std::atexit(giveCodePageBack);
}

bool LineOutput::writeOut() {
    HANDLE h = GetStdHandle(stream_ == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
    std::string bytes;
    bytes.reserve(line_.size() + 1);
    for (const char c : line_) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    DWORD mode = 0;
    if (GetConsoleMode(h, &mode)) {
        const int size = static_cast<int>(std::min<size_t>(bytes.size(), INT_MAX));
        std::wstring wide(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, nullptr, 0)), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, wide.data(), static_cast<int>(wide.size()));
        for (size_t at = 0; at < wide.size();) {
            DWORD n = 0;
            if (!WriteConsoleW(h, wide.data() + at, static_cast<DWORD>(std::min<size_t>(wide.size() - at, 1 << 15)), &n,
                               nullptr) ||
                n == 0)
                return false;
            at += n;
        }
        return true;
    }
    for (size_t at = 0; at < bytes.size();) {
        DWORD n = 0;
        if (!WriteFile(h, bytes.data() + at, static_cast<DWORD>(std::min(bytes.size() - at, kMostAtOnce)), &n,
                       nullptr) ||
            n == 0)
            return false;
        at += n;
    }
    return true;
}

unsigned usableCores() {
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process) {
        unsigned n = 0;
        for (; process; process &= process - 1) ++n;
        return n;
    }
    return std::thread::hardware_concurrency();
}

// The system's allocator gives large blocks back on its own.
void giveLargeBlocksBack() {}

// Large pages need a privilege on Windows: the usual pages.
void adviseLargePages(void*, size_t) {}

// Writes go out through the system's cache as it sees fit.
void startWriteback(int, uint64_t, uint64_t) {}

bool localTime(std::time_t t, std::tm& out) { return localtime_s(&out, &t) == 0; }

#else

std::filesystem::path pathFromUtf8(std::string_view text) { return std::filesystem::path(std::string(text)); }

std::string pathToUtf8(const std::filesystem::path& path) { return path.string(); }

std::filesystem::path longForm(const std::filesystem::path& path) { return path; }

std::filesystem::path absolutePath(const std::filesystem::path& path, std::error_code& ec) {
    std::filesystem::path full = std::filesystem::absolute(path, ec).lexically_normal();
    if (!full.has_filename() && full.has_relative_path()) full = full.parent_path();
    return full;
}

bool listFolder(const std::filesystem::path& folder, std::vector<std::filesystem::path>& names) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) names.push_back(it->path().filename());
    return !ec;
}

int openForReading(const std::filesystem::path& file, FileKind& kind) {
    // Without O_NONBLOCK, opening a named pipe waits for a writer that never comes.
    int fd;
    do fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    // Checked on the descriptor, so nothing can be put in the file's place after the check.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    kind = S_ISREG(st.st_mode)                          ? FileKind::Regular
           : S_ISDIR(st.st_mode)                        ? FileKind::Folder
           : S_ISFIFO(st.st_mode)                       ? FileKind::Pipe
           : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? FileKind::Device
                                                        : FileKind::Other;
    if (kind != FileKind::Regular) return fd;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

int createNew(const std::filesystem::path& file, const std::filesystem::path& replaced) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    // The new version of a file keeps who may read and write it; a file the
    // user protected stays protected. Past the umask, so exactly the old bits.
    struct stat st {};
    if (!replaced.empty() && ::stat(replaced.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        (void)::fchmod(fd, st.st_mode & 07777);
    return fd;
}

bool fileSize(int fd, uint64_t& size) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

long long readSome(int fd, void* data, size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

bool readAt(int fd, void* data, size_t size, uint64_t offset) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t r = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        size -= static_cast<size_t>(r);
        offset += static_cast<uint64_t>(r);
    }
    return true;
}

bool writeAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool writeAt(int fd, const void* data, size_t size, uint64_t offset) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, p, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

bool syncFile(int fd) { return ::fsync(fd) == 0; }

bool closeFile(int fd) { return ::close(fd) == 0; }

void startWriteback(int fd, uint64_t offset, uint64_t length) {
    (void)::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
}

Replace replaceFile(const std::filesystem::path& temp, const std::filesystem::path& target, bool durable) {
    // A large file replaced is held open across the rename, so that the
    // system frees its storage when a thread beside the caller closes it
    // rather than within the rename, which would wait for it.
    constexpr off_t kLargeReplaced = off_t(1) << 20;
    int replaced = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat st {};
    if (replaced >= 0 && (::fstat(replaced, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < kLargeReplaced)) {
        ::close(replaced);
        replaced = -1;
    }
    // A rename over an existing file makes the file system write the new
    // file's bytes out within the rename (so that a power cut cannot leave
    // it empty), however small the file. A working table is not waited for:
    // the old one is removed first, so the rename finds no file to replace.
    // For a moment there is no table, which only its own work would miss,
    // and rebuilds.
    if (!durable) (void)::unlink(target.c_str());
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        if (replaced >= 0) ::close(replaced);
        errno = err;
        return Replace::Failed;
    }
    if (replaced >= 0) {
        try {
            std::thread([replaced] { ::close(replaced); }).detach();
        } catch (const std::system_error&) { ::close(replaced); }
    }
    if (!durable) return Replace::Done;
    // The rename itself is durable only once the folder is flushed. A file
    // system that cannot flush a folder has nothing more to do.
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return Replace::Done;
}

bool removeFile(const std::filesystem::path& file) { return ::unlink(file.c_str()) == 0 || errno == ENOENT; }

long currentProcessId() { return static_cast<long>(::getpid()); }

bool processRuns(long pid) {
    if (pid <= 0 || pid > INT_MAX) return false;
    // Signal 0 only asks. A process of another user answers EPERM and still
    // runs; anything but "no such process" counts as running.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

unsigned usableCores() {
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) return static_cast<unsigned>(CPU_COUNT(&cores));
    return std::thread::hardware_concurrency();
}

void giveLargeBlocksBack() {
    // A fixed threshold (the allocator's own default) also stops it raising
    // the threshold as blocks of about a megabyte come and go.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // A heap grown a few pages at a time changes the process's mappings
    // thousands of times in a run, and each change holds up the page faults
    // of every other thread: grown (and kept) by 8 MB instead.
    mallopt(M_TOP_PAD, 8 << 20);
}

void adviseLargePages(void* data, size_t size) {
    // Only the whole large pages within the array.
    constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kLargePage - 1);
    if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void useUtf8Console() {}

bool LineOutput::writeOut() {
    return writeAll(stream_ == Stream::Output ? STDOUT_FILENO : STDERR_FILENO, line_.data(), line_.size());
}

bool localTime(std::time_t t, std::tm& out) { return localtime_r(&t, &out) != nullptr; }

#endif

LineOutput::~LineOutput() { sync(); }

LineOutput::int_type LineOutput::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return sync() == 0 ? traits_type::not_eof(c) : c;
    line_ += traits_type::to_char_type(c);
    if (traits_type::to_char_type(c) == '\n' && sync() != 0) return traits_type::eof();
    return c;
}

std::streamsize LineOutput::xsputn(const char* s, std::streamsize n) {
    // Up to the last end of line, written out; the rest waits for its own.
    const std::string_view text(s, static_cast<size_t>(n));
    line_.append(text);
    if (text.find('\n') == std::string_view::npos) return n;
    const size_t end = line_.rfind('\n') + 1;
    std::string rest = line_.substr(end);
    line_.resize(end);
    const bool written = writeOut();
    line_ = std::move(rest);
    return written ? n : 0;
}

int LineOutput::sync() {
    if (line_.empty()) return 0;
    const bool written = writeOut();
    line_.clear();
    return written ? 0 : -1;
}

// The run lock of a company, on its own for each system.
#ifdef _WIN32

int lockFile(const std::filesystem::path& file, bool& taken) {
    taken = false;
    // Shared every way: the lock is the byte range, not the opening.
    HANDLE h = CreateFileW(win32Name(file).c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        setErrno();
        return -1;
    }
    OVERLAPPED whole{};
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
        const DWORD error = GetLastError();
        CloseHandle(h);
        taken = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING;
        errno = taken ? EWOULDBLOCK : errnoOf(error);
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        errno = EMFILE;
    }
    return fd;
}

void unlockFile(int fd) {
    // Freed at once rather than whenever the system gets to the closed handle.
    OVERLAPPED whole{};
    UnlockFileEx(handleOf(fd), 0, MAXDWORD, MAXDWORD, &whole);
    _close(fd);
}

#else

int lockFile(const std::filesystem::path& file, bool& taken) {
    taken = false;
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    // A lock of the open file (not of the process), so a second opening in
    // this same process does not share it; a byte-range lock rather than
    // flock, since that is what a file server (Samba, NFS) and Windows
    // programs on the same folder lock with, and so see.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &whole) != 0) {
        const int error = errno;
        ::close(fd);
        taken = error == EAGAIN || error == EACCES;
        errno = taken ? EWOULDBLOCK : error;
        return -1;
    }
    return fd;
}

void unlockFile(int fd) {
    // Closing the last descriptor of the opening frees its lock.
    ::close(fd);
}

#endif

}  // namespace quenara::platform
