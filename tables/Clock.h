#pragma once
// The local date and time the program stamps on what it writes (a table's
// date of last update, the moment a minimum amount changed), behind an
// interface: the program reads the system's; a test puts a fixed one in its
// place.

namespace quenara {

struct LocalTime {
    int year = 0;   // 2026, not counted from 1900
    int month = 0;  // 1 to 12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime now() const = 0;

    // The one in use: the system's, unless a ScopedClock has put another in
    // its place.
    static const Clock& current();
};

class SystemClock : public Clock {
public:
    LocalTime now() const override;
};

// Puts a clock in the system's place while it lives, for every thread.
class ScopedClock {
public:
    explicit ScopedClock(const Clock& replacement);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    const Clock* previous_;
};

}  // namespace quenara
