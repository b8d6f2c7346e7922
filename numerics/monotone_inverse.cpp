// Regula falsi with the Illinois weighting, safeguarded by bisection in the
// order of the doubles: a non-negative double's bits, read as an integer,
// grow with it, so halving that integer range halves the doubles left, and
// 63 halvings end any search, across all the binades alike.
#include "numerics/monotone_inverse.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace kalix {

namespace {

uint64_t bitsOf(double x) {
    uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

double fromBits(uint64_t u) {
    double x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}

// One end of the bracket: its point (as bits), the value there and the
// value the regula falsi uses (halved while the other end moves).
struct End {
    uint64_t at;
    double value, weighted;
    bool known;
};

}  // namespace

double findSignChange(const IncreasingFunction& h, double lo, double hi, double guess) {
    const auto evaluate = [&](uint64_t at) { return h.value(h.context, fromBits(at)); };
    End a{bitsOf(lo), NAN, NAN, false}, b{bitsOf(hi), NAN, NAN, false};
    uint64_t x = guess >= lo && guess <= hi ? bitsOf(guess) : a.at + (b.at - a.at) / 2;
    double value = evaluate(x);
    if (std::isnan(value)) return NAN;
    if (value == 0) return fromBits(x);
    (value < 0 ? a : b) = {x, value, value, true};
    // The bracket grows from the guess by 2^10, 2^18, 2^26, ... doubles:
    // a guess good to a few digits is bracketed in two or three steps.
    for (uint64_t step = 1 << 10; !(a.known && b.known); step <<= 8) {
        const bool up = a.known;
        const uint64_t room = b.at - a.at;
        // Past 2^50 (a quarter of a binade) the next step is the end.
        const bool end = step >= room || step > (uint64_t(1) << 50);
        const uint64_t probe = end ? (up ? b.at : a.at) : up ? a.at + step : b.at - step;
        value = evaluate(probe);
        if (std::isnan(value)) return NAN;
        if (value == 0) return fromBits(probe);
        if ((value < 0) == up) {
            if (end) return fromBits(probe);  // one sign up to the end
            (up ? a : b) = {probe, value, value, true};
        } else {
            (up ? b : a) = {probe, value, value, true};
        }
    }
    bool bisect = false;
    int moved = 0;  // the end moved last: -1 a, 1 b
    for (int i = 0; i < 200 && b.at - a.at > 1; i++) {
        const double xa = fromBits(a.at), xb = fromBits(b.at);
        uint64_t m = a.at + (b.at - a.at) / 2;
        if (!bisect && std::isfinite(a.weighted) && std::isfinite(b.weighted)) {
            const double secant = xa - a.weighted * (xb - xa) / (b.weighted - a.weighted);
            if (secant > xa && secant < xb) m = bitsOf(secant);
        }
        if (m <= a.at || m >= b.at) m = a.at + (b.at - a.at) / 2;
        value = evaluate(m);
        if (std::isnan(value)) return NAN;
        if (value == 0) return fromBits(m);
        const uint64_t before = b.at - a.at;
        if (value < 0) {
            a = {m, value, value, true};
            if (moved == -1) b.weighted /= 2;
            moved = -1;
        } else {
            b = {m, value, value, true};
            if (moved == 1) a.weighted /= 2;
            moved = 1;
        }
        // A step that did not halve the bracket is followed by a bisection.
        bisect = !bisect && b.at - a.at > before / 2;
    }
    return std::fabs(a.value) <= std::fabs(b.value) ? fromBits(a.at) : fromBits(b.at);
}

}  // namespace kalix
