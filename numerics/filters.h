// Recursive digital filters and two-dimensional folds on plain data.
// Complex data are (re, im) pairs. Each asks `interrupted` (may be null) as
// it goes and returns false, the output partly written, when it said stop.
#pragma once

#include "numerics/interruption_poll.h"

namespace kalix {

// The filter output r(l), l = 0 .. nx - nb, for the data point x(l + nb - 1):
//   s = sum over p = 0 .. nb-1 of b(p) x(nb - 1 + l - p), by increasing p,
//   s = s - w(l - k) a(k) for k = 1 .. na-1, w(t) = r(t) for t >= 0 and the
//       start value y(ny + t) for t < 0,
//   r(l) = s / a(0).
// Needs 1 <= nb < nx, na >= 1, ny >= na - 1 and a(0) != 0.
bool filterReal(const double* b, int nb, const double* a, int na, const double* x, int nx,
                const double* y, int ny, double* r, Interrupted interrupted = nullptr);
// The same in complex arithmetic; s / a(0) is s conj(a(0)) / |a(0)|^2.
bool filterComplex(const double* b, int nb, const double* a, int na, const double* x, int nx,
                   const double* y, int ny, double* r, Interrupted interrupted = nullptr);

// out(i, j) = sum over k (outer), l (inner) of A(i + k, j + l) B(k, l), for
// every place where B lies wholly inside A: out has (ra - rb + 1) x
// (ca - cb + 1) elements. B is neither mirrored nor conjugated.
bool foldReal(const double* a, int ra, int ca, const double* b, int rb, int cb, double* out,
              Interrupted interrupted = nullptr);
// Complex A with real B: each part of A's element times B's element.
bool foldComplexReal(const double* a, int ra, int ca, const double* b, int rb, int cb, double* out,
                     Interrupted interrupted = nullptr);
bool foldComplex(const double* a, int ra, int ca, const double* b, int rb, int cb, double* out,
                 Interrupted interrupted = nullptr);

}  // namespace kalix
