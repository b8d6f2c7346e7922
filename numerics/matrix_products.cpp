// Dense products through BLAS or plain sums, and products that skip zero
// factors.
#include "numerics/matrix_products.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "numerics/blas_library.h"
#include "numerics/complex_pairs.h"
#include "numerics/interruption_poll.h"
#include "numerics/intervals.h"

namespace kalix {

namespace {

// --- plain sums ----------------------------------------------------------------

// Elements of a factor as the arithmetic E of the product.
inline double realAt(const ProductFactor& f, int64_t at) { return f.data[at]; }

inline ComplexPair complexAt(const ProductFactor& f, int64_t at) {
    if (f.width == 1) return {f.data[at], 0.0};
    return {f.data[2 * at], f.data[2 * at + 1]};
}

// An interval element, as the pair (lower, upper) in a ComplexPair's place.
inline ComplexPair boundsAt(const ProductFactor& f, int64_t at) {
    return {f.data[at * f.width], f.data[at * f.width + f.width - 1]};
}

struct RealSums {
    static double at(const ProductFactor& f, int64_t k) { return realAt(f, k); }
    static void add(double& sum, double x, double y) { sum += x * y; }
};

struct ComplexSums {
    static ComplexPair at(const ProductFactor& f, int64_t k) { return complexAt(f, k); }
    static void add(ComplexPair& sum, ComplexPair x, ComplexPair y) { sum = sum + x * y; }
};

struct IntervalSums {
    static ComplexPair at(const ProductFactor& f, int64_t k) { return boundsAt(f, k); }
    static void add(ComplexPair& sum, ComplexPair x, ComplexPair y) {
        double lo, hi;
        multiplyIntervalBounds(x.re, x.im, y.re, y.im, &lo, &hi);
        addIntervalBounds(sum.re, sum.im, lo, hi, &sum.re, &sum.im);
    }
};

// c = a b, each entry summed from 0 in the order of k, row by row.
template <typename S, typename E>
ProductStatus sumPlainly(const ProductFactor& a, const ProductFactor& b, E* c,
                         bool (*interrupted)()) {
    const int n = a.rows, k = a.columns, m = b.columns;
    InterruptionPoll poll(interrupted);
    for (int i = 0; i < n; i++) {
        E* row = c + int64_t(i) * m;
        std::fill(row, row + m, E{});
        for (int l = 0; l < k; l++) {
            const E x = S::at(a, int64_t(i) * k + l);
            const int64_t bl = int64_t(l) * m;
            for (int j = 0; j < m; j++) S::add(row[j], x, S::at(b, bl + j));
        }
        if (i + 1 < n && poll.after(int64_t(k) * m + 1)) return ProductStatus::interrupted;
    }
    return ProductStatus::ok;
}

inline bool holdsNan(double x) { return std::isnan(x); }
inline bool holdsNan(ComplexPair z) { return std::isnan(z.re) || std::isnan(z.im); }

// BLAS reaches the values of the sums, but a NaN may arise from other steps
// than the sums in order (its complex product scales by alpha = 1, which
// turns inf + NaN i into NaN + NaN i), and its sign may differ: the entries
// that hold NaN are summed again in the order of k.
template <typename S, typename E>
ProductStatus sumNanEntriesAgain(const ProductFactor& a, const ProductFactor& b, E* c,
                                 bool (*interrupted)()) {
    const int n = a.rows, k = a.columns, m = b.columns;
    InterruptionPoll poll(interrupted);
    for (int i = 0; i < n; i++) {
        E* row = c + int64_t(i) * m;
        int64_t operations = m;
        for (int j = 0; j < m; j++) {
            if (!holdsNan(row[j])) continue;
            E sum{};
            for (int l = 0; l < k; l++)
                S::add(sum, S::at(a, int64_t(i) * k + l), S::at(b, int64_t(l) * m + j));
            row[j] = sum;
            operations += k;
        }
        if (i + 1 < n && poll.after(operations)) return ProductStatus::interrupted;
    }
    return ProductStatus::ok;
}

// --- BLAS in panels ---------------------------------------------------------------

// Below this many terms a product is summed plainly: BLAS would save
// little, and a small product keeps the order of its terms.
constexpr int64_t smallProduct = int64_t(1) << 16;

// One side of a panel: `side` (of `size`), made no shorter than the
// shortest side unless the size is, then evened out over the panels.
int panelSide(int64_t side, int size, int shortest) {
    side = std::clamp<int64_t>(side, std::min(size, shortest), size);
    const int64_t count = (size + side - 1) / side;
    return int((size + count - 1) / count);
}

// Calls `multiply(i0, rows, j0, columns, l0, depth)` for the panels of the
// n x m result over the depth k: the rows are cut first, then the columns,
// then the depth, until a panel has at most `panels.work / weight` terms.
// The panels of one place in the result follow each other in the order of
// the depth. Asks `interrupted` between panels.
template <typename Multiply>
ProductStatus multiplyInPanels(int n, int k, int m, int weight, ProductPanels panels,
                               bool (*interrupted)(), Multiply multiply) {
    const int64_t work = std::max<int64_t>(1, panels.work / weight);
    int rows = n, columns = m, depth = k;
    if (int64_t(rows) * columns * depth > work)
        rows = panelSide(work / (int64_t(columns) * depth), n, panels.shortestSide);
    if (int64_t(rows) * columns * depth > work)
        columns = panelSide(work / (int64_t(rows) * depth), m, panels.shortestSide);
    if (int64_t(rows) * columns * depth > work)
        depth = panelSide(work / (int64_t(rows) * columns), k, panels.shortestSide);
    for (int i0 = 0; i0 < n; i0 += rows)
        for (int j0 = 0; j0 < m; j0 += columns)
            for (int l0 = 0; l0 < k; l0 += depth) {
                multiply(i0, std::min(rows, n - i0), j0, std::min(columns, m - j0), l0,
                         std::min(depth, k - l0));
                const bool last = i0 + rows >= n && j0 + columns >= m && l0 + depth >= k;
                if (!last && interrupted && interrupted()) return ProductStatus::interrupted;
            }
    return ProductStatus::ok;
}

// A factor as (re, im) pairs: its own data, or its real elements with
// imaginary parts 0 in `store`. Null when the store cannot be had.
const ComplexPair* complexPairs(const ProductFactor& f, std::vector<ComplexPair>& store) {
    if (f.width == 2) return asPairs(f.data);
    try {
        store.resize(size_t(f.rows) * size_t(f.columns));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    for (size_t e = 0; e < store.size(); e++) store[e] = {f.data[e], 0.0};
    return store.data();
}

bool small(const ProductFactor& a, const ProductFactor& b) {
    return int64_t(a.rows) * a.columns * b.columns < smallProduct;
}

// --- products skipping zeros -----------------------------------------------------------

// Row i of c from column `from` on; the terms of each entry are added in
// the order of k.
template <typename E>
void multiplyRow(const E* a, int i, int k, const E* b, int m, int from, E* c) {
    E* row = c + int64_t(i) * m;
    std::fill(row + from, row + m, E{});
    const E* ai = a + int64_t(i) * k;
    for (int l = 0; l < k; l++) {
        const E f = ai[l];
        if (isZero(f)) continue;
        const E* bl = b + int64_t(l) * m;
        for (int j = from; j < m; j++)
            if (!isZero(bl[j])) row[j] += f * bl[j];
    }
}

template <typename E>
ProductStatus multiplySkipping(const E* a, int n, int k, const E* b, int m, E* c,
                               bool (*interrupted)()) {
    InterruptionPoll poll(interrupted);
    for (int i = 0; i < n; i++) {
        multiplyRow(a, i, k, b, m, 0, c);
        if (i + 1 < n && poll.after(int64_t(k) * m + 1)) return ProductStatus::interrupted;
    }
    return ProductStatus::ok;
}

template <typename E>
ProductStatus multiplySymmetric(const E* a, int n, int k, const E* b, E* c, bool (*interrupted)()) {
    InterruptionPoll poll(interrupted);
    for (int i = 0; i < n; i++) {
        multiplyRow(a, i, k, b, n, i, c);
        if (i + 1 < n && poll.after(int64_t(k) * (n - i) + 1)) return ProductStatus::interrupted;
    }
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++) c[int64_t(j) * n + i] = conjugate(c[int64_t(i) * n + j]);
    return ProductStatus::ok;
}

}  // namespace

ProductStatus multiplyReal(ProductFactor a, ProductFactor b, double* c, bool (*interrupted)(),
                           ProductPanels panels) {
    const BlasLibrary* blas = small(a, b) ? nullptr : blasLibrary();
    if (!blas) return sumPlainly<RealSums>(a, b, c, interrupted);
    const int k = a.columns, m = b.columns;
    const ProductStatus status = multiplyInPanels(
        a.rows, k, m, 1, panels, interrupted,
        [&](int i0, int rows, int j0, int columns, int l0, int depth) {
            blas->dgemm(cblasRowMajor, cblasNoTransposition, cblasNoTransposition, rows, columns,
                        depth, 1.0, a.data + int64_t(i0) * k + l0, k, b.data + int64_t(l0) * m + j0,
                        m, l0 == 0 ? 0.0 : 1.0, c + int64_t(i0) * m + j0, m);
        });
    if (status != ProductStatus::ok) return status;
    return sumNanEntriesAgain<RealSums>(a, b, c, interrupted);
}

ProductStatus multiplyComplex(ProductFactor a, ProductFactor b, double* c, bool (*interrupted)(),
                              ProductPanels panels) {
    const BlasLibrary* blas = small(a, b) ? nullptr : blasLibrary();
    std::vector<ComplexPair> aStore, bStore;
    const ComplexPair* x = blas ? complexPairs(a, aStore) : nullptr;
    const ComplexPair* y = x ? complexPairs(b, bStore) : nullptr;
    ComplexPair* z = asPairs(c);
    if (!y) return sumPlainly<ComplexSums>(a, b, z, interrupted);
    const int k = a.columns, m = b.columns;
    const ComplexPair one{1, 0}, zero{0, 0};
    const ProductStatus status = multiplyInPanels(
        a.rows, k, m, 4, panels, interrupted,
        [&](int i0, int rows, int j0, int columns, int l0, int depth) {
            blas->zgemm(cblasRowMajor, cblasNoTransposition, cblasNoTransposition, rows, columns,
                        depth, &one, x + int64_t(i0) * k + l0, k, y + int64_t(l0) * m + j0, m,
                        l0 == 0 ? &zero : &one, z + int64_t(i0) * m + j0, m);
        });
    if (status != ProductStatus::ok) return status;
    return sumNanEntriesAgain<ComplexSums>(a, b, z, interrupted);
}

ProductStatus multiplyIntervals(ProductFactor a, ProductFactor b, double* c,
                                bool (*interrupted)()) {
    return sumPlainly<IntervalSums>(a, b, asPairs(c), interrupted);
}

ProductStatus multiplySkippingZerosReal(const double* a, int n, int k, const double* b, int m,
                                        double* c, bool (*interrupted)()) {
    return multiplySkipping(a, n, k, b, m, c, interrupted);
}

ProductStatus multiplySkippingZerosComplex(const double* a, int n, int k, const double* b, int m,
                                           double* c, bool (*interrupted)()) {
    return multiplySkipping(asPairs(a), n, k, asPairs(b), m, asPairs(c), interrupted);
}

ProductStatus multiplySymmetricReal(const double* a, int n, int k, const double* b, double* c,
                                    bool (*interrupted)()) {
    return multiplySymmetric(a, n, k, b, c, interrupted);
}

ProductStatus multiplySymmetricComplex(const double* a, int n, int k, const double* b, double* c,
                                       bool (*interrupted)()) {
    return multiplySymmetric(asPairs(a), n, k, asPairs(b), asPairs(c), interrupted);
}

}  // namespace kalix
