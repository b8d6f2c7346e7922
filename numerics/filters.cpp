// Recursive filters and folds.
#include "numerics/filters.h"

#include <cstdint>

namespace kalix {

// Outputs are made in increasing l since each reads up to na - 1 earlier ones; before r(0) they
// come from the end of y, so l = 0, k = 1 reads y[ny - 1]. With nb = 3 and nx = 5 there are three
// outputs, r(0) from x(2), x(1), x(0).
bool filterReal(const double* b, int nb, const double* a, int na, const double* x, int nx,
                const double* y, int ny, double* r, Interrupted interrupted) {
    InterruptionPoll poll(interrupted);
    const int length = nx - nb + 1;
    for (int l = 0; l < length; l++) {
        // The work of one output, nb + na products, is widened to int64_t so the sum cannot
        // overflow int.
        if (poll.after(int64_t(nb) + na)) return false;
        double s = 0;
        for (int p = 0; p < nb; p++) s += b[p] * x[nb - 1 + l - p];
        for (int k = 1; k < na; k++) {
            const int t = l - k;
            s = s - (t >= 0 ? r[t] : y[ny + t]) * a[k];
        }
        r[l] = s / a[0];
    }
    return true;
}

namespace {

// s += u v, s -= u v on (re, im) pairs.
void addProduct(double* s, const double* u, const double* v) {
    s[0] += u[0] * v[0] - u[1] * v[1];
    s[1] += u[0] * v[1] + u[1] * v[0];
}
void subtractProduct(double* s, const double* u, const double* v) {
    s[0] = s[0] - (u[0] * v[0] - u[1] * v[1]);
    s[1] = s[1] - (u[0] * v[1] + u[1] * v[0]);
}

}  // namespace

bool filterComplex(const double* b, int nb, const double* a, int na, const double* x, int nx,
                   const double* y, int ny, double* r, Interrupted interrupted) {
    InterruptionPoll poll(interrupted);
    const int length = nx - nb + 1;
    // h is |a(0)|^2, the same for every output, and r = s conj(a(0)) / h. For a(0) = (0, 2), h = 4
    // and s = (2, 0) give (0, -1), which is 2 / 2i.
    const double h = a[0] * a[0] + a[1] * a[1];
    for (int l = 0; l < length; l++) {
        // Four real products for each complex one, against one in the real filter.
        if (poll.after(4 * (int64_t(nb) + na))) return false;
        double s[2] = {0, 0};
        for (int p = 0; p < nb; p++) addProduct(s, b + 2 * p, x + 2 * (nb - 1 + l - p));
        for (int k = 1; k < na; k++) {
            const int t = l - k;
            // Start values are pairs too, so y(ny + t) begins at double 2 (ny + t).
            subtractProduct(s, t >= 0 ? r + 2 * t : y + 2 * (ny + t), a + 2 * k);
        }
        r[2 * l] = (s[0] * a[0] + s[1] * a[1]) / h;
        r[2 * l + 1] = (a[0] * s[1] - s[0] * a[1]) / h;
    }
    return true;
}

namespace {

// The fold with A's elements of `widthA` doubles and B's of `widthB`.
template <int widthA, int widthB>
bool fold(const double* a, int ra, int ca, const double* b, int rb, int cb, double* out,
          Interrupted interrupted) {
    InterruptionPoll poll(interrupted);
    const int rows = ra - rb + 1, columns = ca - cb + 1;
    // Products per output element: rb cb, times four for complex by complex and two for complex by
    // real.
    const int64_t cost = int64_t(rb) * cb * widthA * widthB;
    for (int i = 0; i < rows; i++) {
        // Each output element is as wide as A's, so out steps by widthA.
        for (int j = 0; j < columns; j++, out += widthA) {
            if (poll.after(cost)) return false;
            double s[2] = {0, 0};
            for (int k = 0; k < rb; k++) {
                // Row i + k of A from column j, and row k of B; offsets in int64_t so large arrays
                // do not overflow int.
                const double* u = a + (int64_t(i + k) * ca + j) * widthA;
                const double* v = b + int64_t(k) * cb * widthB;
                for (int l = 0; l < cb; l++, u += widthA, v += widthB) {
                    // widthA and widthB are template constants, so each instance keeps one branch;
                    // widthA == 1 occurs only with widthB == 1.
                    if (widthA == 1) {
                        s[0] += u[0] * v[0];
                    } else if (widthB == 1) {
                        s[0] += u[0] * v[0];
                        s[1] += u[1] * v[0];
                    } else {
                        addProduct(s, u, v);
                    }
                }
            }
            out[0] = s[0];
            // Only complex A has an imaginary part.
            if (widthA == 2) out[1] = s[1];
        }
    }
    return true;
}

}  // namespace

bool foldReal(const double* a, int ra, int ca, const double* b, int rb, int cb, double* out,
              Interrupted interrupted) {
    return fold<1, 1>(a, ra, ca, b, rb, cb, out, interrupted);
}

bool foldComplexReal(const double* a, int ra, int ca, const double* b, int rb, int cb, double* out,
                     Interrupted interrupted) {
    return fold<2, 1>(a, ra, ca, b, rb, cb, out, interrupted);
}

bool foldComplex(const double* a, int ra, int ca, const double* b, int rb, int cb, double* out,
                 Interrupted interrupted) {
    return fold<2, 2>(a, ra, ca, b, rb, cb, out, interrupted);
}

}  // namespace kalix
