#!/usr/bin/python3
"""Writes the transcripts whose expected values come from mpmath: the
inverse distributions and Student's t in their tails, complex powers of
small and huge bases, and least squares fits. Run by hand (it needs
python3-mpmath, and takes some minutes), then run each written .k through
build/kalix to make its .out, and look at it: every check prints [] (no row
off) or 1.

Usage: tests/reference/tail_references.py [TESTS-FOLDER]
"""
import math
import os
import random
import sys

import mpmath as M

M.mp.prec = 180
HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(HERE)
HEADER = ("// Written by tests/reference/tail_references.py: the reference values\n"
          "// are mpmath's (180 bits) at the same doubles.\n")


def number(x):
    return repr(float(x)).replace("inf", "inf")


def table(name, rows):
    lines = [f"{name} = [ ..."]
    lines += ["  " + ", ".join(number(v) for v in row) + "; ..." for row in rows]
    lines.append("  ];")
    return "\n".join(lines) + "\n"


# --- distribution functions at 180 bits ------------------------------------

def t_tail_quadrature(u, n):
    """The lower tail at -u by Gauss-Legendre on pieces as long as the
    density's decay length (the hypergeometric series does not converge
    for many degrees of freedom)."""
    c = M.loggamma((n + 1) / 2) - M.loggamma(n / 2) - M.log(n * M.pi) / 2
    f = lambda s: M.exp(c - (n + 1) / 2 * M.log1p(s * s / n))
    step = (n + u * u) / ((n + 1) * max(u, M.mpf(1) / 10))
    points = ([u + step * k / 4 for k in range(41)] + [u + step * k for k in range(11, 80, 2)]
              + [u + step * 80 * 2 ** k for k in range(1, 40)])
    return M.quad(f, points, method="gauss-legendre")


def t_lower(t, n):
    t, n = M.mpf(t), M.mpf(n)
    try:
        half = M.betainc(n / 2, M.mpf(1) / 2, 0, n / (n + t * t), regularized=True) / 2
    except Exception:
        half = t_tail_quadrature(abs(t), n)
    return half if t < 0 else 1 - half


def chi_upper(x, n):
    return M.gammainc(M.mpf(n) / 2, M.mpf(x) / 2, M.inf, regularized=True)


def beta_lower(x, a, b):
    return M.betainc(a, b, 0, x, regularized=True)


def binomial_lower(k, n, p):  # P(X <= k)
    return M.betainc(n - k, k + 1, 0, 1 - M.mpf(p), regularized=True)


def f_upper(x, d1, d2):
    x = M.mpf(x)
    return M.betainc(M.mpf(d2) / 2, M.mpf(d1) / 2, 0, d2 / (d2 + d1 * x), regularized=True)


def bisect(f, target, lo, hi, rising, geometric=False):
    """The x in [lo, hi] with f(x) = target, f monotone."""
    target, lo, hi = M.mpf(target), M.mpf(lo), M.mpf(hi)
    for _ in range(2000):
        mid = M.sqrt(lo * hi) if geometric and lo > 0 else (lo + hi) / 2
        if (f(mid) < target) == rising:
            lo = mid
        else:
            hi = mid
        if hi - lo <= abs(mid) * M.mpf(2) ** -150:
            break
    return (lo + hi) / 2


def bracket(f, target, rising):
    """lo < hi, both positive, around the x where f(x) = target."""
    lo = hi = M.mpf(1)
    while (f(hi) < target) == rising:
        hi *= 16
    while (f(lo) < target) != rising:
        lo /= 16
    return lo, hi


def inverse_t(p, n):
    q = min(M.mpf(p), 1 - M.mpf(p))
    f = lambda u: t_lower(-u, n)
    lo, hi = bracket(f, q, False)
    u = bisect(f, q, lo, hi, False, True)
    return -u if p < 0.5 else u


def inverse_chi(y, n):
    f = lambda x: chi_upper(x, n)
    lo, hi = bracket(f, y, False)
    return bisect(f, y, lo, hi, False, True)


