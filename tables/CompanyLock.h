#pragma once
// One run at a time per company: a run (start-up's provisioning, a
// generator, the consolidation, the validation, a save of the tables a run
// reads) holds the lock of the company's folder for its whole length, so two
// windows, a window and the batch program, or two machines on a shared
// folder never mix their reads and writes. The lock is the system's lock on
// the file QUENARA.LCK in the company folder: the file stays (removing it
// would race with a run opening it), and a run the system killed leaves the
// lock free.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "Notifier.h"

namespace quenara {

inline constexpr const char* kCompanyLockFile = "QUENARA.LCK";

class CompanyLock {
public:
    // Takes the lock of `companyFolder`, trying again for `wait` while
    // another run holds it; nullopt when it is still held then. Throws
    // TableError naming the lock file when it cannot be opened at all.
    static std::optional<CompanyLock> take(const std::filesystem::path& companyFolder, std::chrono::milliseconds wait);

    CompanyLock(CompanyLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    CompanyLock& operator=(CompanyLock&& other) noexcept;
    CompanyLock(const CompanyLock&) = delete;
    CompanyLock& operator=(const CompanyLock&) = delete;
    ~CompanyLock();

private:
    explicit CompanyLock(int fd) : fd_(fd) {}
    int fd_;
};

// How long a run waits for the run that holds the company (a few seconds;
// the tests make it short).
std::chrono::milliseconds companyLockWait();
void setCompanyLockWait(std::chrono::milliseconds wait);

// The lock for a run on the company, waited for as companyLockWait() says;
// nullopt once the user has been told that the company is busy (`refusal`
// Stopped), or that the lock file cannot be opened, naming it (Failed).
std::optional<CompanyLock> holdCompany(const std::filesystem::path& companyFolder, const std::string& companyCode,
                                       Notifier& notifier, Outcome* refusal = nullptr);

}  // namespace quenara
