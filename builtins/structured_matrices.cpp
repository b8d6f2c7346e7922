// Band, symmetric and structured matrices: `band`, `diag` and `getdiag`
// with one or two arguments, `dup`, `drop`, the characteristic polynomial
// `charpoly`, the Hessenberg form `hb`, Gram-Schmidt `orthogonal`, the
// zero-skipping products `bandmult` and `symmult`, and the Toeplitz
// matrices `toeplitz` and `toeplitzsolve`.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "builtins/builtin_helpers.h"
#include "builtins/concatenation.h"
#include "builtins/matrix_values.h"
#include "interpreter/builtin_table.h"
#include "interpreter/error_codes.h"
#include "interpreter/evaluator.h"
#include "interpreter/output.h"
#include "interpreter/values.h"
#include "numerics/hessenberg.h"
#include "numerics/matrix_products.h"
#include "numerics/orthogonal.h"
#include "numerics/toeplitz.h"
#include "platform/host.h"

namespace kalix {

namespace {

// Real or complex values (readNumericMatrix); matrices only, without the
// scalars.
constexpr KindSet realOrComplex = takesRealMatrix | takesComplexMatrix;
// Used by charpoly, hb, orthogonal, bandmult and symmult, which accept only the two matrix kinds.
constexpr KindSet realOrComplexMatrix = kindBit(kindRealMatrix) | kindBit(kindComplexMatrix);

// --- band and diagonals ----------------------------------------------------------

constexpr Signature bandSignature = {
    "band", "matrix and indeces of diagonals", {{realOrComplex}, {takesReal}, {takesReal}}};

// Keeps the elements whose diagonal offset d = j - i lies in [lo, hi] and zeroes the rest, working
// on a new record so the argument is not written. Example: lo = -1 and hi = 1 on a 4 x 4 matrix
// keep the tridiagonal band, while element (0, 2) has d = 2 > hi and becomes 0.
void builtinBand(header* first) {
    const Arguments args(first, bandSignature);
    if (!args) return;
    NumericMatrix a;
    readNumericMatrix(args[0], &a);
    const double lo = args.real(1), hi = args.real(2);
    char* data = pushHeader(args[0]->kind, args[0]->size, "");
    if (!data) return;
    header* result = recordAt(data - headerSize);
    // Copies every data byte after the header, so the new record has the argument's kind, shape
    // and values before r is read from it. Zeroing then writes only through r.data, which lies in
    // the new record.
    std::memcpy(data, dataOf(args[0]), size_t(args[0]->size - headerSize));
    NumericMatrix r;
    readNumericMatrix(result, &r);
    // A complex element takes two doubles, so each element offset is scaled by width and both
    // doubles are zeroed.
    const int width = a.complex ? 2 : 1;
    for (int i = 0; i < a.rows; i++)
        for (int j = 0; j < a.columns; j++) {
            const double d = double(j) - i;
            // The range test is negated so that a NaN lo or hi fails every comparison and zeroes
            // all elements.
            if (!(lo <= d && d <= hi))
                std::fill_n(r.data + (int64_t(i) * a.columns + j) * width, width, 0.0);
        }
    moveResult(first, result);
}

// diag(A), diag(A, k), getdiag(A) and getdiag(A, k): the row of the
// elements (i, trunc(k + i)) that lie inside A, taken until the column
// count is reached; a column while matlab mode is on.
constexpr Signature diagSignature = {
    "diag",
    "matrix and index of diagonal",
    {{realOrComplex}, {.kinds = takesReal, .presence = Presence::optional, .fallback = 0}}};

// Gathers the flat positions first, because the result length is known only after the scan. It
// then pushes a 1 x count row of the argument's number kind and copies width doubles for each
// position. Example: k = 1 on a 3 x 3 matrix takes (0,1) and (1,2), and stops at row 2, where the
// column would be 3.
void builtinGetdiag(header* first) {
    const Arguments args(first, diagSignature);
    if (!args) return;
    NumericMatrix a;
    readNumericMatrix(args[0], &a);
    const double k = args.real(1);
    std::vector<int64_t> taken;
    // A NaN k takes no element, which gives an empty 1 x 0 row.
    if (!std::isnan(k))
        for (int i = 0; i < a.rows; i++) {
            const double index = std::trunc(k + i);
            // The column grows with i, so once it reaches the column count no later row can add an
            // element. Negative columns are skipped instead.
            if (index >= a.columns) break;
            if (index >= 0) taken.push_back(int64_t(i) * a.columns + int64_t(index));
        }
    header* result = pushNumericMatrix(a.complex, 1, int(taken.size()));
    if (!result) return;
    const int width = a.complex ? 2 : 1;
    double* out = matrixData(result);
    for (int64_t position : taken)
        for (int w = 0; w < width; w++) *out++ = a.data[position * width + w];
    moveResult(first, result);
    if (matlabMode) transposeValue(first);
}

// --- dup and drop --------------------------------------------------------------------

// dup(v, n): a row repeated as n rows, a column (m > 1) as n columns, a
// scalar as an n x 1 column.
constexpr Signature dupSignature = {"dup", "vector and integer", {{takesNumeric}, {takesReal}}};

// Refuses a non-integer n, an n outside 1..2147483646, and any shape other than a row or a column
// of more than one row. Examples: a 1 x 3 row with n = 2 gives 2 x 3. A 2 x 1 column with n = 3
// gives 2 x 3, each row filled with its own element. dup(5, 3) gives 3 x 1.
void builtinDup(header* first) {
    const Arguments args(first, dupSignature);
    if (!args) return;
    int n = 0;
    const MatrixValue v = args.matrix(0);
    const bool valid = truncateToInt(args.real(1), &n) && n >= 1 && n < 2147483647 &&
                       (v.rows == 1 || (v.columns == 1 && v.rows > 1));
    if (!valid) return args.refuse();
    int rows = v.rows;
    const int columns = v.columns, width = v.width;
    const double* data = v.data;
    // The result takes the matrix kind of v's number family, so a scalar argument still yields a
    // matrix.
    const int kind = matrixKindOf(v.family);
    if (v.scalar) {
        rows = n;
        n = 1;
    }
    const bool row = rows == 1;
    // A row is stacked n times, and a column is widened to n columns.
    header* result = row ? pushMatrixOfKind(kind, n, columns) : pushMatrixOfKind(kind, rows, n);
    if (!result) return;
    double* out = matrixData(result);
    // Lengths are counted in doubles, so a complex row of 3 elements copies 6.
    const int64_t rowLength = int64_t(columns) * width;
    if (row) {
        for (int i = 0; i < n; i++, out += rowLength) std::copy_n(data, rowLength, out);
    } else {
        // For a scalar the step is 0, so every output element copies the single value.
        const int64_t step = v.scalar ? 0 : width;
        for (int i = 0; i < rows; i++)
            for (int j = 0; j < n; j++, out += width) std::copy_n(data + i * step, width, out);
    }
    moveResult(first, result);
}

// The positions (1..n) that the index values name, once each, in order;
// false when the values cannot be put in order (NaN).
bool positionsToDrop(const double* indices, int64_t count, int64_t n, std::vector<double>* out) {
    std::vector<double>& x = *out;
    x.assign(indices, indices + count);
    // Values below -0.5 count back from the end, then every value is rounded half up. With n = 5,
    // -1 becomes 5 and 2.4 becomes 2, while 0 and 6 are kept here and removed below.
    for (double& v : x) {
        if (v < -0.5) v += double(n) + 1;
        v = std::trunc(v + 0.5);
    }
    auto ordered = [&x] {
        for (size_t k = 1; k < x.size(); k++)
            if (!(x[k - 1] <= x[k])) return false;
        return true;
    };
    // A NaN makes the ordering test fail, so the NaN check only runs on this path. A single NaN
    // counts as ordered; the range filter removes it instead of a refusal.
    if (!ordered()) {
        if (std::any_of(x.begin(), x.end(), [](double v) { return std::isnan(v); })) return false;
        std::sort(x.begin(), x.end());
    }
    // Duplicates are adjacent only because x is sorted here. Removing them keeps the count of
    // dropped positions exact for the result size.
    x.erase(std::unique(x.begin(), x.end()), x.end());
    // Out-of-range positions are removed without a refusal, and the negated test removes NaN as
    // well.
    x.erase(
        std::remove_if(x.begin(), x.end(), [n](double v) { return !(v >= 1 && v <= double(n)); }),
        x.end());
    return true;
}

constexpr Signature dropSignature = {
    "drop",
    "real row vector and index vector",
    {{.kinds = takesNumeric, .rows = 1}, {.kinds = takesRealMatrix, .rows = 1}}};

// Copies the elements of the row v whose 1-based position is not in the list. The list is sorted,
// unique and within 1..columns, so one cursor walks it alongside k, and the result has exactly
// columns minus the list size elements. Example: with 5 elements, index [2, -1] drops positions 2
// and 5 and keeps 3.
void builtinDrop(header* first) {
    const Arguments args(first, dropSignature);
    if (!args) return;
    const MatrixValue v = args.matrix(0), index = args.matrix(1);
    const int columns = v.columns, width = v.width;
    const double* data = v.data;
    std::vector<double> dropped;
    // Only index.columns values are read, which covers the whole index because its rule requires
    // one row.
    if (!positionsToDrop(index.data, index.columns, columns, &dropped))
        return args.need("sorted index vector");
    header* result = pushMatrixOfKind(matrixKindOf(v.family), 1, columns - int(dropped.size()));
    if (!result) return;
    double* out = matrixData(result);
    size_t next = 0;
    for (int k = 1; k <= columns; k++) {
        if (next < dropped.size() && dropped[next] == k) {
            next++;
            continue;
        }
        out = std::copy_n(data + int64_t(k - 1) * width, width, out);
    }
    moveResult(first, result);
}

// --- characteristic polynomial and Hessenberg form ------------------------------------

// A real or complex square matrix (scalars refused) with n >= 1; false
// after the refusal.
bool readSquareMatrix(const Arguments& args, NumericMatrix* a) {
    // The caller builds the Arguments, and a failed signature check has already been reported, so
    // this only returns false.
    if (!args) return false;
    readNumericMatrix(args[0], a);
    // Requiring n >= 1 also refuses an empty 0 x 0 matrix.
    if (a->rows == a->columns && a->rows >= 1) return true;
    args.refuse();
    return false;
}

constexpr Signature charpolySignature = {
    "charpoly", "real or complex square matrix", {{realOrComplexMatrix}}};

// Pushes a 1 x (n + 1) row before computing, so the routine writes the coefficients straight into
// it. The routine is handed the copy work, not the argument's own data.
void builtinCharpoly(header* first) {
    NumericMatrix a;
    if (!readSquareMatrix(Arguments(first, charpolySignature), &a)) return;
    const int n = a.rows;
    std::vector<double> work(a.data, a.data + a.elements() * (a.complex ? 2 : 1));
    header* result = pushNumericMatrix(a.complex, 1, n + 1);
    if (!result) return;
    // The routine is chosen by number kind. Both take the same arguments and answer with the same
    // status values.
    switch ((a.complex ? computeCharpolyComplex : computeCharpolyReal)(
        work.data(), n, currentEpsilon, matrixData(result), escapePressed)) {
        case CharpolyStatus::ok:
            moveResult(first, result);
            return;
        case CharpolyStatus::noMemory:
            reportOutOfMemory();
            return;
        case CharpolyStatus::interrupted:
            reportInterrupted();
            return;
    }
}

constexpr Signature hbSignature = {"hb", "real or complex matrix", {{realOrComplexMatrix}}};

// Returns two results. The first is the reduced matrix, computed in a new n x n copy of A. The
// second is a 1 x n real row of the n integers the reduction writes into order, each raised by 1.
// moveResults from m moves both; if the row cannot be pushed, nothing is moved.
void builtinHb(header* first) {
    NumericMatrix a;
    if (!readSquareMatrix(Arguments(first, hbSignature), &a)) return;
    const int n = a.rows;
    header* m = pushNumericMatrix(a.complex, n, n);
    if (!m) return;
    std::copy_n(a.data, a.elements() * (a.complex ? 2 : 1), matrixData(m));
    std::vector<int> order(static_cast<size_t>(n));
    // A false return from either reduction is reported as an interruption.
    if (!(a.complex ? reduceHessenbergComplex : reduceHessenbergReal)(
            matrixData(m), n, currentEpsilon, order.data(), escapePressed))
        return reportInterrupted();
    std::vector<double> indices(order.begin(), order.end());
    for (double& x : indices) x += 1;
    if (pushRealRow(indices.data(), n)) moveResults(first, m);
}

// --- Gram-Schmidt and the zero-skipping products ------------------------------------------

constexpr Signature orthogonalSignature = {"orthogonal", "real matrix", {{realOrComplexMatrix}}};

// Pushes q in A's shape and a 1 x columns real row flags, the second only when the first
// succeeded. The Gram-Schmidt routine fills both from A's data, and moveResults from q returns
// both.
void builtinOrthogonal(header* first) {
    const Arguments args(first, orthogonalSignature);
    if (!args) return;
    NumericMatrix a;
    readNumericMatrix(args[0], &a);
    header* q = pushNumericMatrix(a.complex, a.rows, a.columns);
    header* flags = q ? pushMatrixOfKind(kindRealMatrix, 1, a.columns) : nullptr;
    if (!flags) return;
    if (!(a.complex ? gramSchmidtComplex : gramSchmidtReal)(a.data, a.rows, a.columns,
                                                            currentEpsilon, matrixData(q),
                                                            matrixData(flags), escapePressed))
        return reportInterrupted();
    moveResults(first, q);
}

// The two matrix factors of a product, both complex when either is.
struct Factors {
    NumericMatrix a, b;
    // These are filled only when a real factor meets a complex one, holding it widened to complex
    // elements. Otherwise they stay empty, and aData or bData fall back to the matrix's own data.
    std::vector<double> aPairs, bPairs;
    bool complex = false;
    const double* aData() const { return aPairs.empty() ? a.data : aPairs.data(); }
    const double* bData() const { return bPairs.empty() ? b.data : bPairs.data(); }
};

// Reads two real or complex matrices (no scalars); false after the
// signature's refusal.
bool readFactors(header* first, const Signature& signature, Factors* f) {
    const Arguments args(first, signature);
    if (!args) return false;
    readNumericMatrix(args[0], &f->a);
    readNumericMatrix(args[1], &f->b);
    f->complex = f->a.complex || f->b.complex;
    // Widening the real factor lets one complex routine serve mixed real and complex products.
    if (f->complex && !f->a.complex) f->aPairs = complexElements(f->a);
    if (f->complex && !f->b.complex) f->bPairs = complexElements(f->b);
    return true;
}

// Example: multiplying a 2 x 3 by a 2 x 3 prints "Cannot multiply 2x3 and 2x3 matrix".
void reportProductSize(const Factors& f) {
    fail(errorFailed, "Cannot multiply %dx%d and %dx%d matrix\n", f.a.rows, f.a.columns, f.b.rows,
         f.b.columns);
}

constexpr Signature bandmultSignature = {
    "bandmult", "two matrices", {{realOrComplexMatrix}, {realOrComplexMatrix}}};

// Needs a.columns == b.rows and gives a.rows x b.columns. b's row count is not passed because it
// equals a.columns.
void builtinBandmult(header* first) {
    Factors f;
    if (!readFactors(first, bandmultSignature, &f)) return;
    if (f.a.columns != f.b.rows) {
        reportProductSize(f);
        return;
    }
    header* c = pushNumericMatrix(f.complex, f.a.rows, f.b.columns);
    if (!c) return;
    const ProductStatus status =
        (f.complex ? multiplySkippingZerosComplex : multiplySkippingZerosReal)(
            f.aData(), f.a.rows, f.a.columns, f.bData(), f.b.columns, matrixData(c), escapePressed);
    if (status == ProductStatus::interrupted) return reportInterrupted();
    moveResult(first, c);
}

// Unlike the signatures above, this one carries its own refusal error code and message.
constexpr Signature symmultSignature = {.builtin = "symmult",
                                        .rules = {{realOrComplexMatrix}, {realOrComplexMatrix}},
                                        .refusal = {errorWrongArgument, "Wrong argument\n"}};

// b must have the transposed shape of a, so a 2 x 3 times a 3 x 2 gives 2 x 2. Only a's sizes are
// passed, since b's and the result's follow from them.
void builtinSymmult(header* first) {
    Factors f;
    if (!readFactors(first, symmultSignature, &f)) return;
    // Only a square product can be mirrored.
    if (f.a.columns != f.b.rows || f.a.rows != f.b.columns) {
        reportProductSize(f);
        return;
    }
    header* c = pushNumericMatrix(f.complex, f.a.rows, f.a.rows);
    if (!c) return;
    const ProductStatus status = (f.complex ? multiplySymmetricComplex : multiplySymmetricReal)(
        f.aData(), f.a.rows, f.a.columns, f.bData(), matrixData(c), escapePressed);
    if (status == ProductStatus::interrupted) return reportInterrupted();
    moveResult(first, c);
}

// --- Toeplitz matrices -------------------------------------------------------------------

// The first row and column of a Toeplitz matrix: a real 1 x L matrix with
// L odd and at least 3.
constexpr ArgumentRule toeplitzVector = {.kinds = kindBit(kindRealMatrix), .rows = 1};

// n = (L + 1) / 2 for the vector's length L; false for a length that is
// not odd and at least 3.
bool readToeplitzSize(header* t, int* n) {
    // Example: L = 5 gives n = 3. L = 4 still sets n = 2 but returns false, and L = 1 returns
    // false, so n is meaningful only on true.
    const int length = matrixColumns(t);
    *n = (length + 1) / 2;
    return length >= 3 && length % 2 == 1;
}

constexpr Signature toeplitzSignature = {
    .builtin = "toeplitz",
    .rules = {toeplitzVector},
    .refusal = {errorWrongArgument, "Wrong arguments for toeplitz\n"}};

// A 1 x L vector with L = 2n - 1 gives an n x n real matrix from buildToeplitz. A length that is
// even or below 3 gets the signature's own refusal.
void builtinToeplitz(header* first) {
    const Arguments args(first, toeplitzSignature);
    if (!args) return;
    header* t = args[0];
    int n;
    if (!readToeplitzSize(t, &n)) return args.refuse();
    header* result = pushMatrixOfKind(kindRealMatrix, n, n);
    if (!result) return;
    buildToeplitz(matrixData(t), n, matrixData(result));
    moveResult(first, result);
}

constexpr Signature toeplitzsolveSignature = {
    .builtin = "toeplitzsolve",
    .rules = {toeplitzVector, {.kinds = kindBit(kindRealMatrix), .columns = 1}},
    .refusal = {errorWrongArgument, "Wrong arguments for toeplitzsolve\n"}};

void builtinToeplitzsolve(header* first) {
    const Arguments args(first, toeplitzsolveSignature);
    if (!args) return;
    header *t = args[0], *b = args[1];
    int n;
    // b must be an n x 1 column: its rule fixes one column and this check fixes its rows. For
    // example, a vector of length 7 needs a b of 4 rows.
    if (!readToeplitzSize(t, &n) || matrixRows(b) != n) return args.refuse();
    header* x = pushMatrixOfKind(kindRealMatrix, n, 1);
    if (!x) return;
    // Only ok moves x into place. A singular matrix fails with errorFailed, and the other statuses
    // get their own reports.
    switch (solveToeplitz(matrixData(t), n, matrixData(b), matrixData(x), currentEpsilon,
                          escapePressed)) {
        case ToeplitzStatus::ok:
            moveResult(first, x);
            return;
        case ToeplitzStatus::singular:
            fail(errorFailed, "Toeplitz singular error\n");
            return;
        case ToeplitzStatus::noMemory:
            reportOutOfMemory();
            return;
        case ToeplitzStatus::interrupted:
            reportInterrupted();
            return;
    }
}

}  // namespace

// diag and getdiag each appear with one and with two arguments, all on builtinGetdiag. The
// one-argument form uses the optional k's fallback of 0.
static const BuiltinRecord rows[] = {
    {"band", 3, 0, builtinBand},
    {"bandmult", 2, 0, builtinBandmult},
    {"charpoly", 1, 0, builtinCharpoly},
    {"diag", 1, 0, builtinGetdiag},
    {"diag", 2, 0, builtinGetdiag},
    {"drop", 2, 0, builtinDrop},
    {"dup", 2, 0, builtinDup},
    {"getdiag", 1, 0, builtinGetdiag},
    {"getdiag", 2, 0, builtinGetdiag},
    {"hb", 1, 0, builtinHb},
    {"orthogonal", 1, 0, builtinOrthogonal},
    {"symmult", 2, 0, builtinSymmult},
    {"toeplitz", 1, 0, builtinToeplitz},
    {"toeplitzsolve", 2, 0, builtinToeplitzsolve},
};
KALIX_BUILTIN_FAMILY(structuredMatrixBuiltins, rows);

}  // namespace kalix
