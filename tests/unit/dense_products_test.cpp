// The dense matrix product: BLAS in panels against the sums taken in order,
// special values, interruption, and interval products.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "numerics/intervals.h"
#include "numerics/matrix_products.h"

namespace kalix {

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

std::vector<double> randomValues(int64_t count, unsigned seed) {
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> value(-1, 1);
    std::vector<double> v(static_cast<size_t>(count));
    for (double& x : v) x = value(engine);
    return v;
}

struct Shape {
    int n, k, m;
};

// Every shape has enough terms for the library's kernel.
const Shape shapes[] = {
    {1, 70000, 1},  // a row times a column
    {300, 1, 300},  // a column times a row
    {50, 60, 70},  {97, 101, 103}, {1, 300, 257}, {257, 300, 1}, {40, 2000, 3}, {3, 2000, 40},
};

// Panels of the default size, and small ones that cut every shape above in
// rows, columns and depth, with sides that do not divide the sizes.
const ProductPanels panelSizes[] = {{}, {20000, 5}, {300000, 64}, {1000, 1}};

std::string describe(const Shape& s, const ProductPanels& p) {
    return std::to_string(s.n) + " x " + std::to_string(s.k) + " x " + std::to_string(s.m) +
           ", panels of " + std::to_string(p.work);
}

// The sums in the order of k, each term rounded before it is added; a real
// factor (width 1) has imaginary parts 0. Also the sums of the moduli of
// the terms, for the error bound.
void sumInOrder(const ProductFactor& a, const ProductFactor& b, bool complex,
                std::vector<double>& c, std::vector<double>& bound) {
    const int n = a.rows, k = a.columns, m = b.columns, w = complex ? 2 : 1;
    c.assign(size_t(n) * m * w, 0.0);
    bound.assign(size_t(n) * m, 0.0);
    auto element = [](const ProductFactor& f, int64_t at, double parts[2]) {
        parts[0] = f.data[at * f.width];
        parts[1] = f.width == 2 ? f.data[at * 2 + 1] : 0.0;
    };
    for (int i = 0; i < n; i++)
        for (int j = 0; j < m; j++) {
            double re = 0, im = 0, size = 0;
            for (int l = 0; l < k; l++) {
                double x[2], y[2];
                element(a, int64_t(i) * k + l, x);
                element(b, int64_t(l) * m + j, y);
                if (complex) {
                    re += x[0] * y[0] - x[1] * y[1];
                    im += x[0] * y[1] + x[1] * y[0];
                } else {
                    re += x[0] * y[0];
                }
                size += std::hypot(x[0], x[1]) * std::hypot(y[0], y[1]);
            }
            const size_t at = size_t(i) * m + j;
            c[at * w] = re;
            if (complex) c[at * w + 1] = im;
            bound[at] = size;
        }
}

bool sameBits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

// c against the sums in order: within a few roundings per term where the
// sum is finite, the same infinity, NaN where it is NaN (which NaN an
// addition of two passes on depends on the order of its operands, which
// the compiler chooses).
void expectAgreement(const ProductFactor& a, const ProductFactor& b, bool complex,
                     const std::vector<double>& c) {
    std::vector<double> want, bound;
    sumInOrder(a, b, complex, want, bound);
    const int w = complex ? 2 : 1;
    int wrong = 0;
    for (size_t e = 0; e < want.size() && wrong < 5; e++) {
        const double limit = 4 * a.columns * 2.3e-16 * bound[e / w];
        const bool ok = std::isnan(want[e])      ? std::isnan(c[e])
                        : std::isfinite(want[e]) ? std::fabs(c[e] - want[e]) <= limit
                                                 : c[e] == want[e];
        if (!ok) {
            ADD_FAILURE() << "element " << e << ": " << c[e] << ", want " << want[e];
            wrong++;
        }
    }
}

// The real product and the complex ones (a real factor on either side) of
// the values in a and b with the panels p, against the sums in order.
void expectEveryKindAgrees(const std::vector<double>& a, const std::vector<double>& b,
                           const Shape& s, const ProductPanels& p) {
    std::vector<double> c(size_t(s.n) * s.m), z(2 * size_t(s.n) * s.m);
    ASSERT_EQ(multiplyReal({a.data(), s.n, s.k, 1}, {b.data(), s.k, s.m, 1}, c.data(), nullptr, p),
              ProductStatus::ok);
    expectAgreement({a.data(), s.n, s.k, 1}, {b.data(), s.k, s.m, 1}, false, c);
    for (auto [wa, wb] : {std::pair{2, 2}, {1, 2}, {2, 1}}) {
        SCOPED_TRACE("widths " + std::to_string(wa) + ", " + std::to_string(wb));
        const ProductFactor x{a.data(), s.n, s.k, wa}, y{b.data(), s.k, s.m, wb};
        ASSERT_EQ(multiplyComplex(x, y, z.data(), nullptr, p), ProductStatus::ok);
        expectAgreement(x, y, true, z);
    }
}

TEST(DenseProducts, PanelsAgreeWithTheSumsInOrder) {
    unsigned seed = 1;
    for (const Shape& s : shapes)
        for (const ProductPanels& p : panelSizes) {
            SCOPED_TRACE(describe(s, p));
            expectEveryKindAgrees(randomValues(2 * int64_t(s.n) * s.k, seed),
                                  randomValues(2 * int64_t(s.k) * s.m, seed + 1), s, p);
            seed += 2;
        }
}

// A small product is summed in the order of k: the bits of the plain sums.
TEST(DenseProducts, SmallProductsKeepTheOrderOfTheTerms) {
    const int n = 30, k = 40, m = 50;
    const std::vector<double> a = randomValues(2 * n * k, 5), b = randomValues(2 * k * m, 6);
    std::vector<double> c(n * m), z(2 * n * m), want, bound;
    ASSERT_EQ(multiplyReal({a.data(), n, k, 1}, {b.data(), k, m, 1}, c.data(), nullptr),
              ProductStatus::ok);
    sumInOrder({a.data(), n, k, 1}, {b.data(), k, m, 1}, false, want, bound);
    for (size_t e = 0; e < want.size(); e++) ASSERT_TRUE(sameBits(c[e], want[e])) << e;
    ASSERT_EQ(multiplyComplex({a.data(), n, k, 2}, {b.data(), k, m, 1}, z.data(), nullptr),
              ProductStatus::ok);
    sumInOrder({a.data(), n, k, 2}, {b.data(), k, m, 1}, true, want, bound);
    for (size_t e = 0; e < want.size(); e++) ASSERT_TRUE(sameBits(z[e], want[e])) << e;
}

// Infinities, NaN and zeros among the factors: every entry that the sums
// in order make infinite or NaN is so, also where the depth is cut into
// panels (the library adds to what earlier panels left).
TEST(DenseProducts, InfinitiesAndNanReachTheEntriesOfTheSumsInOrder) {
    const Shape s{61, 83, 59};
    std::mt19937 engine(9);
    std::vector<double> a = randomValues(2 * s.n * s.k, 7), b = randomValues(2 * s.k * s.m, 8);
    const double specials[] = {inf, -inf, nan, 0.0, -nan};
    for (int t = 0; t < 40; t++) {
        a[engine() % a.size()] = specials[t % 5];
        b[engine() % b.size()] = specials[(t + 2) % 5];
    }
    for (const ProductPanels& p : panelSizes) {
        SCOPED_TRACE(describe(s, p));
        expectEveryKindAgrees(a, b, s, p);
    }
}

int questions = 0, stopAt = 0;
bool stopAtQuestion() { return ++questions >= stopAt; }

// The product asks between panels and stops at the first yes; a product of
// one panel is never asked.
TEST(DenseProducts, StopsBetweenPanelsWhenAsked) {
    const Shape s{97, 101, 103};
    const std::vector<double> a = randomValues(2 * s.n * s.k, 3),
                              b = randomValues(2 * s.k * s.m, 4);
    std::vector<double> c(2 * size_t(s.n) * s.m);
    const ProductFactor x{a.data(), s.n, s.k, 1}, y{b.data(), s.k, s.m, 1};
    const ProductFactor xc{a.data(), s.n, s.k, 2}, yc{b.data(), s.k, s.m, 2};
    for (auto multiply : {multiplyReal, multiplyComplex}) {
        const bool complex = multiply == multiplyComplex;
        questions = 0;
        stopAt = 3;
        EXPECT_EQ(multiply(complex ? xc : x, complex ? yc : y, c.data(), stopAtQuestion,
                           ProductPanels{20000, 5}),
                  ProductStatus::interrupted);
        EXPECT_EQ(questions, 3);
        questions = 0;
        stopAt = 1;
        EXPECT_EQ(multiply(complex ? xc : x, complex ? yc : y, c.data(), stopAtQuestion, {}),
                  ProductStatus::ok);
        EXPECT_EQ(questions, 0);
    }
}

// Intervals: each term and sum rounded outward, in the order of k; a real
// factor is a point interval. Large products are asked as they go.
TEST(DenseProducts, IntervalProductsRoundOutwardAndStopWhenAsked) {
    const int n = 128, k = 128, m = 128;
    std::vector<double> a = randomValues(2 * n * k, 11), b = randomValues(2 * k * m, 12);
    for (size_t e = 0; e < a.size(); e += 2) a[e + 1] = a[e] + std::fabs(a[e + 1]) * 1e-3;
    for (size_t e = 0; e < b.size(); e += 2) b[e + 1] = b[e] + std::fabs(b[e + 1]) * 1e-3;
    std::vector<double> c(2 * n * m);
    for (auto [wa, wb] : {std::pair{2, 2}, {1, 2}, {2, 1}}) {
        SCOPED_TRACE("widths " + std::to_string(wa) + ", " + std::to_string(wb));
        ASSERT_EQ(multiplyIntervals({a.data(), n, k, wa}, {b.data(), k, m, wb}, c.data(), nullptr),
                  ProductStatus::ok);
        for (int i = 0; i < n; i += 17)
            for (int j = 0; j < m; j += 13) {
                double lo = 0, hi = 0;
                for (int l = 0; l < k; l++) {
                    const double* x = &a[size_t(i * k + l) * wa];
                    const double* y = &b[size_t(l * m + j) * wb];
                    double plo, phi;
                    multiplyIntervalBounds(x[0], x[wa - 1], y[0], y[wb - 1], &plo, &phi);
                    addIntervalBounds(lo, hi, plo, phi, &lo, &hi);
                }
                EXPECT_TRUE(sameBits(c[2 * (i * m + j)], lo)) << i << ", " << j;
                EXPECT_TRUE(sameBits(c[2 * (i * m + j) + 1], hi)) << i << ", " << j;
            }
    }
    questions = 0;
    stopAt = 1;
    EXPECT_EQ(multiplyIntervals({a.data(), n, k, 2}, {b.data(), k, m, 2}, c.data(), stopAtQuestion),
              ProductStatus::interrupted);
    EXPECT_EQ(questions, 1);
}

}  // namespace

}  // namespace kalix
