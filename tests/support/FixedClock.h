#pragma once
// A clock that always reads the same moment; the program's clock while it lives.
#include "Clock.h"

namespace quenara::test {

class FixedClock : public Clock {
public:
    explicit FixedClock(LocalTime moment) : moment_(moment), scope_(*this) {}
    LocalTime now() const override { return moment_; }

private:
    LocalTime moment_;
    ScopedClock scope_;
};

}  // namespace quenara::test
