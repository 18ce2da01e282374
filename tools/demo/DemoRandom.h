#pragma once
// The demo's own random numbers: splitmix64 and integer arithmetic only, so
// a seed gives the same installation with every compiler and library.
#include <cstdint>

namespace quenara::demo {

class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}

    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 .. n-1 (n > 0); the bias of the modulo is far below what a demo shows.
    uint64_t below(uint64_t n) { return next() % n; }
    // lo .. hi inclusive.
    int64_t between(int64_t lo, int64_t hi) {
        return lo + static_cast<int64_t>(below(static_cast<uint64_t>(hi - lo + 1)));
    }
    // True with a chance of perMille in a thousand.
    bool chance(int perMille) { return static_cast<int>(below(1000)) < perMille; }
    template <class T, size_t N>
    const T& pick(const T (&items)[N]) {
        return items[below(N)];
    }

    // An independent stream for one purpose of one company.
    Rng fork(uint64_t purpose) const {
        return Rng(state_ * 0xD1342543DE82EF95ULL + purpose * 0x2545F4914F6CDD1DULL + 1);
    }

private:
    uint64_t state_;
};

// Pesos spread over orders of magnitude (as many amounts of 10^5 as of 10^7),
// rounded the way vouchers are: to the peso, to hundreds above a hundred
// thousand.
inline int64_t amountPesos(Rng& rng, int64_t lo, int64_t hi) {
    auto digits = [](int64_t v) {
        int d = 1;
        while (v >= 10) {
            v /= 10;
            ++d;
        }
        return d;
    };
    int d = static_cast<int>(rng.between(digits(lo), digits(hi)));
    int64_t p = 1;
    for (int i = 1; i < d; ++i) p *= 10;
    int64_t a = rng.between(p > lo ? p : lo, (p * 10 - 1) < hi ? p * 10 - 1 : hi);
    if (a >= 100000) a = a / 100 * 100;
    return a;
}

// value * rate / 10000, rounded half away from zero (rates in hundredths of a per cent).
inline int64_t percentOf(int64_t value, int64_t rateHundredths) {
    __int128 p = static_cast<__int128>(value) * rateHundredths;
    __int128 q = p / 10000, r = p % 10000;
    if (r * 2 >= 10000) ++q;
    if (r * 2 <= -10000) --q;
    return static_cast<int64_t>(q);
}

}  // namespace quenara::demo
