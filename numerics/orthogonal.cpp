// Givens rotations and Gram-Schmidt orthogonalisation.
#include "numerics/orthogonal.h"

#include <cmath>
#include <cstdint>

#include "numerics/complex_pairs.h"
#include "numerics/interruption_poll.h"

namespace kalix {

// Starting at `from` lets givensReduce skip the columns left of j, which are already zero in every
// row from the pivot row down.
void rotateRows(double* a, int columns, int from, int x, int y, double c, double s) {
    double* rowX = a + int64_t(x) * columns;
    double* rowY = a + int64_t(y) * columns;
    for (int k = from; k < columns; k++) {
        const double u = rowX[k], v = rowY[k];
        rowX[k] = u * c - v * s;
        rowY[k] = u * s + v * c;
    }
}

namespace {

// The rotation leaves -d over 0 in column j; both are stored exactly
// rather than with the rounding of x c - y s and x s + y c.
void setRotatedColumn(double* a, int m, int j, int x, int y, double d) {
    a[int64_t(x) * m + j] = -d;
    a[int64_t(y) * m + j] = 0;
}

}  // namespace

// Worked example: u = 3, v = 4 gives d = 5, c = -0.6, s = 0.8, so row x gets 3(-0.6) - 4(0.8) = -5
// and row y gets 3(0.8) + 4(-0.6) = 0.
void givensRotate(double* a, int m, double* b, int p, int j, int x, int y) {
    const double u = a[int64_t(x) * m + j], v = a[int64_t(y) * m + j];
    const double d = std::sqrt(u * u + v * v);
    // Returning here keeps -u / d and v / d from dividing by zero when both entries are zero.
    if (d == 0) return;
    rotateRows(a, m, 0, x, y, -u / d, v / d);
    rotateRows(b, p, 0, x, y, -u / d, v / d);
    // This must come after rotateRows, so the exact -d and 0 overwrite whatever rounding the
    // rotation left in column j.
    setRotatedColumn(a, m, j, x, y, d);
}

bool givensReduce(double* r, int n, int m, double* q, int p, double epsilon, double* flags,
                  bool (*interrupted)()) {
    InterruptionPoll poll(interrupted);
    // t is the next pivot row: the count of pivots found in earlier columns.
    int t = 0;
    for (int j = 0; j < m; j++) {
        for (int i = t + 1; i < n; i++) {
            // The poll is charged with the entries this rotation touches: m - j columns of r and p
            // columns of q.
            if (poll.after(int64_t(m) - j + p)) return false;
            const double u = r[int64_t(t) * m + j], v = r[int64_t(i) * m + j];
            const double d = std::sqrt(u * u + v * v);
            // A pair whose norm is at most epsilon is left unrotated, so a tiny entry can stay
            // below the pivot.
            if (d > epsilon) {
                rotateRows(r, m, j, t, i, -u / d, v / d);
                rotateRows(q, p, 0, t, i, -u / d, v / d);
                setRotatedColumn(r, m, j, t, i, d);
            }
        }
        // Once all n rows hold pivots, t equals n and every later column gets flag 0.
        if (t < n && std::fabs(r[int64_t(t) * m + j]) > epsilon) {
            flags[j] = 1;
            t++;
        } else {
            flags[j] = 0;
        }
    }
    return true;
}

namespace {

template <typename E>
bool gramSchmidt(const E* a, int rows, int columns, double epsilon, E* q, double* flags,
                 bool (*interrupted)()) {
    InterruptionPoll poll(interrupted);
    auto at = [columns](int i, int j) { return int64_t(i) * columns + j; };
    int accepted = 0;
    for (int j = 0; j < columns; j++) {
        flags[j] = 0;
        // With `rows` columns accepted they span the whole space, so the projections are skipped
        // and the column is zeroed.
        if (accepted == rows) {
            for (int i = 0; i < rows; i++) q[at(i, j)] = E{};
            continue;
        }
        for (int i = 0; i < rows; i++) q[at(i, j)] = a[at(i, j)];
        for (int p = 0; p < j; p++) {
            if (flags[p] == 0) continue;
            E s{};
            for (int i = 0; i < rows; i++) s += conjugate(q[at(i, p)]) * a[at(i, j)];
            for (int i = 0; i < rows; i++) q[at(i, j)] -= s * q[at(i, p)];
            // Each projection touches the column twice, once for the coefficient and once for the
            // subtraction, hence 2 * rows.
            if (poll.after(2 * int64_t(rows))) return false;
        }
        double sum = 0;
        for (int i = 0; i < rows; i++) sum += magnitudeSquared(q[at(i, j)]);
        const double norm = std::sqrt(sum);
        if (norm > epsilon) {
            for (int i = 0; i < rows; i++) q[at(i, j)] = q[at(i, j)] / norm;
            flags[j] = 1;
            accepted++;
        }
    }
    return true;
}

}  // namespace

bool gramSchmidtReal(const double* a, int rows, int columns, double epsilon, double* q,
                     double* flags, bool (*interrupted)()) {
    return gramSchmidt(a, rows, columns, epsilon, q, flags, interrupted);
}

bool gramSchmidtComplex(const double* a, int rows, int columns, double epsilon, double* q,
                        double* flags, bool (*interrupted)()) {
    return gramSchmidt(asPairs(a), rows, columns, epsilon, asPairs(q), flags, interrupted);
}

}  // namespace kalix
