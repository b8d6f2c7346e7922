// Element-wise engines and the wrappers every element-wise builtin uses.
#include "interpreter/elementwise.h"

#include <algorithm>
#include <vector>

#include "interpreter/output.h"
#include "interpreter/value_helpers.h"
#include "interpreter/values.h"
#include "interpreter/variables.h"
#include "platform/host.h"

namespace kalix {

namespace {

// A resolved numeric operand: its family, shape and elements (a scalar is
// 1 x 1); elements are 1 or 2 doubles wide.
struct Operand {
    // The family fixes the element width through widthOf (1 double for a real, 2 for a complex or
    // an interval), and applyBinaryEngine takes the greater family value of two operands as their
    // common family.
    NumberFamily family;
    // A scalar is 1 x 1. A dimension of 1 is what the broadcasting loops repeat, so a 1 x 4 row
    // combines with every row of a 3 x 4 matrix.
    int rows, columns;
    // Elements lie row by row, each one 1 or 2 consecutive doubles wide, so element (i, j) starts
    // at (i * columns + j) * width.
    const double* data;
};

// The operand starts as a 1 x 1 scalar reading dataOf(record), and only matrix kinds overwrite the
// shape and the data pointer. Callers check the family before they call it.
Operand operandOf(header* record) {
    Operand o{numberFamily(record), 1, 1, reinterpret_cast<const double*>(dataOf(record))};
    if (isMatrixKind(record->kind)) {
        o.rows = matrixRows(record);
        o.columns = matrixColumns(record);
        o.data = matrixData(record);
    }
    return o;
}

// The product is taken in 64 bits because rows * columns can pass the int range: 50000 x 50000 is
// 2.5e9.
int64_t elementCount(const Operand& o) { return int64_t(o.rows) * o.columns; }

// Pushes a result of the family, a scalar or a rows x columns matrix, and
// returns it with its element data; null when the push failed.
header* pushShaped(NumberFamily family, bool matrix, int rows, int columns, double** data) {
    // The `matrix` flag alone decides between a scalar and a matrix, so a 1 x 1 matrix result is
    // kept as a matrix when the caller asks for one. A pushed scalar starts at 0 ([0, 0] for an
    // interval).
    header* result;
    if (!matrix) {
        if (family == numberReal)
            result = pushReal(0);
        else if (family == numberComplex)
            result = pushComplex(0, 0);
        else
            result = pushInterval(0, 0);
        // A failed push is detected through errorCode rather than through the returned pointer.
        if (errorCode) return nullptr;
        *data = reinterpret_cast<double*>(dataOf(result));
        return result;
    }
    if (family == numberReal)
        result = pushRealMatrix(rows, columns);
    else if (family == numberComplex)
        result = pushComplexMatrix(rows, columns);
    else
        result = pushIntervalMatrix(rows, columns);
    if (errorCode) return nullptr;
    *data = matrixData(result);
    return result;
}

// The refusal of the unary engines: the wrong-argument report, then what the
// function can take; error 3.
void refuseOperand(header* operand, const char* canUse) {
    // The operand is named first, then the refusal sets error 3 with the list of families the
    // function accepts.
    reportWrongArgument(operand);
    fail(errorWrongFamily, "This function can only use %s values!\n", canUse);
}

// Escape is asked after element i when (i & escapeMask) == escapeMask:
// every 1024 elements (an element function may take microseconds, a matrix
// millions of elements), more often under CostlyElements. Computation
// thread only.
constexpr int64_t plainEscapeMask = 1023;
// The mask is shared by every loop in this file. A CostlyElements object lowers it for its
// lifetime and puts it back afterwards.
int64_t escapeMask = plainEscapeMask;

// Reports the interruption when Escape was pressed and it is time to ask.
bool interruptedAt(int64_t i) {
    // The mask is tested first, so checkEscape is called only once per mask + 1 elements. With
    // 1023 it is asked at i = 1023, 2047 and so on.
    if ((i & escapeMask) != escapeMask || !checkEscape()) return false;
    fail(errorFailed, "User interrupted!\n");
    return true;
}

// Unary loops. They stop after the first element that sets `errorCode`.
void loopReal(RealFunction f, const double* in, double* out, int64_t n) {
    // Each result is stored before errorCode is tested, so the failing element keeps its value and
    // the elements after it keep what the push left.
    for (int64_t i = 0; i < n; i++) {
        out[i] = f(in[i]);
        if (errorCode || interruptedAt(i)) return;
    }
}

// Complex and interval elements are pairs, so element i starts at offset 2 * i in both the input
// and the output.
void loopPairs(void (*f)(const double*, double*), const double* in, double* out, int64_t n) {
    for (int64_t i = 0; i < n; i++) {
        f(in + 2 * i, out + 2 * i);
        if (errorCode || interruptedAt(i)) return;
    }
}

// The input steps by 2 doubles and the output by 1, because each pair becomes a single real.
void loopPairsToReal(double (*f)(const double*), const double* in, double* out, int64_t n) {
    for (int64_t i = 0; i < n; i++) {
        out[i] = f(in + 2 * i);
        if (errorCode || interruptedAt(i)) return;
    }
}

// Broadcasting: result element (i, j) combines the elements of a and b at
// row i (row 0 for a one-row operand) and column j (column 0 for a
// one-column operand). `element` gets the two element pointers and the
// result element pointer.
template <class Element>
void broadcast(const Operand& a, int widthA, const Operand& b, int widthB, int rows, int columns,
               double* out, int widthOut, Element element) {
    // A one-column operand gets a step of 0, so its single element is reused across the row. For a
    // 3 x 1 a against a 1 x 4 b, pa stays put while pb advances.
    const int64_t stepA = a.columns == 1 ? 0 : widthA;
    const int64_t stepB = b.columns == 1 ? 0 : widthB;
    for (int i = 0; i < rows; i++) {
        // A one-row operand restarts at row 0 for every result row.
        const double* pa = a.data + (a.rows == 1 ? 0 : int64_t(i) * a.columns * widthA);
        const double* pb = b.data + (b.rows == 1 ? 0 : int64_t(i) * b.columns * widthB);
        // The output always has the full broadcast shape, rows x columns of width widthOut.
        double* po = out + int64_t(i) * columns * widthOut;
        for (int j = 0; j < columns; j++) {
            element(pa, pb, po);
            // The escape check is given the linear element number, so the interruption rate is the
            // same as in the unary loops.
            if (errorCode || interruptedAt(int64_t(i) * columns + j)) return;
            pa += stepA;
            pb += stepB;
            po += widthOut;
        }
    }
}

// A complex and an interval element are both pairs of doubles.
int widthOf(NumberFamily f) { return f == numberReal ? 1 : 2; }

// Runs the element function of the common family over the broadcast shape.
// A real operand enters a complex function with imaginary part 0 and an
// interval function as the point interval [x, x]. `toReal` selects the
// real-result forms.
struct BinaryFunctions {
    // Only the members of the requested form are set; the others stay null. applyBinaryEngine
    // refuses a family whose member is missing, so runBinary never calls a null member.
    RealBinaryFunction real;
    ComplexBinaryFunction complex;
    IntervalBinaryFunction interval;
    ComplexBinaryToRealFunction complexToReal;
    IntervalBinaryToRealFunction intervalToReal;
};

// The common `family` picks the element function. The widths come from each operand's own family,
// because a real operand in a complex or interval computation is still stored 1 double wide.
void runBinary(const BinaryFunctions& f, NumberFamily family, bool toReal, const Operand& a,
               const Operand& b, int rows, int columns, double* out) {
    const int wa = widthOf(a.family), wb = widthOf(b.family);
    // A real-result form writes one double per element, whatever the family of its inputs.
    const int wo = toReal ? 1 : widthOf(family);
    // Second part of a pair: the imaginary part (0 for a real) or the upper
    // bound (the value itself for a real).
    const bool realA = a.family == numberReal, realB = b.family == numberReal;
    // Here both operands are real, so every width is 1.
    if (family == numberReal) {
        broadcast(a, 1, b, 1, rows, columns, out, 1,
                  [&](const double* x, const double* y, double* r) { f.real(x, y, r); });
    } else if (family == numberComplex) {
        // Reading x[1] of a real operand would read its neighbouring element, so 0 is used
        // instead. A real 3 combined with a complex operand enters as (3, 0).
        if (toReal) {
            broadcast(a, wa, b, wb, rows, columns, out, wo,
                      [&](const double* x, const double* y, double* r) {
                          *r = f.complexToReal(x[0], realA ? 0 : x[1], y[0], realB ? 0 : y[1]);
                      });
        } else {
            broadcast(a, wa, b, wb, rows, columns, out, wo,
                      [&](const double* x, const double* y, double* r) {
                          // Each result element is written as a (real, imaginary) pair through
                          // r[0] and r[1].
                          f.complex(x[0], realA ? 0 : x[1], y[0], realB ? 0 : y[1], &r[0], &r[1]);
                      });
        }
    } else {
        if (toReal) {
            // For a real operand, x[0] is read as both bounds, so 5 enters as [5, 5].
            broadcast(a, wa, b, wb, rows, columns, out, wo,
                      [&](const double* x, const double* y, double* r) {
                          *r = f.intervalToReal(x[0], x[realA ? 0 : 1], y[0], y[realB ? 0 : 1]);
                      });
        } else {
            broadcast(a, wa, b, wb, rows, columns, out, wo,
                      [&](const double* x, const double* y, double* r) {
                          // Each result element is written as a (lower, upper) pair through r[0]
                          // and r[1].
                          f.interval(x[0], x[realA ? 0 : 1], y[0], y[realB ? 0 : 1], &r[0], &r[1]);
                      });
        }
    }
}

// The binary engine for both result forms. Refusals of the families and
// sizes set `refusalCode` (errorWrongOperand, or errorFailed for the real-result
// form).
header* applyBinaryEngine(const BinaryFunctions& f, bool toReal, header* a, header* b,
                          const char* name) {
    // The real-result form refuses with errorFailed and the other form with errorWrongOperand.
    // Both refusal paths below use this code.
    const int refusalCode = toReal ? errorFailed : errorWrongOperand;
    NumberFamily fa = numberFamily(a), fb = numberFamily(b);
    // A non-numeric operand is named by reportWrongArgument and no result is pushed.
    if (fa == numberNone) {
        reportWrongArgument(a);
        return nullptr;
    }
    if (fb == numberNone) {
        reportWrongArgument(b);
        return nullptr;
    }
    const bool hasComplex = fa == numberComplex || fb == numberComplex;
    const bool hasInterval = fa == numberInterval || fb == numberInterval;
    const char* refusal = nullptr;
    // The checks run in order and the first match gives the message. A complex-interval mix is
    // refused before any function is looked at.
    if (hasComplex && hasInterval)
        refusal = "Cannot combine complex and intervals in %s!\n";
    else if (!hasComplex && !hasInterval && !f.real)
        refusal = "Cannot evaluate %s for reals!\n";
    else if (hasComplex && !(toReal ? bool(f.complexToReal) : bool(f.complex)))
        refusal = "Cannot evaluate %s for complex values!\n";
    else if (hasInterval && !(toReal ? bool(f.intervalToReal) : bool(f.interval)))
        refusal = "Cannot evaluate %s for intervals!\n";
    if (refusal) {
        fail(refusalCode, refusal, name);
        return nullptr;
    }
    Operand oa = operandOf(a), ob = operandOf(b);
    // A dimension of 1 broadcasts and other sizes must match. A 3 x 1 and a 1 x 4 give 3 x 4, a 2
    // x 3 and a 3 x 3 are refused, and a dimension of 0 is always refused.
    const bool sizesAgree = oa.rows >= 1 && oa.columns >= 1 && ob.rows >= 1 && ob.columns >= 1 &&
                            (oa.rows < 2 || ob.rows < 2 || oa.rows == ob.rows) &&
                            (oa.columns < 2 || ob.columns < 2 || oa.columns == ob.columns);
    if (!sizesAgree) {
        if (toReal)
            fail(refusalCode, "Cannot combine a %dx%d and a %dx%d matrix!\n", oa.rows, oa.columns,
                 ob.rows, ob.columns);
        else
            fail(refusalCode, "Cannot combine a %dx%d and a %dx%d matrix for %s!\n", oa.rows,
                 oa.columns, ob.rows, ob.columns, name);
        return nullptr;
    }
    // The result takes the larger size of each dimension, which is the non-1 one when the sizes
    // agree.
    const int rows = oa.rows > ob.rows ? oa.rows : ob.rows;
    const int columns = oa.columns > ob.columns ? oa.columns : ob.columns;
    const NumberFamily family = fa > fb ? fa : fb;
    double* out;
    // Only a 1 x 1 result becomes a scalar, even when both operands are 1 x 1 matrices.
    header* result =
        pushShaped(toReal ? numberReal : family, rows != 1 || columns != 1, rows, columns, &out);
    if (!result) return nullptr;
    // runBinary may stop early with errorCode set. The result is still returned, and moveIfDone
    // then leaves it unmoved.
    runBinary(f, family, toReal, oa, ob, rows, columns, out);
    return result;
}

// The result replaces `first` only when it exists and no element failed. Otherwise the operands
// stay where they are.
void moveIfDone(header* first, header* result) {
    if (result && !errorCode) moveResult(first, result);
}

}  // namespace

// The constructor keeps the current mask, then allows about 2^20 operations between escape checks.
// For operations = 4096, elements = 256, and the mask grows 0, 1, 3, …, 255, so Escape is asked
// every 256 elements. Counts of 2^20 or more give mask 0, which means every element.
CostlyElements::CostlyElements(int64_t operations) : keptMask(escapeMask) {
    int64_t elements = (int64_t(1) << 20) / std::max<int64_t>(operations, 1);
    int64_t mask = 0;
    while (mask < plainEscapeMask && 2 * mask + 1 < elements) mask = 2 * mask + 1;
    // The minimum keeps an already tighter mask, so nested objects only ever lower the mask.
    escapeMask = std::min(escapeMask, mask);
}

// The saved mask is restored, so nested objects must end in reverse order of creation.
CostlyElements::~CostlyElements() { escapeMask = keptMask; }

// The second operand is the value after `first`. Both are resolved in order, and the call returns
// false on the first failure.
bool resolveTwoOperands(header* first, header** a, header** b, const char* name) {
    header* second = first ? nextValue(first) : nullptr;
    // A null `first` also ends up here, because it leaves second null as well.
    if (!second) {  // an operand that was a call yielding no value
        fail(errorFailed, "Cannot apply %s: an operand returned no value!\n", name);
        return false;
    }
    *a = resolveValue(first);
    if (errorCode) return false;
    *b = resolveValue(second);
    return errorCode == 0;
}

namespace {

// A real operand's result is a real of its kind and shape: it is built
// over the argument when the operand lies elsewhere (a variable). An
// operand at the argument itself stays as it is until the result is
// complete, as a failing element leaves it.
void aimRealResult(header* argument, header* value) {
    // Only a real operand is handled here. For complex and interval operands the result is pushed
    // wherever newram already stands.
    if (numberFamily(value) != numberReal) return;
    // A real result has the operand's kind and shape at 8 bytes per element.
    int64_t bytes = value->kind == kindReal
                        ? scalarRecordSize(8)
                        : matrixRecordSize(matrixRows(value), matrixColumns(value), 8);
    // The call passes inPlace false, so an operand lying over the target range makes aimResultAt
    // refuse, and the result is then pushed at the usual place.
    aimResultAt(argument, bytes, value, false);
}

}  // namespace

// On success, newram is moved back to `destination`, so the next push overwrites that record and
// everything after it. The call returns false, leaving newram untouched, when `destination` fails
// the inArea test against endlocal and newram, when `bytes` exceeds ramend - newram, or when a
// stacked operand overlaps the target.
bool aimResultAt(header* destination, int64_t bytes, const header* operand, bool inPlace) {
    char* at = reinterpret_cast<char*>(destination);
    if (!inArea(at, endlocal, newram) || bytes > ramend - newram) return false;
    const char* from = reinterpret_cast<const char*>(operand);
    // This is an overlap test of the ranges [from, from + size) and [at, at + bytes), applied only
    // to records on the stack.
    bool touches = recordOnStack(operand) && from < at + bytes && from + operand->size > at;
    // An overlap is accepted only when the caller asks for in-place work and the operand is
    // exactly the destination with the same size. Each element is then read before it is
    // overwritten.
    if (touches && !(inPlace && operand == destination && operand->size == bytes)) return false;
    newram = at;
    return true;
}

// --- unary engines ---------------------------------------------------------

namespace {

// Pushes the result of the operand's shape in `family` and runs `loop` on
// the elements (input, output, count).
template <class Loop>
header* unaryResult(header* operand, NumberFamily family, Loop loop) {
    // The result copies the operand's shape, and the loop receives the operand's data, the
    // result's data and the element count.
    Operand o = operandOf(operand);
    double* out;
    // The operand's matrix kind decides the result's form, so a 1 x 1 matrix gives a 1 x 1 matrix.
    header* result = pushShaped(family, isMatrixKind(operand->kind), o.rows, o.columns, &out);
    if (!result) return nullptr;
    loop(o.data, out, elementCount(o));
    return result;
}

}  // namespace

// A null `complex` means complex operands are refused, and the refusal message then lists only
// reals.
header* applyRealComplex(RealFunction real, ComplexFunction complex, header* operand) {
    NumberFamily family = numberFamily(operand);
    if (family == numberReal)
        return unaryResult(operand, numberReal,
                           [&](auto in, auto out, auto n) { loopReal(real, in, out, n); });
    if (family == numberComplex && complex)
        return unaryResult(operand, numberComplex,
                           [&](auto in, auto out, auto n) { loopPairs(complex, in, out, n); });
    refuseOperand(operand, complex ? "real or complex" : "real");
    return nullptr;
}

// A non-null `array` may process the whole block at once. Only when it is null or returns false do
// the elements go one by one through `interval`.
header* applyInterval(IntervalFunction interval, header* operand, IntervalArrayFunction array) {
    if (numberFamily(operand) == numberInterval)
        return unaryResult(operand, numberInterval, [&](auto in, auto out, auto n) {
            if (!array || !array(in, out, n)) loopPairs(interval, in, out, n);
        });
    refuseOperand(operand, "interval");
    return nullptr;
}

// The result is always real: real elements go through `real` and complex pairs through `complex`.
header* applyComplexToReal(RealFunction real, ComplexToRealFunction complex, header* operand) {
    NumberFamily family = numberFamily(operand);
    if (family == numberReal)
        return unaryResult(operand, numberReal,
                           [&](auto in, auto out, auto n) { loopReal(real, in, out, n); });
    if (family == numberComplex && complex)
        return unaryResult(operand, numberReal, [&](auto in, auto out, auto n) {
            loopPairsToReal(complex, in, out, n);
        });
    refuseOperand(operand, complex ? "real or complex" : "real");
    return nullptr;
}

// Only intervals are accepted here, and each pair becomes a single real.
header* applyIntervalToReal(IntervalToRealFunction interval, header* operand) {
    if (numberFamily(operand) == numberInterval)
        return unaryResult(operand, numberReal, [&](auto in, auto out, auto n) {
            loopPairsToReal(interval, in, out, n);
        });
    refuseOperand(operand, "interval");
    return nullptr;
}

// --- binary engines --------------------------------------------------------

header* applyBinary(RealBinaryFunction real, ComplexBinaryFunction complex,
                    IntervalBinaryFunction interval, header* a, header* b, const char* name) {
    // The real-result members stay null because this form never reads them.
    BinaryFunctions f{real, complex, interval, nullptr, nullptr};
    return applyBinaryEngine(f, false, a, b, name);
}

header* applyBinaryToReal(RealBinaryFunction real, ComplexBinaryToRealFunction complex,
                          IntervalBinaryToRealFunction interval, header* a, header* b,
                          const char* name) {
    // This is the real-result form, so only the complex-to-real and interval-to-real members are
    // filled.
    BinaryFunctions f{real, nullptr, nullptr, complex, interval};
    return applyBinaryEngine(f, true, a, b, name);
}

// --- wrappers --------------------------------------------------------------

void mapRealComplex(RealFunction real, ComplexFunction complex, header* argument) {
    // The argument is resolved first. aimRealResult then sets the push point so that a real result
    // is built over the argument where that is possible.
    header* value = resolveValue(argument);
    if (errorCode) return;
    aimRealResult(argument, value);
    moveIfDone(argument, applyRealComplex(real, complex, value));
}

void mapRealComplexInterval(RealFunction real, ComplexFunction complex, IntervalFunction interval,
                            header* argument, IntervalArrayFunction intervalArray) {
    header* value = resolveValue(argument);
    if (errorCode) return;
    aimRealResult(argument, value);
    // An interval goes to the interval engine, and every other family goes to the real/complex
    // engine, which refuses what it cannot take.
    header* result = numberFamily(value) == numberInterval
                         ? applyInterval(interval, value, intervalArray)
                         : applyRealComplex(real, complex, value);
    moveIfDone(argument, result);
}

void mapToRealOrInterval(RealFunction real, ComplexToRealFunction complex,
                         IntervalFunction interval, header* argument) {
    header* value = resolveValue(argument);
    if (errorCode) return;
    aimRealResult(argument, value);
    // An interval stays an interval, while a complex value becomes a real.
    header* result = numberFamily(value) == numberInterval
                         ? applyInterval(interval, value)
                         : applyComplexToReal(real, complex, value);
    moveIfDone(argument, result);
}

void mapComplexToReal(RealFunction real, ComplexToRealFunction complex, header* argument) {
    header* value = resolveValue(argument);
    if (errorCode) return;
    aimRealResult(argument, value);
    moveIfDone(argument, applyComplexToReal(real, complex, value));
}

void mapIntervalToReal(RealFunction real, IntervalToRealFunction interval, header* argument) {
    header* value = resolveValue(argument);
    if (errorCode) return;
    aimRealResult(argument, value);
    // A complex operand is refused here because the complex function passed is null.
    header* result = numberFamily(value) == numberInterval ? applyIntervalToReal(interval, value)
                                                           : applyRealComplex(real, nullptr, value);
    moveIfDone(argument, result);
}

void mapBinary(RealBinaryFunction real, ComplexBinaryFunction complex,
               IntervalBinaryFunction interval, header* first, const char* name) {
    header* second = nextValue(first);
    // A third value is refused only when the second one is flagged as a result. mapBinaryToReal
    // below refuses any third value.
    if (second && (second->flags & flagResult) && nextValue(second)) {
        fail(errorWrongOperand, "Too many parameters for operator! (Multiple returns?)\n");
        return;
    }
    header *a, *b;
    if (!resolveTwoOperands(first, &a, &b, name)) return;
    moveIfDone(first, applyBinary(real, complex, interval, a, b, name));
}

void mapBinaryToReal(RealBinaryFunction real, ComplexBinaryToRealFunction complex,
                     IntervalBinaryToRealFunction interval, header* first, const char* name) {
    header* second = nextValue(first);
    // Any value after the second one is refused, with errorFailed.
    if (second && nextValue(second)) {
        fail(errorFailed, "Too many parameters for operator! (Multiple returns?)\n");
        return;
    }
    header *a, *b;
    if (!resolveTwoOperands(first, &a, &b, name)) return;
    moveIfDone(first, applyBinaryToReal(real, complex, interval, a, b, name));
}

void reportErrorIn(const char* name) {
    // The name is printed only when an error is set, so callers may call this after every
    // operation.
    if (errorCode) printFormatted("Error in %s\n", name);
}

// --- several real parameters -----------------------------------------------

void mapRealArguments(header* first, int n, RealParametersFunction function, const char* name) {
    // The operands are collected in argument order. Every parameter must be real, so each element
    // is a single double.
    std::vector<Operand> operands(n);
    header* record = first;
    // Fewer than n values leads to a failure before anything is pushed.
    for (int k = 0; k < n; k++, record = nextValue(record)) {
        if (!record) {
            fail(errorFailed, "Not enough parameters for %s.\n", name);
            return;
        }
        header* value = resolveValue(record);
        if (errorCode) return;
        if (numberFamily(value) != numberReal) {
            fail(errorFailed, "Parameter %d not real in call to %s.\n", k, name);
            return;
        }
        operands[k] = operandOf(value);
    }
    // Each dimension of the result is the largest among the operands.
    int rows = 0, columns = 0;
    for (const Operand& o : operands) {
        if (o.rows > rows) rows = o.rows;
        if (o.columns > columns) columns = o.columns;
    }
    for (const Operand& o : operands) {
        // Every dimension must be 1 or equal to the largest. A 2 x 1 with a 1 x 3 gives 2 x 3,
        // while a 2 x 3 with a 3 x 3 is refused.
        if ((o.rows != 1 && o.rows != rows) || (o.columns != 1 && o.columns != columns)) {
            fail(errorFailed, "Cannot combine matrix sizes in %s (found %d-%d-matrix).\n", name,
                 o.rows, o.columns);
            return;
        }
    }
    std::vector<double*> current(n);
    double* out;
    header* result = pushShaped(numberReal, rows != 1 || columns != 1, rows, columns, &out);
    if (!result) return;
    for (int i = 0; i < rows; i++) {
        for (int j = 0; j < columns; j++) {
            for (int k = 0; k < n; k++) {
                const Operand& o = operands[k];
                // A one-row or one-column operand stays on row 0 or column 0, just as in
                // broadcast.
                int64_t index = int64_t(o.rows == 1 ? 0 : i) * o.columns + (o.columns == 1 ? 0 : j);
                current[k] = const_cast<double*>(o.data + index);
            }
            *out++ = function(current.data(), n, 0, name);
            if (errorCode) return;
            // Unlike the masked engines, this loop asks for Escape after every element.
            if (checkEscape()) {
                fail(errorFailed, "User interrupted!\n");
                return;
            }
        }
    }
    // The result replaces the first parameter only after every element has succeeded.
    moveResult(first, result);
}

}  // namespace kalix
