// Fourier and Hartley transforms against the defining sums.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "numerics/background_runs.h"
#include "numerics/fourier.h"
#include "random_values.h"

namespace kalix {

namespace {

// sum over k of x_k exp(sign 2 pi i j k / n), complex x.
std::vector<double> directSum(const std::vector<double>& x, int n, int sign) {
    std::vector<double> y(2 * n);
    for (int j = 0; j < n; j++)
        for (int k = 0; k < n; k++) {
            const double angle = sign * 2 * M_PI * double((int64_t(j) * k) % n) / n;
            const double c = std::cos(angle), s = std::sin(angle);
            y[2 * j] += x[2 * k] * c - x[2 * k + 1] * s;
            y[2 * j + 1] += x[2 * k] * s + x[2 * k + 1] * c;
        }
    return y;
}

void expectNear(const std::vector<double>& a, const std::vector<double>& b, double tolerance) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); k++) EXPECT_NEAR(a[k], b[k], tolerance) << k;
}

TEST(Fourier, SignConvention) {
    // x = [0, 1, 0, 0]: the positive sign gives [1, i, -1, -i].
    std::vector<double> x = {0, 0, 1, 0, 0, 0, 0, 0}, y(8);
    ASSERT_EQ(fourierTransform(x.data(), y.data(), 4, 1), TransformStatus::done);
    expectNear(y, {1, 0, 0, 1, -1, 0, 0, -1}, 1e-15);
    ASSERT_EQ(fourierTransform(x.data(), y.data(), 4, -1), TransformStatus::done);
    expectNear(y, {1, 0, 0, -1, -1, 0, 0, 1}, 1e-15);
}

TEST(Fourier, LengthsOfEveryKindMatchTheSum) {
    for (int n : {1, 2, 3, 6, 7, 12, 97, 128, 1000}) {
        SCOPED_TRACE(n);
        const std::vector<double> x = randomValues(2 * size_t(n), n);
        for (int sign : {1, -1}) {
            std::vector<double> y(2 * n);
            ASSERT_EQ(fourierTransform(x.data(), y.data(), n, sign), TransformStatus::done);
            expectNear(y, directSum(x, n, sign), 1e-10);
        }
        // In place gives the same.
        std::vector<double> z = x;
        ASSERT_EQ(fourierTransform(z.data(), z.data(), n, 1), TransformStatus::done);
        expectNear(z, directSum(x, n, 1), 1e-10);
    }
}

TEST(Fourier, RealInputFillsTheWholeSpectrum) {
    for (int n : {1, 2, 5, 8, 9}) {
        SCOPED_TRACE(n);
        const std::vector<double> real = randomValues(size_t(n), 40 + n);
        std::vector<double> complex(2 * n);
        for (int k = 0; k < n; k++) complex[2 * k] = real[k];
        for (int sign : {1, -1}) {
            std::vector<double> y(2 * n);
            ASSERT_EQ(fourierTransformReal(real.data(), y.data(), n, sign), TransformStatus::done);
            expectNear(y, directSum(complex, n, sign), 1e-12);
        }
    }
}

// Plans are kept per alignment: the same length on arrays 8 bytes apart
// must still give the right numbers.
TEST(Fourier, CachedPlansServeDifferentlyAlignedArrays) {
    const int n = 64;
    const std::vector<double> x = randomValues(2 * n, 5);
    const std::vector<double> want = directSum(x, n, 1);
    std::vector<double> buffer(2 * n + 1);
    for (int offset : {0, 1, 0, 1}) {
        double* data = buffer.data() + offset;
        std::copy(x.begin(), x.end(), data);
        ASSERT_EQ(fourierTransform(data, data, n, 1), TransformStatus::done);
        expectNear(std::vector<double>(data, data + 2 * n), want, 1e-12);
    }
}

TEST(Fourier, TwoDimensions) {
    // [1, 2; 3, 4] gives [10, -2; -4, 0] with either sign.
    std::vector<double> x = {1, 0, 2, 0, 3, 0, 4, 0}, y(8);
    ASSERT_EQ(fourierTransform2d(x.data(), y.data(), 2, 2, 1), TransformStatus::done);
    expectNear(y, {10, 0, -2, 0, -4, 0, 0, 0}, 1e-15);
    // [i; 0] gives [i; i]: rows and columns under the same sign.
    std::vector<double> column = {0, 1, 0, 0}, out(4);
    ASSERT_EQ(fourierTransform2d(column.data(), out.data(), 2, 1, 1), TransformStatus::done);
    expectNear(out, {0, 1, 0, 1}, 1e-15);
    // A 4 x 8 array against the double sum.
    const int r = 4, c = 8;
    const std::vector<double> a = randomValues(2 * r * c, 9);
    std::vector<double> b(2 * r * c);
    ASSERT_EQ(fourierTransform2d(a.data(), b.data(), r, c, 1), TransformStatus::done);
    for (int j = 0; j < r; j++)
        for (int m = 0; m < c; m++) {
            double re = 0, im = 0;
            for (int k = 0; k < r; k++)
                for (int l = 0; l < c; l++) {
                    const double angle = 2 * M_PI * (double(j * k) / r + double(m * l) / c);
                    const double* z = &a[2 * (k * c + l)];
                    re += z[0] * std::cos(angle) - z[1] * std::sin(angle);
                    im += z[0] * std::sin(angle) + z[1] * std::cos(angle);
                }
            EXPECT_NEAR(b[2 * (j * c + m)], re, 1e-12);
            EXPECT_NEAR(b[2 * (j * c + m) + 1], im, 1e-12);
        }
}

