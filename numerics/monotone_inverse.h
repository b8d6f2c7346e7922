// The point where an increasing function of a non-negative double changes
// sign, found to the last bit: the inverse of a distribution function
// taken from the function itself, where a closed form or a library's
// iteration stops short in the tails.
#pragma once

namespace kalix {

// An increasing function; NaN where it cannot be evaluated.
struct IncreasingFunction {
    double (*value)(const void* context, double x);
    const void* context;
};

// The x in [lo, hi] (0 <= lo < hi) where h changes sign: one of the two
// neighbouring doubles between which it does, the one where |h| is
// smaller (or where h is 0). `guess` (inside [lo, hi]) is looked at first
// and the bracket grows from it by growing numbers of doubles, so a good
// guess saves most of the work; at most about 200 evaluations. When h has
// one sign over all the points looked at, the end of [lo, hi] in that
// direction; NaN when h is NaN at a point looked at.
double findSignChange(const IncreasingFunction& h, double lo, double hi, double guess);

}  // namespace kalix
