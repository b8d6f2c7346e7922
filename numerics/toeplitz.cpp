// Toeplitz matrices and the Levinson recursion.
#include "numerics/toeplitz.h"

#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "numerics/interruption_poll.h"

namespace kalix {

// Entry (i, j) is t[n - 1 + j - i], so with n = 3 row 0 is t[2], t[3], t[4] and row 2 is t[0],
// t[1], t[2].
void buildToeplitz(const double* t, int n, double* matrix) {
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) matrix[int64_t(i) * n + j] = t[n - 1 + j - i];
}

// The arrays are used 1-based, with r[k] = t[2n - 1 - k], so that
// T(i, j) = r[n + i - j].
ToeplitzStatus solveToeplitz(const double* t, int n, const double* b1, double* x1, double epsilon,
                             bool (*interrupted)()) {
    std::vector<double> rv, gv, hv;
    // The work arrays are the only allocation, so a failed one returns noMemory before anything is
    // written to x.
    try {
        rv.resize(size_t(2) * n);
        gv.resize(size_t(n) + 1);
        hv.resize(size_t(n) + 1);
    } catch (const std::bad_alloc&) {
        return ToeplitzStatus::noMemory;
    }
    // r spans 2n values so that indices 1 .. 2n - 1 fit, and g and h span n + 1 values for indices
    // 1 .. n; index 0 of each is never read.
    double* r = rv.data();
    double* g = gv.data();
    double* h = hv.data();
    const double* b = b1 - 1;
    double* x = x1 - 1;
    // With n = 2 this gives r[1] = t[2], r[2] = t[1] and r[3] = t[0], so r[n] is always the main
    // diagonal.
    for (int k = 1; k <= 2 * n - 1; k++) r[k] = t[2 * n - 1 - k];
    if (std::fabs(r[n]) < epsilon) return ToeplitzStatus::singular;
    x[1] = b[1] / r[n];
    // For n = 1 this returns before g[1] would read r[0], which is never set.
    if (n == 1) return ToeplitzStatus::ok;
    g[1] = r[n - 1] / r[n];
    h[1] = r[n + 1] / r[n];
    InterruptionPoll poll(interrupted);
    // Pass m extends x from the first m unknowns to the first m + 1, and g and h to order m + 1;
    // the only ways out are the returns.
    for (int m = 1;; m++) {
        // The cost passed to the poll grows with m because pass m does O(m) work.
        if (poll.after(5 * int64_t(m))) return ToeplitzStatus::interrupted;
        const int m1 = m + 1;
        double sxn = -b[m1], sd = -r[n];
        for (int j = 1; j <= m; j++) {
            sxn += r[n + m1 - j] * x[j];
            sd += r[n + m1 - j] * g[m - j + 1];
        }
        if (std::fabs(sd) < epsilon) return ToeplitzStatus::singular;
        // sd is the pivot of this order, and the new last unknown is the residual of row m + 1
        // divided by it.
        x[m1] = sxn / sd;
        for (int j = 1; j <= m; j++) x[j] -= x[m1] * g[m - j + 1];
        // The last pass returns here, so g and h are never extended to order n.
        if (m1 == n) return ToeplitzStatus::ok;
        double sgn = -r[n - m1], shn = -r[n + m1], sgd = -r[n];
        for (int j = 1; j <= m; j++) {
            sgn += r[n + j - m1] * g[j];
            shn += r[n + m1 - j] * h[j];
            sgd += r[n + j - m1] * h[m - j + 1];
        }
        if (std::fabs(sgd) < epsilon) return ToeplitzStatus::singular;
        const double pp = g[m1] = sgn / sgd;
        const double qq = h[m1] = shn / sd;
        // g and h are updated in place from both ends at once, j and k = m + 1 - j, so all four
        // old values are saved before any is written. For odd m the middle pair has j == k and
        // both writes store the same value.
        for (int j = 1; j <= (m + 1) / 2; j++) {
            const int k = m + 1 - j;
            const double pt1 = g[j], pt2 = g[k], qt1 = h[j], qt2 = h[k];
            g[j] = pt1 - pp * qt2;
            g[k] = pt2 - pp * qt1;
            h[j] = qt1 - qq * pt2;
            h[k] = qt2 - qq * pt1;
        }
    }
}

}  // namespace kalix
