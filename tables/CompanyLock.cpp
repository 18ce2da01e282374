/*
 * Takes, waits for and releases the lock file that keeps a company's folder to one run at a time.
 * holdCompany is the entry for a run: it tries once without waiting, tells the user, then tries
 * again for the configured wait, and turns each failure into a message and an Outcome. The
 * CompanyLock it returns owns the descriptor, so the lock lasts as long as that object.
 */
#include "CompanyLock.h"

#include <atomic>
#include <thread>

#include "FileNames.h"
#include "Platform.h"
#include "TableError.h"

namespace quenara {
namespace {

std::atomic<long long> g_waitMs{5000};
constexpr auto kPoll = std::chrono::milliseconds(100);

}  // namespace

std::chrono::milliseconds companyLockWait() { return std::chrono::milliseconds(g_waitMs.load()); }
void setCompanyLockWait(std::chrono::milliseconds wait) { g_waitMs = wait.count(); }

std::optional<CompanyLock> CompanyLock::take(const std::filesystem::path& companyFolder,
                                             std::chrono::milliseconds wait) {
    // Whatever the case of the name a run of the other system left.
    const std::filesystem::path file = resolveFile(companyFolder, kCompanyLockFile);
    // The steady clock keeps the wait right when the system's time is changed.
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        bool taken = false;
        const int fd = platform::lockFile(file, taken);
        // Saved at once, before another call can overwrite errno.
        const int error = errno;
        if (fd >= 0) return CompanyLock(fd);
        // A failure with taken unset is not another run's lock, so trying again is pointless.
        if (!taken)
            throw TableError(file, std::string("no se pudo abrir el archivo de bloqueo (") + systemReason(error) + ")");
        // Tested after the attempt, so a wait of 0 still tries once. With 250 ms the attempts fall
        // at about 0, 100, 200 and 300 ms.
        if (std::chrono::steady_clock::now() >= until) return std::nullopt;
        std::this_thread::sleep_for(kPoll);
    }
}

CompanyLock& CompanyLock::operator=(CompanyLock&& other) noexcept {
    if (this != &other) {
        // The lock already held is released before the other is adopted; otherwise its descriptor
        // would leak and stay locked.
        if (fd_ >= 0) platform::unlockFile(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

CompanyLock::~CompanyLock() {
    // A moved-from object holds -1 and releases nothing.
    if (fd_ >= 0) platform::unlockFile(fd_);
}

std::optional<CompanyLock> holdCompany(const std::filesystem::path& companyFolder, const std::string& companyCode,
                                       Notifier& notifier, Outcome* refusal) {
    try {
        // Told only when there is a wait.
        if (auto lock = CompanyLock::take(companyFolder, std::chrono::milliseconds(0))) return lock;
        notifier.notice("Esperando a que termine otro proceso de la empresa " + companyCode + " ...");
        if (auto lock = CompanyLock::take(companyFolder, companyLockWait())) return lock;
        notifier.message(
            "La empresa " + companyCode + " está ocupada con otro proceso de Quenara; intente de nuevo cuando termine",
            Icon::Stop);
        if (refusal) *refusal = Outcome::Stopped;
    } catch (const TableError& e) {
        notifier.message(e.message(), Icon::Stop);
        if (refusal) *refusal = Outcome::Failed;
    } catch (const std::exception& e) {
        notifier.message(e.what(), Icon::Stop);
        if (refusal) *refusal = Outcome::Failed;
    }
    return std::nullopt;
}

}  // namespace quenara