def inverse_beta(y, a, b):
    f = lambda x: beta_lower(x, a, b)
    lo = M.mpf(1) / 2
    while f(lo) > y:
        lo /= M.mpf(10) ** 10
    return bisect(f, y, lo, 1, True, True)


def inverse_binomial(k, n, y):
    f = lambda p: binomial_lower(k, n, p)
    lo = M.mpf(1) / 2
    while f(lo) < y:
        lo /= M.mpf(10) ** 5
    return bisect(f, y, lo, 1, False, True)


def inverse_f(y, d1, d2):
    f = lambda x: f_upper(x, d1, d2)
    lo, hi = bracket(f, y, False)
    return bisect(f, y, lo, hi, False, True)


def inverse_normal(y):
    return bisect(M.ncdf, y, -40, 40, True)


SMALLEST = 2.2250738585072014e-308


def rows_of(arguments, reference):
    rows = []
    for args in arguments:
        value = reference(*args)
        if abs(value) >= SMALLEST:  # references below the doubles are left out
            rows.append(list(args) + [value])
    return rows


def distributions():
    P = [1e-300, 1e-100, 1e-20, 1e-10, 1e-5, 0.01, 0.1, 0.3, 0.7, 0.99, 1 - 1e-10]
    t = rows_of([(p, n) for n in [1, 2, 3, 5, 10, 30, 100, 1000, 10000, 100000, 1000000]
                 for p in P], inverse_t)
    Y = [1e-300, 1e-100, 1e-20, 1e-10, 0.01, 0.5, 0.99, 1 - 1e-10]
    chi = rows_of([(y, n) for n in [1, 2, 5, 10, 100, 1000, 100000] for y in Y], inverse_chi)
    beta = rows_of([(y, a, b) for a, b in [(0.5, 0.5), (1, 1), (2, 3), (10, 0.1), (0.1, 10),
                                           (1e4, 2), (1000, 2), (100, 100), (1e-3, 1)]
                    for y in [1e-300, 1e-20, 1e-5, 0.1, 0.5, 0.9, 1 - 1e-10]], inverse_beta)
    binomial = rows_of([(k, n, y) for k, n in [(0, 10), (1, 1000), (10, 20), (5, 100), (99, 100),
                                               (500, 1000), (0, 1000000), (3, 100000),
                                               (20, 1000000)]
                        for y in [1e-100, 1e-30, 1e-5, 0.1, 0.5, 0.9, 1 - 1e-10]],
                       inverse_binomial)
    f = rows_of([(y, d1, d2) for d1, d2 in [(1, 1), (2, 3), (5, 10), (100, 100), (1, 1000),
                                            (1000, 1)]
                 for y in [1e-100, 1e-10, 0.01, 0.5, 0.99, 1 - 1e-10]], inverse_f)
    normal = rows_of([(y,) for y in [1e-300, 1e-100, 1e-20, 1e-10, 0.01, 0.3, 0.9, 1 - 1e-10]],
                     inverse_normal)
    # Student's t forward where t^2 leaves the doubles (its leading term).
    far = rows_of([(-t, n) for n in [1, 2, 3, 5] for t in [1e100, 1e155, 1e200, 3e299]],
                  t_lower)
    text = HEADER + """// Each inverse distribution against the solution of its equation, where
// the problem is well-conditioned: every row within 1e-12 relative (each
// check prints the rows that are off: [] when none is).
"""
    text += table("T", t) + "r = invtdis(T[:,1], T[:,2]);\n"
    text += "nonzeros((abs(r - T[:,3]) > 1e-12 * abs(T[:,3]))')\n"
    text += table("C", chi) + "r = invchicdis(C[:,1], C[:,2]);\n"
    text += "nonzeros((abs(r - C[:,3]) > 1e-12 * abs(C[:,3]))')\n"
    text += table("B", beta) + "r = invbetai(B[:,1], B[:,2], B[:,3]);\n"
    text += "nonzeros((abs(r - B[:,4]) > 1e-12 * abs(B[:,4]))')\n"
    text += table("N", binomial) + "r = invpbindis(N[:,1], N[:,2], N[:,3]);\n"
    text += "nonzeros((abs(r - N[:,4]) > 1e-12 * abs(N[:,4]))')\n"
    text += table("F", f)
    text += ("r = zeros(rows(F), 1);\n"
             "loop 1 to rows(F); r[#] = invfcdis(F[#,1], F[#,2], F[#,3]); end;\n"
             "nonzeros((abs(r - F[:,4]) > 1e-12 * abs(F[:,4]))')\n")
    text += table("G", normal) + "r = invnormaldis(G[:,1]);\n"
    text += "nonzeros((abs(r - G[:,2]) > 1e-12 * abs(G[:,2]))')\n"
    text += "// Student's t where t^2 leaves the doubles: its leading term.\n"
    text += table("S", far) + "r = tdis(S[:,1], S[:,2]);\n"
    text += "nonzeros((abs(r - S[:,3]) > 1e-13 * abs(S[:,3]))')\n"
    with open(os.path.join(TESTS, "lang", "distributions", "inverse_tails.k"), "w") as out:
        out.write(text)