TEST(Hartley, MatchesTheCasSum) {
    for (int n : {1, 2, 7, 16, 30}) {
        SCOPED_TRACE(n);
        const std::vector<double> x = randomValues(size_t(n), 70 + n);
        std::vector<double> y = x;
        ASSERT_EQ(hartleyTransform(y.data(), n), TransformStatus::done);
        for (int j = 0; j < n; j++) {
            double s = 0;
            for (int k = 0; k < n; k++) {
                const double angle = 2 * M_PI * double((j * k) % n) / n;
                s += x[k] * (std::cos(angle) + std::sin(angle));
            }
            EXPECT_NEAR(y[j], s, 1e-12);
        }
    }
}

// The largest difference between a and b, relative to the largest |b|.
double relativeDifference(const std::vector<double>& a, const std::vector<double>& b) {
    double difference = 0, size = 0;
    for (size_t k = 0; k < a.size(); k++) {
        difference = std::max(difference, std::fabs(a[k] - b[k]));
        size = std::max(size, std::fabs(b[k]));
    }
    return difference / size;
}

// Arrays of a million elements and more go by blocks of rows and then of
// columns, a shorter last block included: the same as transforming each
// row and then each column.
TEST(Fourier, LargeArraysByBlocksMatchRowsThenColumns) {
    for (auto [r, c] : {std::pair{2048, 1024}, std::pair{1100, 1000}}) {
        SCOPED_TRACE(r);
        const std::vector<double> a = randomValues(2 * size_t(r) * c, unsigned(r));
        std::vector<double> b(a.size());
        ASSERT_EQ(fourierTransform2d(a.data(), b.data(), r, c, 1), TransformStatus::done);
        std::vector<double> want = a, column(2 * size_t(r));
        for (int i = 0; i < r; i++)
            ASSERT_EQ(fourierTransform(&want[2 * size_t(i) * c], &want[2 * size_t(i) * c], c, 1),
                      TransformStatus::done);
        for (int j = 0; j < c; j++) {
            for (int i = 0; i < r; i++) {
                column[2 * i] = want[2 * (size_t(i) * c + j)];
                column[2 * i + 1] = want[2 * (size_t(i) * c + j) + 1];
            }
            ASSERT_EQ(fourierTransform(column.data(), column.data(), r, 1), TransformStatus::done);
            for (int i = 0; i < r; i++) {
                want[2 * (size_t(i) * c + j)] = column[2 * i];
                want[2 * (size_t(i) * c + j) + 1] = column[2 * i + 1];
            }
        }
        EXPECT_LT(relativeDifference(b, want), 1e-14);
    }
}

// y_j of the defining sum for one j, complex x of length n.
std::pair<double, double> sumAt(const std::vector<double>& x, int64_t n, int64_t j, int sign) {
    double re = 0, im = 0;
    for (int64_t k = 0; k < n; k++) {
        const double angle = sign * 2 * M_PI * double((j * k) % n) / n;
        re += x[2 * k] * std::cos(angle) - x[2 * k + 1] * std::sin(angle);
        im += x[2 * k] * std::sin(angle) + x[2 * k + 1] * std::cos(angle);
    }
    return {re, im};
}

// A long vector whose length has a large prime factor is transformed apart
// (complex, real and Hartley alike): values at sampled positions against
// the sum.
TEST(Fourier, LongVectorsWithALargePrimeFactor) {
    const int n = 3 * 65537;
    const std::vector<double> x = randomValues(2 * size_t(n), 11);
    std::vector<double> y(x.size()), real(n), fromReal(x.size()), realAsComplex(x.size());
    ASSERT_EQ(fourierTransform(x.data(), y.data(), n, -1), TransformStatus::done);
    for (int k = 0; k < n; k++) real[k] = realAsComplex[2 * k] = x[2 * k];
    ASSERT_EQ(fourierTransformReal(real.data(), fromReal.data(), n, 1), TransformStatus::done);
    std::vector<double> hartley = real;
    ASSERT_EQ(hartleyTransform(hartley.data(), n), TransformStatus::done);
    for (int64_t j : {0, 1, 4097, 65537, n - 1}) {
        SCOPED_TRACE(j);
        auto [re, im] = sumAt(x, n, j, -1);
        EXPECT_NEAR(y[2 * j], re, 1e-9);
        EXPECT_NEAR(y[2 * j + 1], im, 1e-9);
        auto [realRe, realIm] = sumAt(realAsComplex, n, j, 1);
        EXPECT_NEAR(fromReal[2 * j], realRe, 1e-9);
        EXPECT_NEAR(fromReal[2 * j + 1], realIm, 1e-9);
        // cos + sin: the real and imaginary parts of the positive sign's sum.
        EXPECT_NEAR(hartley[j], realRe + realIm, 1e-9);
    }
}

bool alwaysInterrupted() { return true; }

// Asked to stop, the blocked and the apart transforms say so; work left
// running apart ends on its own.
TEST(Fourier, LongTransformsStopWhenInterrupted) {
    const int r = 2048, c = 1024;
    const std::vector<double> a = randomValues(2 * size_t(r) * c, 3);
    std::vector<double> b(a.size());
    EXPECT_EQ(fourierTransform2d(a.data(), b.data(), r, c, 1, alwaysInterrupted),
              TransformStatus::interrupted);
    const int n = 7 * 65537;
    const std::vector<double> x = randomValues(2 * size_t(n), 4);
    std::vector<double> y(x.size());
    EXPECT_EQ(fourierTransform(x.data(), y.data(), n, 1, alwaysInterrupted),
              TransformStatus::interrupted);
    waitForBackgroundRuns();
    EXPECT_EQ(backgroundRunsGoing(), 0);
    // Without the question the same transform ends.
    EXPECT_EQ(fourierTransform(x.data(), y.data(), n, 1), TransformStatus::done);
}

}  // namespace

}  // namespace kalix
