// Hessenberg form and characteristic polynomial.
#include "numerics/hessenberg.h"

#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "numerics/complex_pairs.h"
#include "numerics/interruption_poll.h"

namespace kalix {

namespace {

// Element (i, j) of the matrix seen through the index vector.
template <typename E>
struct Indexed {
    E* a;
    int n;
    // Maps a position in the Hessenberg form to a stored row and column. One vector serves both,
    // so an exchange in it moves a row and its column together, as a similarity needs.
    const int* order;
    // The product is taken in 64 bits so that an n above about 46341 cannot overflow the offset.
    E& operator()(int i, int j) const { return a[int64_t(order[i]) * n + order[j]]; }
};

template <typename E>
bool reduce(E* a, int n, double epsilon, int* order, bool (*interrupted)()) {
    InterruptionPoll poll(interrupted);
    for (int i = 0; i < n; i++) order[i] = i;
    const Indexed<E> h{a, n, order};
    for (int j = 0; j + 2 < n; j++) {
        int p = j + 1;
        double best = magnitude(h(j + 1, j));
        for (int i = j + 2; i < n; i++) {
            const double v = magnitude(h(i, j));
            if (v > best) {
                best = v;
                p = i;
            }
        }
        // Nothing is large enough to pivot on, so the column is left unreduced rather than divided
        // by a tiny value.
        if (best < epsilon) continue;
        if (p != j + 1) std::swap(order[j + 1], order[p]);
        const E pivot = h(j + 1, j);
        E* pivotRow = a + int64_t(order[j + 1]) * n;
        const int pivotColumn = order[j + 1];
        for (int k = j + 2; k < n; k++) {
            // The multiplier is stored negated where the eliminated entry was. Row k then gains f
            // times the pivot row only from column j + 1 on, since column j now holds f.
            const E f = -(h(k, j) / pivot);
            h(k, j) = f;
            E* row = a + int64_t(order[k]) * n;
            for (int m = j + 1; m < n; m++) row[order[m]] += f * pivotRow[order[m]];
            const int column = order[k];
            // The inverse transformation subtracts f times column k from the pivot column in every
            // stored row. Raw row indices suffice here because every row is touched.
            for (int m = 0; m < n; m++) {
                E* r = a + int64_t(m) * n;
                r[pivotColumn] -= f * r[column];
            }
            if (poll.after(2 * int64_t(n))) return false;
        }
    }
    return true;
}

template <typename E>
CharpolyStatus charpoly(E* a, int n, double epsilon, E* coefficients, bool (*interrupted)()) {
    // An empty matrix has the polynomial 1, so `coefficients` still needs one entry.
    if (n <= 0) {
        coefficients[0] = unitOf<E>();
        return CharpolyStatus::ok;
    }
    std::vector<int> order;
    try {
        order.resize(size_t(n));
    } catch (const std::bad_alloc&) {
        return CharpolyStatus::noMemory;
    }
    if (!reduce(a, n, epsilon, order.data(), interrupted)) return CharpolyStatus::interrupted;
    InterruptionPoll poll(interrupted);
    const Indexed<E> h{a, n, order.data()};
    h(0, 0) = -h(0, 0);
    // Column i ends up holding the coefficients of the characteristic polynomial of the leading (i
    // + 1)-square block, constant term first and without the leading 1. For [[a, b], [c, d]],
    // column 1 becomes (ad - bc, -(a + d)).
    for (int i = 1; i < n; i++) {
        h(0, i) = -h(0, i);
        for (int j = 1; j <= i; j++) {
            const E s = h(j, j - 1);
            const E t = -h(j, i);
            for (int k = 0; k < j; k++) h(k, i) = h(k, i) * s + h(k, j - 1) * t;
            h(j, i) = t;
        }
        for (int j = 0; j < i; j++) h(j + 1, i) += h(j, i - 1);
        if (poll.after(int64_t(i) * i / 2 + 1)) return CharpolyStatus::interrupted;
    }
    for (int k = 0; k < n; k++) coefficients[k] = h(k, n - 1);
    coefficients[n] = unitOf<E>();
    return CharpolyStatus::ok;
}

}  // namespace

bool reduceHessenbergReal(double* a, int n, double epsilon, int* order, bool (*interrupted)()) {
    return reduce(a, n, epsilon, order, interrupted);
}

bool reduceHessenbergComplex(double* a, int n, double epsilon, int* order, bool (*interrupted)()) {
    return reduce(asPairs(a), n, epsilon, order, interrupted);
}

CharpolyStatus computeCharpolyReal(double* a, int n, double epsilon, double* coefficients,
                                   bool (*interrupted)()) {
    return charpoly(a, n, epsilon, coefficients, interrupted);
}

CharpolyStatus computeCharpolyComplex(double* a, int n, double epsilon, double* coefficients,
                                      bool (*interrupted)()) {
    return charpoly(asPairs(a), n, epsilon, asPairs(coefficients), interrupted);
}

}  // namespace kalix