# --- complex powers ------------------------------------------------------

def powers():
    random.seed(7)
    cases = [(1e-13, 1e-13, 0.5, 0), (-1e-13, 0, 1 / 3, 0), (0, 1e-12, 1, 1), (1e-13, 0, 2, 0),
             (1e300, 0, 1e-13, 0)]
    for e in range(-300, 301, 25):
        m = 10.0 ** e * random.uniform(0.5, 2)
        angle = random.uniform(-math.pi, math.pi)
        z = (m * math.cos(angle), m * math.sin(angle))
        for w in [(0.5, 0), (1 / 3, 0), (-0.7, 0), (1.0, 1.0), (0.3, -2.0), (1e-13, 0), (3, 0),
                  (random.uniform(-2, 2), random.uniform(-2, 2))]:
            cases.append(z + w)
    rows = []
    for zr, zi, wr, wi in cases:
        value = M.power(M.mpc(zr, zi), M.mpc(wr, wi))
        if SMALLEST <= abs(value) <= 1.7e308:
            rows.append([zr, zi, wr, wi, value.real, value.imag])
    text = HEADER + """// z^w for bases from 1e-300 to 1e300 and real and complex exponents:
// within 1e-15 of |z^w| (a few units in its last place).
"""
    text += table("P", rows)
    text += ("z = P[:,1] + 1i * P[:,2]; w = P[:,3] + 1i * P[:,4]; R = P[:,5] + 1i * P[:,6];\n"
             "nonzeros((abs(z^w - R) > 1e-15 * abs(R))')\n")
    with open(os.path.join(TESTS, "lang", "math", "complex_power_tails.k"), "w") as out:
        out.write(text)


# --- least squares -------------------------------------------------------

def least_squares():
    # exp(x) at 50 points (0:49)/49 by a polynomial of degree 5: the
    # solution of the normal equations taken at 180 bits from the same
    # doubles (x^k by pow, as Kalix forms them).
    xs = [i / 49 for i in range(50)]
    A = M.matrix([[x ** k for k in range(6)] for x in xs])
    b = M.matrix([math.exp(x) for x in xs])
    c = M.lu_solve(A.T * A, A.T * b)
    text = HEADER + """// Least squares by fit: the polynomial of degree 5 nearest exp at 50
// points of [0, 1] (the condition of A is 3.5e3), against its
// coefficients at 180 bits: a QR factorisation (LAPACK's too) comes within
// about 1e-11, the normal equations within 1e-8.
"""
    text += table("c", [[c[k]] for k in range(6)])
    text += ("x = (0:49)' / 49; A = x^(0:5); b = exp(x);\n"
             "max(abs(fit(A, b) - c)' / abs(c)') < 1e-10\n")
    with open(os.path.join(TESTS, "lang", "linalg", "least_squares_reference.k"), "w") as out:
        out.write(text)


if __name__ == "__main__":
    least_squares()
    powers()
    distributions()
