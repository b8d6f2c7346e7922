// The operator "\" and the steps of square linear systems.
#include "interpreter/linear_systems.h"

#include <vector>

#include "interpreter/arithmetic.h"
#include "interpreter/error_codes.h"
#include "interpreter/output.h"
#include "interpreter/state.h"
#include "interpreter/values.h"
#include "platform/host.h"

namespace kalix {

namespace {

// Reports a failed solve; true when there was one.
bool reportSolveStatus(SolveStatus status) {
    // Each status that counts as failure is reported through `fail` or `reportOutOfMemory`, so the
    // caller only needs the returned flag to decide whether to keep x.
    switch (status) {
        case SolveStatus::ok:
            return false;
        case SolveStatus::singular:
            fail(errorSingular, "Determinant zero!\n");
            return true;
        case SolveStatus::noMemory:
            reportOutOfMemory();
            return true;
        case SolveStatus::noLibrary:
            fail(errorFailed, "Could not open LAPACK: %s\n", lapackError());
            return true;
        case SolveStatus::interrupted:
            fail(errorFailed, "User interrupted!\n");
            return true;
    }
    // A status value outside the listed cases also counts as a failure, though nothing is printed
    // for it.
    return true;
}

// Adapts the epsilon-taking real solver to the `LinearSolver` signature by supplying
// `currentEpsilon` at call time, so a changed epsilon applies to the next solve.
SolveStatus solveSystemRealWithEpsilon(const double* a, int n, const double* b, int m, double* x,
                                       bool (*interrupted)()) {
    return solveSystemReal(a, n, b, m, x, currentEpsilon, interrupted);
}

SolveStatus solveSystemComplexWithEpsilon(const double* a, int n, const double* b, int m, double* x,
                                          bool (*interrupted)()) {
    return solveSystemComplex(a, n, b, m, x, currentEpsilon, interrupted);
}

}  // namespace

// Both values are read before the shape test, so a non-numeric b fails here too. b may have any
// number of columns m, but A must be square with at least one row.
bool readLinearSystem(header* a, header* b, LinearSystem* s) {
    if (!readNumericMatrix(a, &s->a) || !readNumericMatrix(b, &s->b)) return false;
    s->complex = s->a.complex || s->b.complex;
    return s->a.rows > 0 && s->a.rows == s->a.columns && s->b.rows == s->a.rows;
}

void solveInto(header* first, const LinearSystem& s, LinearSolver realSolver,
               LinearSolver complexSolver) {
    const int n = s.a.rows, m = s.b.columns;
    std::vector<double> a, b;
    const double *aData = s.a.data, *bData = s.b.data;
    // When only one side is complex, both sides go through `complexElements` into local buffers
    // that outlive the solver call, so the complex solver always gets (re, im) pairs.
    if (s.complex && !(s.a.complex && s.b.complex)) {
        a = complexElements(s.a);
        b = complexElements(s.b);
        aData = a.data();
        bData = b.data();
    }
    // x is pushed before solving so the solver writes straight into its data. After a failure it
    // is left where it is and not moved over `first`.
    header* x = pushNumericMatrix(s.complex, n, m);
    if (!x) return;
    const SolveStatus status =
        (s.complex ? complexSolver : realSolver)(aData, n, bData, m, matrixData(x), escapePressed);
    if (!reportSolveStatus(status)) moveResult(first, x);
}

void solveLeftDivision(header* first) {
    if (errorCode) return;
    header* a = first;
    header* b = nextValue(first);
    if (!b) {
        reportNeed(linearSystemShape, "\\");
        return;
    }
    // Both operands are brought to one kind before their shapes are read.
    convertToCommonKind(&a, &b);
    if (errorCode) return;
    LinearSystem s;
    if (!readLinearSystem(a, b, &s)) {
        reportNeed(linearSystemShape, "\\");
        return;
    }
    solveInto(first, s, solveSystemRealWithEpsilon, solveSystemComplexWithEpsilon);
}

}  // namespace kalix
