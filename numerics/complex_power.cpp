// Complex powers in double-double arithmetic: the sum and product of two
// doubles kept exactly as a pair (hi, lo), and log |z| to about 2^-104 of
// its size from x^2 + y^2 formed exactly.
#include "numerics/complex_power.h"

#include <algorithm>
#include <cmath>

namespace kalix {

namespace {

struct Pair {
    double hi, lo;
};

Pair twoSum(double a, double b) {
    const double s = a + b, bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

Pair twoProduct(double a, double b) {
    const double p = a * b;
    return {p, std::fma(a, b, -p)};
}

Pair add(Pair a, Pair b) {
    const Pair s = twoSum(a.hi, b.hi);
    return twoSum(s.hi, s.lo + a.lo + b.lo);
}

// a times the pair b.
Pair scale(double a, Pair b) {
    const Pair p = twoProduct(a, b.hi);
    return twoSum(p.hi, p.lo + a * b.lo);
}

// log 2 split so that k log2High is exact for |k| < 2^20.
constexpr double log2High = 6.93147180369123816490e-01, log2Low = 1.90821492927058770002e-10;

// log |z| for z != 0: with z = 2^k (x, y) and max(|x|, |y|) in [1, 2),
// log |z| = k log 2 + log(s) / 2, s = x^2 + y^2 formed exactly as a pair;
// log(s.hi + s.lo) = log(s.hi) + s.lo / s.hi to the last bit of s.lo.
Pair logModulus(double re, double im) {
    const int k = std::max(re != 0 ? std::ilogb(re) : -100000, im != 0 ? std::ilogb(im) : -100000);
    const double x = std::scalbn(re, -k), y = std::scalbn(im, -k);
    const Pair xx = twoProduct(x, x), yy = twoProduct(y, y);
    const Pair s = add(xx, yy);
    const double logS = std::log(s.hi);
    const Pair half = twoSum(0.5 * logS, 0.5 * (s.lo / s.hi));
    return add(twoSum(k * log2High, k * log2Low), half);
}

struct LongComplex {
    long double re, im;
};

LongComplex operator*(LongComplex a, LongComplex b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

// z^n for an integer n, 0 < |n| <= 1024, by squaring in long double. False
// where a partial power leaves the long doubles.
bool integerPower(double re1, double im1, double n, double* re, double* im) {
    LongComplex result{1, 0}, square{re1, im1};
    for (long k = long(std::fabs(n)); k > 0; k >>= 1) {
        if (k & 1) result = result * square;
        if (k > 1) square = square * square;
    }
    if (n < 0) {
        const long double d = result.re * result.re + result.im * result.im;
        result = {result.re / d, -result.im / d};
    }
    if (!std::isfinite(result.re) || !std::isfinite(result.im)) return false;
    *re = double(result.re);
    *im = double(result.im);
    return true;
}

}  // namespace

void complexPower(double re1, double im1, double re2, double im2, double* re, double* im) {
    if (im2 == 0 && std::fabs(re2) <= 1024 && std::nearbyint(re2) == re2 &&
        integerPower(re1, im1, re2, re, im))
        return;
    // w log z = (re2 L - im2 t) + i (re2 t + im2 L), L = log |z|, t = arg z.
    const Pair logZ = logModulus(re1, im1);
    const double angle = std::atan2(im1, re1);
    const Pair a = add(scale(re2, logZ), twoProduct(-im2, angle));
    const Pair b = add(scale(im2, logZ), twoProduct(re2, angle));
    // exp(a.hi + a.lo) = exp(a.hi) (1 + a.lo), and the same for the cosine
    // and sine of b.hi + b.lo to first order; exp(a.hi) in two halves where
    // it alone would leave the doubles before the cosine scales it back.
    const double c = std::cos(b.hi), s = std::sin(b.hi);
    const double cosine = c - s * b.lo, sine = s + c * b.lo;
    const double half = std::exp(0.5 * a.hi), factor = 1 + a.lo;
    if (std::fabs(a.hi) < 700) {
        const double modulus = half * half * factor;
        *re = modulus * cosine;
        *im = modulus * sine;
    } else {
        *re = half * (cosine * factor) * half;
        *im = half * (sine * factor) * half;
    }
}

}  // namespace kalix
