// Matrix products on row-major arrays of doubles, or of (re, im) pairs for
// the complex twins.
//
// The dense product: real and complex matrices through BLAS when it can be
// opened, in panels so that a long product can be stopped between them;
// intervals by their own kernel, rounded outward.
//
// The products that skip zero factors: a term a(i, k) b(k, j) is added
// only when both factors are non-zero (a complex factor is zero when both
// parts are; NaN counts as non-zero), so zeros cost nothing and an
// infinite entry times a zero contributes nothing.
#pragma once

#include <cstdint>

namespace kalix {

enum class ProductStatus {
    ok,
    interrupted,  // `interrupted` answered true; the result is incomplete
};

// A factor of the dense product: rows x columns elements of `width`
// doubles each (1: real; 2: a complex pair, or the bounds of an interval).
struct ProductFactor {
    const double* data;
    int rows, columns, width;
};

// The size of the pieces a BLAS product is cut into: at most `work`
// multiply-adds each, unless that makes a side of a piece shorter than
// `shortestSide`. Between pieces `interrupted` is asked.
struct ProductPanels {
    int64_t work = int64_t(1) << 31;
    int shortestSide = 256;
};

// c (a.rows x b.columns) = a b for b.rows == a.columns; the sums of
// a(i, k) b(k, j) over k, from 0. Small products, and every product when
// BLAS cannot be opened, add the terms in the order of k; BLAS groups
// them in blocks of k. `interrupted` (may be null) is asked between panels
// (rows of the result on the plain path).
// Real: both factors of width 1.
ProductStatus multiplyReal(ProductFactor a, ProductFactor b, double* c, bool (*interrupted)(),
                           ProductPanels panels = {});
// Complex: a real factor (width 1) has imaginary parts 0, so that an
// infinite entry of the other factor gives NaN parts as in the product of
// complex numbers.
ProductStatus multiplyComplex(ProductFactor a, ProductFactor b, double* c, bool (*interrupted)(),
                              ProductPanels panels = {});
// Intervals: every term and every sum rounded outward; a real factor
// (width 1) is a point interval.
ProductStatus multiplyIntervals(ProductFactor a, ProductFactor b, double* c, bool (*interrupted)());

// c (n x m) = a (n x k) times b (k x m), skipping zero factors.
// `interrupted` (may be null) is asked between rows of the result.
ProductStatus multiplySkippingZerosReal(const double* a, int n, int k, const double* b, int m,
                                        double* c, bool (*interrupted)());
ProductStatus multiplySkippingZerosComplex(const double* a, int n, int k, const double* b, int m,
                                           double* c, bool (*interrupted)());

// The same for a square result (n x n, b being k x n): only the entries on
// and above the diagonal are computed; each is mirrored below it (complex:
// conjugated), as for a product such as A A'.
ProductStatus multiplySymmetricReal(const double* a, int n, int k, const double* b, double* c,
                                    bool (*interrupted)());
ProductStatus multiplySymmetricComplex(const double* a, int n, int k, const double* b, double* c,
                                       bool (*interrupted)());

}  // namespace kalix
