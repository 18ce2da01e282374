/*
 * Carries out file operations on the system and turns their failures into TableErrors that name
 * the file the user knows. Callers reach it through FileSystem::current(), which returns one
 * shared instance unless a ScopedFileSystem has set another. A file written anew passes through
 * create, write, sync, close and rename, in the order AtomicFile calls them.
 */
#include "FileSystem.h"

#include <atomic>
#include <cerrno>
#include <string>

#include "FileOps.h"
#include "Platform.h"
#include "TableError.h"

namespace quenara {
namespace {

SystemFileSystem& systemFileSystem() {
    static SystemFileSystem fs;
    return fs;
}

// Read by the threads of a run; changed only by tests, between runs.
std::atomic<FileSystem*> replacement{nullptr};

}  // namespace

FileSystem& FileSystem::current() {
    // Acquire pairs with the exchange that installs the pointer, so a thread that sees the
    // replacement also sees it fully built.
    FileSystem* fs = replacement.load(std::memory_order_acquire);
    return fs ? *fs : systemFileSystem();
}

// Keeping the previous pointer lets scopes nest, provided they end in reverse order.
ScopedFileSystem::ScopedFileSystem(FileSystem& fs) : previous_(replacement.exchange(&fs)) {}

ScopedFileSystem::~ScopedFileSystem() { replacement.store(previous_); }

int SystemFileSystem::create(const std::filesystem::path& temp, const std::filesystem::path& target) {
    const int fd = platform::createNew(temp, target);
    if (fd < 0) throw TableError(target, "no se pudo escribir (" + systemReason(errno) + ")");
    return fd;
}

void SystemFileSystem::write(int fd, std::string_view bytes, const std::filesystem::path& target) {
    if (!platform::writeAll(fd, bytes.data(), bytes.size()))
        throw TableError(target, "no se pudo escribir (" + systemReason(errno) + ")");
}

void SystemFileSystem::writeAt(int fd, uint64_t offset, std::string_view bytes, const std::filesystem::path& target) {
    if (!platform::writeAt(fd, bytes.data(), bytes.size(), offset))
        throw TableError(target, "no se pudo escribir (" + systemReason(errno) + ")");
}

void SystemFileSystem::sync(int fd, const std::filesystem::path& target) {
    if (!platform::syncFile(fd)) throw TableError(target, "no se pudo escribir (" + systemReason(errno) + ")");
}

void SystemFileSystem::startWriteback(int fd, uint64_t offset, uint64_t length) {
    platform::startWriteback(fd, offset, length);
}

void SystemFileSystem::close(int fd, const std::filesystem::path& target) {
    if (!platform::closeFile(fd)) throw TableError(target, "no se pudo escribir (" + systemReason(errno) + ")");
}

void SystemFileSystem::rename(const std::filesystem::path& temp, const std::filesystem::path& target,
                              Durability durability) {
    // The last argument is true just for Synced. Each failed outcome throws, so returning means
    // the target has been replaced.
    switch (platform::replaceFile(temp, target, durability == Durability::Synced)) {
        case platform::Replace::Done: return;
        case platform::Replace::HeldOpen: throw TableError::heldOpen(target);
        case platform::Replace::NewFileHeld: throw TableError::newFileHeld(temp, target);
        case platform::Replace::Failed: throw TableError(target, "no se pudo reemplazar (" + systemReason(errno) + ")");
    }
}

bool SystemFileSystem::remove(const std::filesystem::path& file) {
    std::error_code ec;
    const bool removed = std::filesystem::remove(platform::longForm(file), ec);
    if (ec) {
        // In the words the other failures use where the system's reason is a
        // standard one.
        const std::error_condition reason = ec.default_error_condition();
        throw TableError(
            file, "no se pudo borrar (" +
                      (reason.category() == std::generic_category() ? systemReason(reason.value()) : ec.message()) +
                      ")");
    }
    return removed;
}

void SystemFileSystem::createDirectory(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directory(platform::longForm(dir), ec);
    // A folder already there leaves ec clear, so it passes.
    if (ec) throw TableError(dir, "no se pudo crear la carpeta (" + ec.message() + ")");
}

void SystemFileSystem::copy(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Read whole before the temporary file exists, so an unreadable source fails with `to`
    // untouched; the full content is held in memory.
    std::string bytes = fileops::readFile(from);
    // AtomicFile works through FileSystem::current(), so its steps go to whichever file system is
    // installed, with the default Synced durability. A throw before the commit ends lets its
    // destructor remove the temporary file.
    AtomicFile out(to);
    out.write(bytes);
    out.commit();
}

}  // namespace quenara
