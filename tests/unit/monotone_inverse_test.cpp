// The sign change of an increasing function, to the last bit: from good
// and bad guesses, across the binades, at the ends of the interval.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "numerics/monotone_inverse.h"

namespace kalix {

namespace {

// h(x) = log((x / root)^3), whose sign changes exactly at root, counting
// its evaluations.
struct Cube {
    double root;
    int calls = 0;
    static double value(const void* context, double x) {
        Cube& c = *const_cast<Cube*>(static_cast<const Cube*>(context));
        c.calls++;
        const double r = x / c.root;
        return std::log(r * r * r);
    }
    IncreasingFunction function() const { return {value, this}; }
};

}  // namespace

TEST(FindSignChange, CubeRootsToTheLastBit) {
    for (double root : {1e-300, 3e-100, 0.7, 1.0, 2.5, 1e5, 4e100}) {
        for (double guess : {root, root * (1 + 1e-9), root * 3, 1.0, 1e-300, 1e300}) {
            Cube cube{root};
            const double x = findSignChange(cube.function(), 0, DBL_MAX, guess);
            EXPECT_LE(std::fabs(x - root), std::nextafter(root, INFINITY) - root)
                << root << " from " << guess;
            EXPECT_LT(cube.calls, 200) << root << " from " << guess;
        }
    }
}

TEST(FindSignChange, AGoodGuessSavesTheWork) {
    Cube cube{std::cbrt(2.0)};
    const double x = findSignChange(cube.function(), 0, DBL_MAX, std::cbrt(2.0) * (1 + 1e-12));
    EXPECT_NEAR(x, std::cbrt(2.0), 4e-16);
    EXPECT_LE(cube.calls, 12);
}

TEST(FindSignChange, EndsAndFailures) {
    // One sign over the whole interval: its end in that direction.
    Cube big{1e10};
    EXPECT_EQ(findSignChange(big.function(), 0, 1, 0.5), 1);
    Cube small{1e-10};
    EXPECT_EQ(findSignChange(small.function(), 1, 2, 1.5), 1);
    // A zero of h is returned as it is met.
    Cube two{2};
    EXPECT_EQ(findSignChange(two.function(), 0, 4, 2), 2);
    const IncreasingFunction failing{[](const void*, double) { return double(NAN); }, nullptr};
    EXPECT_TRUE(std::isnan(findSignChange(failing, 0, 1, 0.5)));
    // A step: the neighbouring doubles where it jumps.
    const IncreasingFunction step{[](const void*, double x) { return x < 0.3 ? -1.0 : 1.0; },
                                  nullptr};
    const double x = findSignChange(step, 0, 1, 0.9);
    EXPECT_TRUE(x == 0.3 || x == std::nextafter(0.3, 0.0)) << x;
}

}  // namespace kalix
