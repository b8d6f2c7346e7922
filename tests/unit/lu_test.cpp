// Complex pair arithmetic, the LU decomposition, the triangular solves and
// the dense solver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "numerics/background_runs.h"
#include "numerics/complex_pairs.h"
#include "numerics/lu.h"
#include "random_values.h"

namespace kalix {

namespace {

// Ten thousand times the double machine epsilon. The decompositions take it as the pivot
// tolerance, so a column whose largest candidate is below it gets no pivot.
constexpr double epsilon = 2.220446049250313e-12;

// Largest |A x - b| over all right-hand columns.
double residual(const std::vector<double>& a, int n, const std::vector<double>& b, int m,
                const std::vector<double>& x) {
    // a is n × n while b and x are n × m, all row-major. Each entry of A x − b is summed starting
    // from −b, and the largest magnitude is kept.
    double worst = 0;
    for (int i = 0; i < n; i++)
        for (int c = 0; c < m; c++) {
            double s = -b[i * m + c];
            for (int k = 0; k < n; k++) s += a[i * n + k] * x[k * m + c];
            worst = std::max(worst, std::fabs(s));
        }
    return worst;
}

TEST(ComplexPairs, ArithmeticAndAliasing) {
    double z[2] = {1, 2}, w[2] = {3, 4}, out[2];
    // (1 + 2i)(3 + 4i) = 3 + 4i + 6i − 8 = −5 + 10i, and dividing by 3 + 4i gives back 1 + 2i.
    multiplyComplex(z, w, out);
    EXPECT_EQ(out[0], -5);
    EXPECT_EQ(out[1], 10);
    divideComplex(out, w, out);  // the result may be the dividend
    EXPECT_DOUBLE_EQ(out[0], 1);
    EXPECT_DOUBLE_EQ(out[1], 2);
    multiplyComplex(z, z, z);  // both operands read before writing
    EXPECT_EQ(z[0], -3);
    EXPECT_EQ(z[1], 4);
    // z now holds (1 + 2i)² = −3 + 4i, so the sum with 3 + 4i is 8i and the difference is −6.
    addComplex(z, w, out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 8);
    subtractComplex(z, w, out);
    EXPECT_EQ(out[0], -6);
    EXPECT_EQ(out[1], 0);
    double big[2] = {1e200, 1e200}, pythagorean[2] = {3, 4};
    EXPECT_EQ(absComplex(pythagorean), 5);
    // 1e200 squared exceeds the double range, and the test expects infinity here rather than a
    // value near 1.414e200.
    EXPECT_TRUE(std::isinf(absComplex(big)));
}

// One test matrix with its expected results; a holds rows × columns entries, row by row.
struct LuCase {
    const char* name;
    int rows, columns;
    std::vector<double> a;
    int rank;
    std::vector<int> pivotRows;  // first `rank` entries of the permutation
    // One entry per column: 1 where the column received a pivot, 0 where it was skipped.
    std::vector<int> flags;
    double determinant;
};

TEST(DecomposeLu, RanksPermutationsFlagsAndDeterminants) {
    // [[1, 2], [3, 4]] pivots on row 1 because |3| > |1|, giving −2 after one exchange. In the tie
    // both rows hold 1, and only a strictly larger entry displaces row 0. In rank 1, row 0 minus
    // half of row 1 leaves 0 in column 1. Tall and wide matrices report 0 because rows or columns
    // are left over.
    const LuCase cases[] = {
        {"regular", 2, 2, {1, 2, 3, 4}, 2, {1, 0}, {1, 1}, -2},
        {"exchange", 2, 2, {0, 1, 1, 0}, 2, {1, 0}, {1, 1}, -1},
        {"tie keeps the upper row", 2, 2, {1, 0, 1, 1}, 2, {0, 1}, {1, 1}, 1},
        {"rank 1", 2, 2, {1, 2, 2, 4}, 1, {1}, {1, 0}, 0},
        {"rank 2 of 3", 3, 3, {1, 2, 3, 2, 4, 6, 1, 0, 1}, 2, {1, 2}, {1, 1, 0}, 0},
        {"wide", 2, 3, {1, 2, 3, 4, 5, 6}, 2, {1, 0}, {1, 1, 0}, 0},
        {"tall", 3, 2, {1, 2, 3, 4, 5, 6}, 2, {2, 0}, {1, 1}, 0},
        {"scalar", 1, 1, {5}, 1, {0}, {1}, 5},
    };
    for (const LuCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> a = c.a;
        std::vector<int> permutation(size_t(c.rows)), flags(size_t(c.columns));
        const LuResult r =
            decomposeLuReal(a.data(), c.rows, c.columns, epsilon, permutation.data(), flags.data());
        EXPECT_EQ(r.rank, c.rank);
        EXPECT_EQ(std::vector<int>(permutation.begin(), permutation.begin() + r.rank), c.pivotRows);
        EXPECT_EQ(flags, c.flags);
        EXPECT_DOUBLE_EQ(r.determinant[0], c.determinant);
        // A singular result must be +0, not −0, which EXPECT_DOUBLE_EQ alone would accept.
        EXPECT_FALSE(std::signbit(r.determinant[0]) && c.determinant == 0) << "-0 reported";
    }
}

// Taken in pivot order, the stored rows hold L (below the diagonal, unit
// diagonal) and U: L U must give the rows of A in that order.
TEST(DecomposeLu, FactorsReproduceThePermutedMatrix) {
    const int n = 7;
    const std::vector<double> a = randomMatrix(n, n, 1);
    std::vector<double> lu = a;
    std::vector<int> permutation(n), flags(n);
    const LuResult r = decomposeLuReal(lu.data(), n, n, epsilon, permutation.data(), flags.data());
    ASSERT_EQ(r.rank, n);
    double determinantFromFactors = 1;
    for (int i = 0; i < n; i++) {
        // Row i in pivot order holds L's multipliers left of the diagonal and U from the diagonal
        // on. U's diagonal entries multiply to the determinant up to its sign.
        const double* row = &lu[permutation[i] * n];
        determinantFromFactors *= row[i];
        for (int j = 0; j < n; j++) {
            double s = 0;
            for (int k = 0; k <= std::min(i, j); k++) {
                const double l = k == i ? 1 : row[k];
                // L's unit diagonal is used where k equals i, and the U entry comes from pivot row
                // k.
                s += l * lu[permutation[k] * n + j] * (k <= j ? 1 : 0);
            }
            EXPECT_NEAR(s, a[permutation[i] * n + j], 1e-12) << i << "," << j;
        }
    }
    // Only magnitudes are compared, as the sign of the row exchanges is not counted here.
    EXPECT_NEAR(std::fabs(r.determinant[0]), std::fabs(determinantFromFactors), 1e-12);
}

TEST(DecomposeLu, ComplexDeterminant) {
    // [[1+i, 2], [3, 4i]]: det = (1+i)(4i) - 6 = -10 + 4i.
    std::vector<double> a = {1, 1, 2, 0, 3, 0, 0, 4};
    std::vector<int> permutation(2), flags(2);
    const LuResult r =
        decomposeLuComplex(a.data(), 2, 2, epsilon, permutation.data(), flags.data());
    EXPECT_EQ(r.rank, 2);
    EXPECT_NEAR(r.determinant[0], -10, 1e-14);
    EXPECT_NEAR(r.determinant[1], 4, 1e-14);
}

// The elimination column by column, as the decomposition is defined: the
// blocked decomposition must give the same bits.
template <typename E>
LuResult referenceDecomposition(E* a, int n, int m, double eps, int* permutation, int* flags) {
    // Rows are never moved. permutation maps positions to stored rows, and every access goes
    // through it.
    for (int i = 0; i < n; i++) permutation[i] = i;
    int sign = 1, rank = 0;
    E determinant = unitOf<E>();
    int j = 0, k = 0;
    for (; k < m && j < n; k++) {
        int p = j;
        double best = magnitude(a[permutation[j] * m + k]);
        // The first row with the largest magnitude wins, since only a strictly larger one replaces
        // it.
        for (int i = j + 1; i < n; i++)
            if (magnitude(a[permutation[i] * m + k]) > best) {
                best = magnitude(a[permutation[i] * m + k]);
                p = i;
            }
        // A column without a usable pivot is flagged 0 and zeroes the determinant. j stays, so the
        // same row position tries the next column.
        if (best < eps) {
            sign = 0;
            flags[k] = 0;
            continue;
        }
        flags[k] = 1;
        rank++;
        // The determinant multiplies the pivots in the order they are chosen, and each exchange
        // flips the sign.
        determinant = determinant * a[permutation[p] * m + k];
        if (p != j) {
            sign = -sign;
            std::swap(permutation[p], permutation[j]);
        }
        const E* pivotRow = a + permutation[j] * m;
        for (int i = j + 1; i < n; i++) {
            E* row = a + permutation[i] * m;
            // Rows that isZero accepts in the pivot column are skipped, so their entries keep
            // their bits.
            if (isZero(row[k])) continue;
            const E f = row[k] / pivotRow[k];
            // The multiplier replaces the eliminated entry, which is how L comes to be stored
            // below U in each row.
            row[k] = f;
            for (int l = k + 1; l < m; l++) row[l] = row[l] - f * pivotRow[l];
        }
        j++;
    }
    // Leftover rows or columns, as in any non-square matrix, make the determinant zero.
    if (j < n || k < m) sign = 0;
    // Columns never reached, because every row already took a pivot, are unflagged.
    for (int l = k; l < m; l++) flags[l] = 0;
    LuResult r;
    r.rank = rank;
    // With sign 0 the determinant keeps LuResult's default; otherwise the one or two doubles of E
    // are copied in.
    if (sign != 0) {
        const E d = double(sign) * determinant;
        std::memcpy(r.determinant, &d, sizeof d);
    }
    return r;
}

// Matrices of many shapes and kinds: dense, with exact zeros (rows that
// skip pivots), rank-deficient, with a column below the tolerance, with
// infinities, NaN, signed zeros and multipliers that underflow to 0.
std::vector<double> testMatrix(int n, int m, int kind, unsigned seed, int doubles) {
    // doubles is 1 for real and 2 for complex entries. A second random stream, with one value per
    // entry, decides how each entry is changed.
    std::vector<double> a = randomValues(size_t(n) * m * doubles, seed);
    const std::vector<double> pick = randomValues(size_t(n) * m, seed + 1000);
    for (size_t e = 0; e < pick.size(); e++) {
        double* v = &a[e * doubles];
        // Entry e lies in row e / m and column e % m.
        const int i = int(e / m), l = int(e % m);
        switch (kind) {
            case 1:  // mostly zeros, some negative zeros
                // pick values below −0.2 give +0, and those from −0.2 up to 0.6 give −0.
                if (pick[e] < 0.6) std::fill_n(v, doubles, pick[e] < -0.2 ? 0.0 : -0.0);
                break;
            case 2:  // banded
                if (std::abs(i - l) > 2) std::fill_n(v, doubles, 0.0);
                break;
            case 3:  // rank deficient: every third row repeats the row above; tiny columns
                // For rows 2, 5, 8 and so on, the entry is copied from the same column one row up,
                // m entries back; since i % 3 == 2, that row exists.
                if (i % 3 == 2) std::copy_n(&a[(e - m) * doubles], doubles, v);
                // Columns 3, 10, 17 and so on are scaled by 1e-20, below the tolerance.
                if (l % 7 == 3) std::fill_n(v, doubles, 1e-20 * pick[e]);
                break;
            case 4:  // huge, tiny, infinite and NaN entries
                // Only the real part is replaced, so complex entries keep a random imaginary part
                // beside the infinity, NaN or extreme value.
                if (pick[e] > 0.97)
                    v[0] = INFINITY;
                else if (pick[e] < -0.97)
                    v[0] = NAN;
                else if (pick[e] > 0.8)
                    v[0] = 1e300 * pick[e];
                else if (pick[e] < -0.8)
                    v[0] = 1e-300 * pick[e];
                else if (std::fabs(pick[e]) < 0.05)
                    std::fill_n(v, doubles, -0.0);
                break;
            default:
                break;
        }
    }
    return a;
}

// Equal bits, or both NaN: which NaN an operation passes on depends on the
// order of its operands, which the compiler may choose for a product.
bool sameBits(double x, double y) {
    // memcmp tells +0 from −0, so a differing zero sign counts as a difference.
    return (std::isnan(x) && std::isnan(y)) || std::memcmp(&x, &y, sizeof x) == 0;
}

template <typename E>
void expectSameDecomposition(const std::vector<double>& a, int n, int m, double eps,
                             LuResult (*decompose)(double*, int, int, double, int*, int*,
                                                   bool (*)())) {
    // E is double or ComplexPair, so each element spans one or two doubles.
    const int doubles = int(sizeof(E) / sizeof(double));
    std::vector<double> blocked = a, reference = a;
    std::vector<int> p1(static_cast<size_t>(n)), p2 = p1, f1(static_cast<size_t>(m)), f2 = f1;
    // The blocked routine gets nullptr as its last argument. Every output, including the stored
    // factors, must match the reference bit for bit.
    const LuResult r1 = decompose(blocked.data(), n, m, eps, p1.data(), f1.data(), nullptr);
    const LuResult r2 = referenceDecomposition(reinterpret_cast<E*>(reference.data()), n, m, eps,
                                               p2.data(), f2.data());
    EXPECT_EQ(r1.rank, r2.rank);
    EXPECT_EQ(p1, p2);
    EXPECT_EQ(f1, f2);
    EXPECT_TRUE(sameBits(r1.determinant[0], r2.determinant[0]));
    EXPECT_TRUE(sameBits(r1.determinant[1], r2.determinant[1]));
    size_t differing = 0;
    for (size_t e = 0; e < size_t(n) * m * doubles; e++)
        if (!sameBits(blocked[e], reference[e])) differing++;
    EXPECT_EQ(differing, 0u);
}

TEST(DecomposeLu, BlockedEliminationGivesTheBitsOfTheColumnLoop) {
    std::vector<std::pair<int, int>> shapes;
    // Every square size up to 70, two larger ones and rectangular shapes both ways round are used,
    // and each shape is tried with all five matrix kinds.
    for (int n = 1; n <= 70; n++) shapes.push_back({n, n});
    for (int n : {100, 257}) shapes.push_back({n, n});
    for (auto [n, m] : {std::pair{3, 40},
                        {40, 3},
                        {17, 33},
                        {33, 17},
                        {64, 129},
                        {129, 64},
                        {1, 90},
                        {90, 1},
                        {45, 200},
                        {200, 45}})
        shapes.push_back({n, m});
    unsigned seed = 1;
    for (auto [n, m] : shapes)
        for (int kind = 0; kind <= 4; kind++) {
            SCOPED_TRACE(std::to_string(n) + " x " + std::to_string(m) + ", kind " +
                         std::to_string(kind));
            expectSameDecomposition<double>(testMatrix(n, m, kind, seed, 1), n, m, epsilon,
                                            decomposeLuReal);
            // Complex matrices are tested only where n % 4 == 1 (1, 5, 9 and so on) and for sizes
            // above 70.
            if (n % 4 == 1 || n > 70)
                expectSameDecomposition<ComplexPair>(testMatrix(n, m, kind, seed + 7, 2), n, m,
                                                     epsilon, decomposeLuComplex);
            // The seed changes for every shape and kind, so no two cases share their values.
            seed++;
        }
}

TEST(DecomposeLu, LargeBlockedEliminationGivesTheBitsOfTheColumnLoop) {
    // Multipliers that underflow to 0 still update their rows (which turns
    // -0 into +0 where the pivot row holds a negative number).
    const int n = 60;
    std::vector<double> a = randomMatrix(n, n, 77);
    // Row 0 holds ±1e300, and each odd row has 1e-300 in column 0 and −0 in column 40. Dividing
    // 1e-300 by 1e300 underflows the multiplier to a zero that must still update column 40.
    for (int l = 0; l < n; l++) a[l] = 1e300 * (l % 2 ? 1 : -1);
    for (int i = 1; i < n; i += 2) {
        a[size_t(i) * n] = 1e-300;
        a[size_t(i) * n + 40] = -0.0;
    }
    expectSameDecomposition<double>(a, n, n, epsilon, decomposeLuReal);
    // Large matrices of the dense and mostly-zero kinds.
    expectSameDecomposition<double>(testMatrix(500, 500, 0, 5, 1), 500, 500, epsilon,
                                    decomposeLuReal);
    expectSameDecomposition<double>(testMatrix(300, 300, 1, 6, 1), 300, 300, epsilon,
                                    decomposeLuReal);
}

TEST(SolveLu, SolvesWithRowsInPivotOrderAndRefusesAZeroDiagonal) {
    const int n = 5, m = 2;
    const std::vector<double> a = randomMatrix(n, n, 2), b = randomMatrix(n, m, 3);
    std::vector<double> lu = a;
    std::vector<int> permutation(n), flags(n);
    decomposeLuReal(lu.data(), n, n, epsilon, permutation.data(), flags.data());
    std::vector<double> ordered(n * n), orderedB(n * m), x(n * m);
    for (int i = 0; i < n; i++) {
        // solveLuReal expects the factor rows already in pivot order, so the factors and b are
        // copied row by row through the permutation. The residual is then checked against the
        // original a and b.
        std::copy_n(&lu[permutation[i] * n], n, &ordered[i * n]);
        std::copy_n(&b[permutation[i] * m], m, &orderedB[i * m]);
    }
    ASSERT_EQ(solveLuReal(ordered.data(), n, orderedB.data(), m, x.data()), SolveStatus::ok);
    EXPECT_LT(residual(a, n, b, m, x), 1e-12);

    // Read as factors, [[1, 2], [3, 0]] has 0 as U's last diagonal entry, so the solve must refuse
    // it. The complex version holds the same values with zero imaginary parts.
    const double zeroDiagonal[] = {1, 2, 3, 0}, rhs[] = {1, 1};
    double out[2];
    EXPECT_EQ(solveLuReal(zeroDiagonal, 2, rhs, 1, out), SolveStatus::singular);
    const double complexZero[] = {1, 0, 2, 0, 3, 0, 0, 0}, complexRhs[] = {1, 0, 1, 0};
    double complexOut[4];
    EXPECT_EQ(solveLuComplex(complexZero, 2, complexRhs, 1, complexOut), SolveStatus::singular);
}

TEST(SolveSystem, SmallSystems) {
    struct Case {
        const char* name;
        int n;
        std::vector<double> a, b, x;
    };
    // Worked checks: 1 + 1000 = 1001 and 0.5 × 1 = 0.5 give x = (1, 1); likewise 1e-200 + 1e-200 =
    // 2e-200 and 1e200 − 1e200 = 0.
    const Case cases[] = {
        {"diagonal", 2, {2, 0, 0, 4}, {2, 4}, {1, 1}},
        {"exchange", 2, {0, 1, 1, 0}, {1, 2}, {2, 1}},
        {"row scaling matters", 2, {1, 1000, 0.5, 0}, {1001, 0.5}, {1, 1}},
        {"tiny but regular", 5, {}, {1e-3, 2e-3, 3e-3, 4e-3, 5e-3}, {1, 2, 3, 4, 5}},
        {"rows of very different size", 2, {1e-200, 1e-200, 1e200, -1e200}, {2e-200, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> a = c.a;
        // An empty a is filled as a 5 × 5 matrix with 0.001 at entries i × 6, which are its
        // diagonal in row-major order, so x_i = b_i / 0.001 = i + 1.
        if (a.empty()) {
            a.assign(25, 0);
            for (int i = 0; i < 5; i++) a[i * 6] = 0.001;
        }
        std::vector<double> x(c.n);
        ASSERT_EQ(solveSystemReal(a.data(), c.n, c.b.data(), 1, x.data(), epsilon),
                  SolveStatus::ok);
        for (int i = 0; i < c.n; i++) EXPECT_NEAR(x[i], c.x[i], 1e-12);
    }
}

TEST(SolveSystem, SingularSystems) {
    // In the near-singular case, elimination leaves 1e-14 in the last entry, below the tolerance
    // of about 2.2e-12.
    const std::vector<std::vector<double>> matrices = {
        {1, 2, 2, 4},                  // dependent rows
        {0, 0, 1, 1},                  // a zero row
        {1, 1, 1, 1 + 1e-14},          // singular within the tolerance
        {1e-20, 2e-20, 2e-20, 4e-20},  // singular at any scale
    };
    for (const auto& a : matrices) {
        const double b[] = {1, 1};
        double x[2];
        EXPECT_EQ(solveSystemReal(a.data(), 2, b, 1, x, epsilon), SolveStatus::singular);
    }
    const double zero[] = {0}, one[] = {1};
    double x[1];
    // A 1 × 1 zero is singular as well.
    EXPECT_EQ(solveSystemReal(zero, 1, one, 1, x, epsilon), SolveStatus::singular);
}

TEST(SolveSystem, LargeSystemWithSeveralRightHandSides) {
    const int n = 120, m = 3;
    const std::vector<double> a = randomMatrix(n, n, 4), b = randomMatrix(n, m, 5);
    std::vector<double> x(n * m);
    ASSERT_EQ(solveSystemReal(a.data(), n, b.data(), m, x.data(), epsilon), SolveStatus::ok);
    EXPECT_LT(residual(a, n, b, m, x), 1e-11);
}

// Interrupt callbacks for the threaded solve: the first never asks to stop, the second always
// does.
bool neverInterrupted() { return false; }
bool alwaysInterrupted() { return true; }

// A large system is solved on a thread of its own from copies: asked to
// stop, the solve returns at once and the run left behind never writes
// into x; not stopped, it solves as on the calling thread. (Large enough
// that the run cannot end before the first question.)
TEST(SolveSystem, LargeSystemsRunApartAndAreLeftBehindWhenStopped) {
    const int n = 1200, m = 2;
    const std::vector<double> a = randomMatrix(n, n, 6), b = randomMatrix(n, m, 7);
    std::vector<double> x(n * m);
    ASSERT_EQ(solveSystemReal(a.data(), n, b.data(), m, x.data(), epsilon, neverInterrupted),
              SolveStatus::ok);
    EXPECT_LT(residual(a, n, b, m, x), 1e-10);

    std::vector<double> dependent = a;
    // Row 1 becomes a copy of row 0, which makes the matrix singular.
    std::copy_n(a.begin(), n, dependent.begin() + n);  // row 1 = row 0
    EXPECT_EQ(
        solveSystemReal(dependent.data(), n, b.data(), m, x.data(), epsilon, neverInterrupted),
        SolveStatus::singular);

    // x is filled with 7 so that any write by the abandoned run would show once
    // waitForBackgroundRuns has let it finish.
    std::fill(x.begin(), x.end(), 7.0);
    EXPECT_EQ(solveSystemReal(a.data(), n, b.data(), m, x.data(), epsilon, alwaysInterrupted),
              SolveStatus::interrupted);
    waitForBackgroundRuns();
    EXPECT_EQ(backgroundRunsGoing(), 0);
    EXPECT_TRUE(std::all_of(x.begin(), x.end(), [](double v) { return v == 7.0; }));
}

TEST(SolveSystem, ComplexSystem) {
    // [[2, i], [1, 1]] x = [2 + i; 2] has x = [1; 1].
    const double a[] = {2, 0, 0, 1, 1, 0, 1, 0}, b[] = {2, 1, 2, 0};
    double x[4];
    ASSERT_EQ(solveSystemComplex(a, 2, b, 1, x, epsilon), SolveStatus::ok);
    EXPECT_NEAR(x[0], 1, 1e-15);
    EXPECT_NEAR(x[1], 0, 1e-15);
    EXPECT_NEAR(x[2], 1, 1e-15);
    EXPECT_NEAR(x[3], 0, 1e-15);
    // The second row, 2 + 2i and 4 + 4i, is twice the first, 1 + i and 2 + 2i.
    const double singular[] = {1, 1, 2, 2, 2, 2, 4, 4};
    EXPECT_EQ(solveSystemComplex(singular, 2, b, 1, x, epsilon), SolveStatus::singular);
}

}  // namespace

}  // namespace kalix
