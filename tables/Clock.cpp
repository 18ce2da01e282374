/*
 * Hands out the clock in use: the replacement held in an atomic pointer, or the system's when that
 * is null.
 */
#include "Clock.h"

#include <atomic>
#include <ctime>

#include "Platform.h"

namespace quenara {
namespace {

const SystemClock systemClock;
std::atomic<const Clock*> replacement{nullptr};

}  // namespace

const Clock& Clock::current() {
    const Clock* c = replacement.load(std::memory_order_acquire);
    return c ? *c : systemClock;
}

LocalTime SystemClock::now() const {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    platform::localTime(t, tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

ScopedClock::ScopedClock(const Clock& c) : previous_(replacement.exchange(&c)) {}

// Puts back the clock found at construction, so nested scopes must end in reverse order.
ScopedClock::~ScopedClock() { replacement.store(previous_); }

}  // namespace quenara
