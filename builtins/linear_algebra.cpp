// Dense linear algebra: the LU decomposition `lu` and its solver `lusolve`
// (which shares the steps of the operator "\" in interpreter/linear_systems),
// the Givens rotations `givensqr` and `givensrot`, the symmetric eigenvalues
// `jacobi` and the singular value decomposition `svd`.
#include <cmath>
#include <cstring>
#include <vector>

#include "builtins/builtin_helpers.h"
#include "builtins/matrix_values.h"
#include "interpreter/arithmetic.h"
#include "interpreter/builtin_table.h"
#include "interpreter/error_codes.h"
#include "interpreter/linear_systems.h"
#include "interpreter/output.h"
#include "interpreter/values.h"
#include "numerics/jacobi.h"
#include "numerics/lu.h"
#include "numerics/orthogonal.h"
#include "numerics/svd.h"
#include "platform/host.h"

namespace kalix {

namespace {

// --- lu -------------------------------------------------------------------------

// Pushes a copy of the record (any kind, resolved value).
header* pushCopy(header* value) {
    // pushHeader returns the address just past the new header, so the record starts headerSize
    // bytes earlier; only the data after the header is copied, because pushHeader already wrote
    // the header with the same kind and size.
    char* data = pushHeader(value->kind, value->size, "");
    if (!data) return nullptr;
    header* copy = recordAt(data - headerSize);
    std::memcpy(data, dataOf(value), size_t(value->size - headerSize));
    return copy;
}

constexpr Signature luSignature = {
    "lu", "real or complex matrix", {{takesRealMatrix | takesComplexMatrix}}};

// The results are the decomposed copy, a row of 1-based pivot rows, a row of pivot-column flags
// and the determinant, all moved down to `first` together.
void builtinLu(header* first) {
    const Arguments arguments(first, luSignature);
    if (!arguments) return;
    header* value = arguments[0];
    NumericMatrix a;
    readNumericMatrix(value, &a);
    // A matrix without rows is refused before anything is pushed.
    if (a.rows < 1) {
        arguments.refuse();
        return;
    }
    // The decomposition runs in place on this copy, so the argument itself stays unchanged;
    // `decomposed` reads the copy's data, while `a` only supplies the shape and whether the matrix
    // is complex.
    header* b = pushCopy(value);
    if (!b) return;
    NumericMatrix decomposed;
    readNumericMatrix(b, &decomposed);
    // There is one permutation entry per row and one pivot flag per column.
    std::vector<int> permutation(size_t(a.rows)), pivotColumns(size_t(a.columns));
    // The real and complex routines take the same arguments, so one call chooses between them.
    const LuResult r = (a.complex ? decomposeLuComplex : decomposeLuReal)(
        decomposed.data, a.rows, a.columns, currentEpsilon, permutation.data(), pivotColumns.data(),
        escapePressed);
    if (r.interrupted) {
        reportInterrupted();
        return;
    }
    // Only the first r.rank permutation entries are returned, shifted to 1-based: with the
    // permutation {2, 0, 1} and rank 2, the row is [3, 1].
    std::vector<double> rows(size_t(r.rank)), flags(size_t(a.columns));
    for (int k = 0; k < r.rank; k++) rows[size_t(k)] = permutation[size_t(k)] + 1;
    for (int k = 0; k < a.columns; k++) flags[size_t(k)] = pivotColumns[size_t(k)];
    // These pushes land after the copy b, in the order in which moveResults passes them on.
    if (!pushRealRow(rows.data(), r.rank) || !pushRealRow(flags.data(), a.columns)) return;
    if (a.complex)
        pushComplex(r.determinant[0], r.determinant[1]);
    else
        pushReal(r.determinant[0]);
    // The copy and the three results are moved only if the determinant push raised no error.
    if (!errorCode) moveResults(first, b);
}

// The shapes are checked together by readLinearSystem.
constexpr Signature lusolveSignature = {
    "lusolve", linearSystemShape, {{takesAnything}, {takesAnything}}};

// readLinearSystem checks that the two shapes match, and a mismatch is refused with the
// signature's message.
void builtinLusolve(header* first) {
    const Arguments a(first, lusolveSignature);
    if (!a) return;
    LinearSystem s;
    if (!readLinearSystem(a[0], a[1], &s)) {
        a.refuse();
        return;
    }
    solveInto(first, s, solveLuReal, solveLuComplex);
}

// --- Givens rotations ------------------------------------------------------------

constexpr KindSet takesRealMatrixAlone = kindBit(kindRealMatrix);  // no scalar

// Scalars are not accepted for either argument, so both are real matrices.
constexpr Signature givensqrSignature = {"givensqr",
                                         "two real matrices with same number of rows",
                                         {{takesRealMatrixAlone}, {takesRealMatrixAlone}}};

// The matrices a and b of a Givens builtin, arguments k and k + 1, with as
// many rows; false after the refusal.
bool readMatrixPair(const Arguments& arguments, int k, header** a, header** b) {
    *a = arguments[k];
    *b = arguments[k + 1];
    // Only the row counts must agree; the column counts are free.
    if (matrixRows(*a) == matrixRows(*b)) return true;
    arguments.refuse();
    return false;
}

// The results are R (a copy of a), Q (a copy of b) and a 1×m row f, which givensReduce fills; R
// and Q are transformed in place.
void builtinGivensqr(header* first) {
    const Arguments arguments(first, givensqrSignature);
    header *a, *b;
    if (!arguments || !readMatrixPair(arguments, 0, &a, &b)) return;
    const int n = matrixRows(a), m = matrixColumns(a), p = matrixColumns(b);
    header* r = pushCopy(a);
    // Each push runs only if the one before it succeeded, so a failed allocation returns with the
    // error it set.
    header* q = r ? pushCopy(b) : nullptr;
    header* f = q ? pushMatrixOfKind(kindRealMatrix, 1, m) : nullptr;
    if (!f) return;
    // A false result from givensReduce is reported as an interruption.
    if (!givensReduce(matrixData(r), n, m, matrixData(q), p, currentEpsilon, matrixData(f),
                      escapePressed))
        return reportInterrupted();
    moveResults(first, r);
}

// An index argument of givensrot, truncated; false when it is not a real
// number that fits an int.
bool readIndex(header* value, int* index) {
    return value->kind == kindReal && truncateToInt(realOf(value), index);
}

// givensrot(j, i1, i2, a, b)
constexpr Signature givensrotSignature = {
    "givensrot",
    "indices j,i1,i2 and two matrices with n rows",
    {{takesReal}, {takesReal}, {takesReal}, {takesRealMatrixAlone}, {takesRealMatrixAlone}}};

void builtinGivensrot(header* first) {
    const Arguments arguments(first, givensrotSignature);
    header *a, *b;
    if (!arguments || !readMatrixPair(arguments, 3, &a, &b)) return;
    int j, i1, i2;
    const int n = matrixRows(a), m = matrixColumns(a);
    // All indices are 1-based: i1 and i2 must be different rows in 1..n and j a column in 1..m.
    // With n = 3 and m = 4, j = 4, i1 = 1, i2 = 3 passes, while i1 = i2 = 2 is refused.
    const bool indices = readIndex(arguments[0], &j) && readIndex(arguments[1], &i1) &&
                         readIndex(arguments[2], &i2) && i1 != i2 && i1 >= 1 && i1 <= n &&
                         i2 >= 1 && i2 <= n && j >= 1 && j <= m;
    if (!indices) {
        arguments.need("indices j, i1,i2 (different) and two matrices with n rows");
        return;
    }
    header* ra = pushCopy(a);
    header* rb = ra ? pushCopy(b) : nullptr;
    if (!rb) return;
    // The indices are converted to 0-based here; m and matrixColumns(b) give the row lengths of
    // the two copies.
    givensRotate(matrixData(ra), m, matrixData(rb), matrixColumns(b), j - 1, i1 - 1, i2 - 1);
    moveResults(first, ra);
}

// --- eigenvalues and singular values -------------------------------------------------

bool allFinite(const double* x, int64_t n) {
    // The loop stops at the first NaN or infinity.
    for (int64_t k = 0; k < n; k++)
        if (!std::isfinite(x[k])) return false;
    return true;
}

// This bounds the number of sweeps that jacobiEigenvalues may run.
constexpr int jacobiSweepLimit = 100;

constexpr Signature jacobiSignature = {"jacobi", "real symmetric matrix", {{takesRealMatrixAlone}}};

void builtinJacobi(header* first) {
    const Arguments arguments(first, jacobiSignature);
    if (!arguments) return;
    header* a = arguments[0];
    // The rotations read one triangle only: a matrix that is not symmetric
    // would give the eigenvalues of another.
    if (matrixRows(a) != matrixColumns(a) ||
        !allFinite(matrixData(a), int64_t(matrixRows(a)) * matrixColumns(a)) ||
        !isSymmetricWithin(matrixData(a), matrixRows(a), currentEpsilon)) {
        // Non-square, non-finite and non-symmetric matrices share the same refusal.
        arguments.refuse();
        return;
    }
    const int n = matrixRows(a);
    header* work = pushCopy(a);
    // With fewer than two rows no rotation is needed: the copy itself is returned, so a 1×1 matrix
    // gives its own element.
    if (!work || n < 2) {
        if (work) moveResult(first, work);
        return;
    }
    // jacobiEigenvalues overwrites the work copy, and its eigenvalues are returned in a separate
    // row.
    std::vector<double> eigenvalues(static_cast<size_t>(n));
    switch (jacobiEigenvalues(matrixData(work), n, currentEpsilon, jacobiSweepLimit, escapePressed,
                              eigenvalues.data())) {
        case JacobiStatus::ok:
            break;
        case JacobiStatus::noConvergence:
            fail(errorFailed, "No convergence in jacobi\n");
            return;
        case JacobiStatus::interrupted:
            reportInterrupted();
            return;
    }
    // Only the eigenvalue row is moved to `first`; the work copy below it is not passed on.
    header* result = pushRealRow(eigenvalues.data(), n);
    if (result) moveResult(first, result);
}

constexpr Signature svdSignature = {.builtin = "svd",
                                    .rules = {{takesRealMatrixAlone}},
                                    .refusal = {errorWrongArgument, "Wrong arguments for svd\n"}};

// U starts as a copy of the m×n argument and is overwritten, W is a 1×n row of singular values and
// V is n×n; the three are returned in that order.
void builtinSvd(header* first) {
    const Arguments arguments(first, svdSignature);
    if (!arguments) return;
    header* a = arguments[0];
    // Empty and non-finite matrices are refused before anything is pushed.
    if (matrixRows(a) < 1 || matrixColumns(a) < 1 ||
        !allFinite(matrixData(a), int64_t(matrixRows(a)) * matrixColumns(a))) {
        arguments.refuse();
        return;
    }
    const int m = matrixRows(a), n = matrixColumns(a);
    header* u = pushCopy(a);
    header* w = u ? pushMatrixOfKind(kindRealMatrix, 1, n) : nullptr;
    header* v = w ? pushMatrixOfKind(kindRealMatrix, n, n) : nullptr;
    if (!v) return;
    switch (singularValueDecomposition(matrixData(u), m, n, matrixData(w), matrixData(v),
                                       escapePressed)) {
        case SvdStatus::ok:
            // Moving from u takes W and V along, because they were pushed after it.
            moveResults(first, u);
            return;
        case SvdStatus::noConvergence:
            fail(errorFailed, "No convergence in svd\n");
            return;
        case SvdStatus::noMemory:
            reportOutOfMemory();
            return;
        case SvdStatus::interrupted:
            reportInterrupted();
            return;
    }
}

}  // namespace

static const BuiltinRecord rows[] = {
    {"givensqr", 2, 0, builtinGivensqr}, {"givensrot", 5, 0, builtinGivensrot},
    {"jacobi", 1, 0, builtinJacobi},     {"lu", 1, 0, builtinLu},
    {"lusolve", 2, 0, builtinLusolve},   {"svd", 1, 0, builtinSvd},
};
KALIX_BUILTIN_FAMILY(linearAlgebraBuiltins, rows);

}  // namespace kalix
