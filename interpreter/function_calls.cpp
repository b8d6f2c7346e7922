// Calling a user-defined function: the arguments become the frame of the
// call in place (they only get the parameters' names), defaults and spread
// vector elements are pushed after them, and the stored body runs statement
// by statement through the statement executor.
#include "interpreter/function_calls.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/text.h"
#include "interpreter/builtin_table.h"
#include "interpreter/control_flow.h"
#include "interpreter/engine_services.h"
#include "interpreter/evaluator.h"
#include "interpreter/function_index.h"
#include "interpreter/functions.h"
#include "interpreter/machine_stack.h"
#include "interpreter/main_loop.h"
#include "interpreter/notebook_services.h"
#include "interpreter/output.h"
#include "interpreter/primaries.h"
#include "interpreter/scanner.h"
#include "interpreter/tracing.h"
#include "interpreter/value_helpers.h"
#include "interpreter/values.h"
#include "interpreter/variables.h"
#include "platform/host.h"

namespace kalix {

// The caller's context: it is saved at the start of each call and put back by returnToCaller, so
// every nested call sees and then restores it.
CallContext callContext;
// The nesting depth of running user functions. checkRecursion and printTraceback read it, and
// callUserFunction restores it explicitly after the body runs.
int callDepth = 0;

// Names given to positional arguments beyond the parameter list: argument index i becomes
// argNames[i], so the third argument of a two-parameter function is named "arg3". An argument at
// index argNameCount or higher keeps its current name.
const char* const argNames[argNameCount] = {
    "arg1",  "arg2",  "arg3",  "arg4",  "arg5",  "arg6",  "arg7",  "arg8",  "arg9",  "arg10",
    "arg11", "arg12", "arg13", "arg14", "arg15", "arg16", "arg17", "arg18", "arg19", "arg20",
};
// Hashes parallel to argNames. initArgNameHashes must run before any call binds extra arguments;
// until then every entry holds zero.
int32_t argNameHashes[argNameCount];

void initArgNameHashes() {
    for (int i = 0; i < argNameCount; i++) argNameHashes[i] = hashName(argNames[i]);
}

// The record is pushed first so that newram and the stack limits are handled by pushHeader.
// memmove then overwrites the pushed header with the stored bytes, so the kind and name come from
// the copy. Returns null when the push fails.
header* pushRecordCopy(const char* bytes, int64_t size) {
    header* copy = recordAt(newram);
    if (!pushHeader(kindReal, size, "")) return nullptr;
    std::memmove(copy, bytes, size_t(size));
    return copy;
}

namespace {

// The stack-size check runs only at depths divisible by this value, such as 50 and 100, rather
// than on every call.
constexpr int recursionCheckInterval = 50;
// bindRemaining collects at most this many named arguments; any beyond it are neither matched nor
// reported.
constexpr int maxNamedArguments = 20;
// Frames at depth below this print their function and line, the frame at exactly this depth prints
// "...", and deeper frames print nothing.
constexpr int tracebackDepth = 20;

// --- binding ------------------------------------------------------------------

bool isUnboundReference(const header* record) {
    // Only a reference with no target that is not marked global counts as unbound; such an
    // argument may take its parameter's default.
    return record->kind == kindReference && !referenceTarget(const_cast<header*>(record)) &&
           !(record->flags & flagGlobalReference);
}

void nameRecord(header* record, const char* name, int32_t hash) {
    // Zeroing the field first and copying one byte less than its size keeps the name
    // zero-terminated; longer names are truncated.
    std::memset(record->name, 0, sizeof record->name);
    std::strncpy(record->name, name, sizeof record->name - 1);
    record->hash = hash;
}

// The value a binding check looks at: references followed, views resolved,
// nothing else copied.
header* checkedValue(header* candidate) {
    // The value is resolved only when following the reference fails or stops at another reference
    // or at a submatrix or subvector view.
    header* value = followReference(candidate);
    if (!value || value->kind == kindReference || value->kind == kindSubmatrix ||
        value->kind == kindComplexSubmatrix || value->kind == kindIntervalSubmatrix ||
        value->kind == kindStringSubvector)
        value = resolveValue(candidate);
    return value;
}

// Non-matrix values count as 1×1, so a plain real passes both the scalar and the row-vector tests.
int rowsOf(header* v) { return isMatrixKind(v->kind) ? matrixRows(v) : 1; }
int columnsOf(header* v) { return isMatrixKind(v->kind) ? matrixColumns(v) : 1; }
bool isScalar(header* v) { return isNumericKind(v->kind) && rowsOf(v) == 1 && columnsOf(v) == 1; }

// NaN fails this test.
bool isIntegerValue(double x) { return std::floor(x) == x; }

struct Check {
    const char* function;
    const char* parameter;
};

// Always returns false, so a check can be written as `condition || refuse(...)` and its result
// returned directly.
bool refuse(const Check& c, const char* what) {
    fail(errorFailed, "Function %s needs %s for %s\n", nameText(c.function), what,
         nameText(c.parameter));
    return false;
}

// Only the first shape bit found decides, in the order scalar, vector, string vector, column. For
// example, a 3×1 matrix fails a vector annotation but passes a column annotation.
bool checkShape(header* v, int32_t bits, const Check& c) {
    bool string = bits & annotationString;
    if (bits & annotationScalar) {
        if (isScalar(v) || (string && v->kind == kindString)) return true;
        return refuse(c, "a scalar");
    }
    if ((bits & annotationVector) && !string) {
        if (isNumericKind(v->kind) && rowsOf(v) == 1) return true;
        return refuse(c, "a vector");
    }
    if (bits & annotationVector) {
        if (v->kind == kindStringMatrix || v->kind == kindString) return true;
        return refuse(c, "a string vector");
    }
    if (bits & annotationColumn) {
        if (isNumericKind(v->kind) && columnsOf(v) == 1) return true;
        return refuse(c, "a column vector");
    }
    return true;
}

// Only reals and real matrices can pass: 2.5 is refused as "an integer", and a complex value is
// refused outright.
bool checkInteger(header* v, const Check& c) {
    if (v->kind == kindReal) return isIntegerValue(realOf(v)) || refuse(c, "an integer");
    if (v->kind != kindRealMatrix) return refuse(c, "integer values");
    const double* x = matrixData(v);
    for (int64_t i = 0, n = int64_t(matrixRows(v)) * matrixColumns(v); i < n; i++)
        if (!isIntegerValue(x[i])) return refuse(c, "integer values");
    return true;
}

// A collection qualifies only when it is non-empty (its size exceeds a bare header) and its first
// record is a string.
bool isCall(header* v) {
    if (v->kind == kindString) return true;
    return v->kind == kindCollection && v->size > headerSize &&
           recordAt(dataOf(v))->kind == kindString;
}

// The first kind bit found decides, with integer checked first. Real values also satisfy the
// complex and interval annotations.
bool checkKind(header* v, int32_t bits, const Check& c) {
    int k = v->kind;
    if (bits & annotationInteger) return checkInteger(v, c);
    if (bits & annotationReal) return k == kindReal || k == kindRealMatrix || refuse(c, "a real");
    if (bits & annotationComplex)
        return k == kindReal || k == kindRealMatrix || k == kindComplex || k == kindComplexMatrix ||
               refuse(c, "a complex");
    if (bits & annotationInterval)
        return k == kindReal || k == kindRealMatrix || k == kindInterval ||
               k == kindIntervalMatrix || refuse(c, "an interval");
    if (bits & annotationString) {
        if (k == kindString || ((bits & annotationVector) && k == kindStringMatrix)) return true;
        return refuse(c, "a string");
    }
    if (bits & annotationCall)
        return isCall(v) ||
               refuse(c,
                      "a function name, an expression,\n   or a collection (with a function name)");
    if (bits & annotationCompressed)
        return k == kindCompressedMatrix || refuse(c, "a compressed matrix");
    if (bits & annotationNumerical) return isNumericKind(k) || refuse(c, "a numerical type");
    return true;
}

// Positive takes precedence over nonnegative, and both report "positive" on failure. Non-real
// kinds are refused; an empty real matrix passes because its loop never runs.
bool checkSign(header* v, int32_t bits, const Check& c) {
    bool positive = bits & annotationPositive;
    if (!positive && !(bits & annotationNonnegative)) return true;
    if (v->kind == kindReal) {
        double x = realOf(v);
        return (positive ? x > 0 : x >= 0) || refuse(c, "a positive value");
    }
    if (v->kind != kindRealMatrix) return refuse(c, "a positive value");
    const double* x = matrixData(v);
    for (int64_t i = 0, n = int64_t(matrixRows(v)) * matrixColumns(v); i < n; i++) {
        bool good = positive ? x[i] > 0 : x[i] >= 0;
        if (!good) return refuse(c, "positive values");
    }
    return true;
}

// The annotation check of one bound value.
bool checkAnnotations(header* candidate, const Parameter& p, const char* functionName) {
    // Masking removes the binding flags, leaving only annotation bits; with none set, the value is
    // accepted without being resolved.
    int32_t bits = p.flags & ~(parameterHasDefault | parameterGroupStart | parameterGroupEnd);
    if (!bits) return true;
    header* v = checkedValue(candidate);
    if (errorCode) return false;
    // A none marker satisfies the none annotation before any shape, kind or sign check is made.
    if ((bits & annotationNone) && isNoneMarker(v)) return true;
    Check c{functionName, p.name};
    return checkShape(v, bits, c) && checkKind(v, bits, c) && checkSign(v, bits, c);
}

// The binding state of one call. parameter and bound advance together, and entryTop marks where
// the arguments end: defaults pushed later lie above it and are never rescanned as arguments.
struct Binding {
    header* function;
    const char* name;  // the function's name (inside its record)
    int parameterCount;
    char* parameter;  // the next parameter entry
    int bound = 0;
    char* entryTop;  // the stack top when the call began
};

// A matrix argument spread over the parameters of a vector group.
bool spreadVector(Binding& b, header* argument, header* v) {
    // Column k of the matrix binds the k-th parameter of the group. For a group [a,b,c]: the
    // argument 1×3 [1,2,3] pushes a=1, b=2, c=3; 1×2 fails at k=3 as too short; 1×4 stops at the
    // group end with k=3 and fails as too long.
    int columns = matrixColumns(v);
    int k = 0;
    // The argument loses its name so that it cannot shadow the pushed elements.
    nameRecord(argument, "", 0);
    for (;;) {
        Parameter p = readParameter(b.parameter);
        k++;
        if (columns < k) {
            fail(errorFailed, "Vector too short in function call to %s!\n", nameText(b.name));
            return false;
        }
        double* x = matrixData(v);
        // Complex and interval matrices store two doubles per element, so element k sits at
        // offsets 2k-2 and 2k-1.
        header* element = v->kind == kindRealMatrix      ? pushReal(x[k - 1])
                          : v->kind == kindComplexMatrix ? pushComplex(x[2 * k - 2], x[2 * k - 1])
                                                         : pushInterval(x[2 * k - 2], x[2 * k - 1]);
        if (errorCode) return false;
        nameRecord(element, p.name, p.hash);
        b.parameter = p.next;
        b.bound++;
        // The group also ends once every parameter is bound, even without a group-end flag.
        if ((p.flags & parameterGroupEnd) || b.bound >= b.parameterCount) break;
    }
    if (k != columns) {
        fail(errorFailed, "Vector too long for vector parameter (%d elements expected, got %d).\n",
             k, columns);
        return false;
    }
    // The argument stays in the frame as an inert record, an empty matrix
    // (a reference or a view becomes one: every record has room for it).
    if (!isMatrixKind(argument->kind)) {
        argument->kind = kindRealMatrix;
        matrixRows(argument) = 1;
    }
    matrixColumns(argument) = 0;
    return true;
}

// Binds argument i (0-based) by position.
bool bindPositional(Binding& b, header* argument, int i) {
    // A nameless, unbound reference at a position that still has a parameter takes that
    // parameter's default as a copy. The reference itself stays in the frame without a name.
    header* candidate = argument;
    if (isUnboundReference(argument)) {
        if (i < b.parameterCount && b.bound < b.parameterCount && argument->name[0] == 0) {
            Parameter p = readParameter(b.parameter);
            if (p.defaultRecord) {
                if (!pushRecordCopy(p.defaultRecord, p.defaultSize)) return false;
                b.parameter = p.next;
                b.bound++;
                return true;
            }
        }
        // Any other unbound reference is resolved here; if resolution fails, binding stops.
        candidate = resolveValue(argument);
        if (errorCode) return false;
    }
    // Past the parameter list, the argument only receives its generic argN name.
    if (b.bound >= b.parameterCount) {
        if (i < argNameCount) nameRecord(candidate, argNames[i], argNameHashes[i]);
        return true;
    }
    Parameter p = readParameter(b.parameter);
    // Only a group start receiving a matrix with more than one column spreads; a scalar or
    // single-column value binds to the first group parameter like any other argument.
    if (p.flags & parameterGroupStart) {
        header* v = checkedValue(candidate);
        if (errorCode) return false;
        if (isMatrixKind(v->kind) && matrixColumns(v) > 1) return spreadVector(b, candidate, v);
    }
    if (!checkAnnotations(candidate, p, b.name)) return false;
    nameRecord(candidate, p.name, p.hash);
    // Only parameters whose names do not begin with '%' mark the argument with
    // flagReferenceArgument.
    if (nameText(p.name)[0] != '%') candidate->flags |= flagReferenceArgument;
    b.parameter = p.next;
    b.bound++;
    return true;
}

// Brackets show where vector groups begin and end. The column count, including two for each
// separator, wraps the list once it passes lineLength - 15.
void printParameterList(header* function) {
    printText("Parameters:\n");
    char* entry = functionParameters(function);
    int column = 0;
    for (int i = 0, n = functionParameterCount(function); i < n; i++) {
        Parameter p = readParameter(entry);
        if (i > 0) {
            printText(", ");
            column += 2;
        }
        const char* name = nameText(p.name);
        printFormatted("%s%s%s", (p.flags & parameterGroupStart) ? "[" : "", name,
                       (p.flags & parameterGroupEnd) ? "]" : "");
        column += int(characterCount(name, std::strlen(name), systemCodePageIsUtf8));
        if (column > lineLength - 15) {
            printText(" ..\n");
            column = 0;
        }
        entry = p.next;
    }
    printText("\n\n");
}

// Defaults for the parameters left unbound; named arguments take their
// place. Fails for a parameter without a default and, unless the function
// allows it, for a named argument that names no such parameter.
bool bindRemaining(Binding& b, header* namedStart) {
    header* named[maxNamedArguments];
    int namedCount = 0;
    // Named arguments lie after the positional ones, up to the stack top at call entry. A record
    // smaller than a header ends the scan, which keeps a zero size from looping forever.
    for (char* p = reinterpret_cast<char*>(namedStart); p < b.entryTop; p += recordAt(p)->size) {
        header* r = recordAt(p);
        if (r->size < headerSize) break;
        if (r->name[0] && !(r->flags & flagColonNamed) && namedCount < maxNamedArguments)
            named[namedCount++] = r;
    }
    // Parameters are filled in order from the first unbound one. The default check comes before
    // the name match, so a parameter without a default fails even when a named argument for it is
    // present.
    for (; b.bound < b.parameterCount; b.bound++) {
        Parameter p = readParameter(b.parameter);
        b.parameter = p.next;
        if (!p.defaultRecord) {
            fail(errorFailed, "Argument %s undefined for function %s.\n", nameText(p.name),
                 nameText(b.name));
            return false;
        }
        bool given = false;
        // A match needs the same hash and the same first 32 name bytes. A matched entry is
        // cleared, so a second argument with the same name stays unmatched and is reported below.
        for (int k = 0; k < namedCount && !given; k++) {
            if (named[k] && named[k]->hash == p.hash &&
                std::strncmp(named[k]->name, p.name, 32) == 0) {
                named[k] = nullptr;
                given = true;
            }
        }
        // A named argument lies before the default in the frame and would
        // hide it; only a missing one needs the default.
        if (!given && !pushRecordCopy(p.defaultRecord, p.defaultSize)) return false;
    }
    // With this flag, unmatched named arguments are kept in the frame without complaint.
    if (b.function->flags & userFunctionAllowAssigned) return true;
    for (int k = 0; k < namedCount; k++) {
        if (!named[k]) continue;
        printFormatted("Argument %s not in parameter list of function %s.\n\n",
                       nameText(named[k]->name), nameText(b.name));
        printParameterList(b.function);
        // The message is already printed, so errorCode is set directly instead of going through
        // fail.
        errorCode = errorFailed;
        return false;
    }
    return true;
}

// Count checks before any binding; a builtin of the name may take a call
// with too few arguments. Returns false when the call ends here.
bool checkArgumentCount(header* function, header* first, int n, int s) {
    const char* name = function->name;
    int parameterCount = functionParameterCount(function);
    // When there are too few arguments, a builtin of the same name gets the call first. Its name
    // is copied into a 32-byte buffer, and if the builtin handles the call, the user function is
    // skipped.
    int minimum = functionMinimumArguments(function);
    if (n < minimum) {
        char builtinName[32];
        std::memcpy(builtinName, name, sizeof builtinName);
        if (callBuiltin(builtinName, n, first)) return false;
        if (minimum < 2)
            printFormatted("Function %s needs at least one argument!\n", nameText(name));
        else
            printFormatted("Function %s needs at least %d arguments!\n", nameText(name), minimum);
        fail(errorFailed, "Use: %s\n", buildFunctionHeader(function, 0));
        return false;
    }
    // A nonzero split counts only the arguments before it. Example: a two-parameter function given
    // three arguments and no split fails with "needs only 2 arguments (got 3)". A parameterless
    // function is never limited.
    int c = s > 0 ? s : n;
    if (!(function->flags & userFunctionExtraArguments) && parameterCount > 0 &&
        c > parameterCount) {
        printFormatted("Function %s needs only %d arguments (got %d)!\n", nameText(name),
                       parameterCount, c);
        fail(errorFailed, "Use: %s\n", buildFunctionHeader(function, 0));
        return false;
    }
    return true;
}

bool bindArguments(header* function, header* first, int n, int s) {
    Binding b{
        function, function->name, functionParameterCount(function), functionParameters(function),
        0,        newram};
    // Arguments from index m up to n-1 lose their names rather than being bound by position.
    int m = s ? s : n;
    header* argument = first;
    for (int i = 0; i < n && reinterpret_cast<char*>(argument) < b.entryTop; i++) {
        // The next record is taken before binding, because binding can rewrite this argument's
        // record.
        header* next = recordAt(endOf(argument));
        if (i < m) {
            if (!bindPositional(b, argument, i)) return false;
        } else {
            nameRecord(argument, "", 0);
        }
        argument = next;
    }
    // The named-argument scan starts at the record after the last argument counted.
    return bindRemaining(b, argument);
}

// --- running the body -----------------------------------------------------------

// Puts the caller's context back. A body that changed the global tolerance
// leaves it in force; one that switched tracing off leaves it off.
void returnToCaller(const CallContext& caller, double callerGlobalEpsilon) {
    // traceState is read before the context is restored, since the restore may overwrite it; a
    // negative value from the body is kept.
    const int trace = traceState;
    callContext = caller;
    // When the body changed the global tolerance, the caller's current tolerance follows the new
    // global value.
    if (globalEpsilon != callerGlobalEpsilon) currentEpsilon = globalEpsilon;
    if (trace < 0) traceState = trace;
}

// After `return`: the values after it become the results over `first`.
void placeReturnValues(header* function, header* first) {
    skipBlanks();
    char c = *scanPointer;
    char* results = newram;
    // A bare return, followed by ';', ',' or the end of the line, yields the no-result marker.
    if (c == ';' || c == ',' || c == 0) {
        pushMarker(markerNoResult);
    } else {
        int savedLoopIndex = loopIndex;
        // The results are evaluated under returnLoopIndex; the caller's loop index is put back
        // afterwards.
        loopIndex = returnLoopIndex;
        evaluateToValues();
        loopIndex = savedLoopIndex;
        if (errorCode) return;
        // A return without values (as of an empty args()) still yields the
        // marker: the caller must not read what lay there before.
        if (newram == results) pushMarker(markerNoResult);
        // With the args flag, only the first result record is marked.
        if (function->flags & userFunctionArgs) recordAt(results)->flags |= flagResult;
        skipBlanks();
        c = *scanPointer;
        bool ends = c == 0 || c == ';' || c == ',' || c == commandToken ||
                    (c == '/' && scanPointer[1] == '/');
        if (!ends) {
            // An earlier error message is not overwritten, but the error state is forced either
            // way.
            if (!errorCode) fail(errorFailed, "Error in return result.\n");
            errorCode = errorFailed;
            return;
        }
    }
    // The results start where newram stood before evaluation and replace the whole frame from
    // first onward.
    moveResults(first, recordAt(results));
}

void runStatements(header* function, header* first) {
    // A return sets functionReturned, which ends the loop after its values are placed; the escape
    // key is polled after each statement.
    while (!errorCode && functionState == functionRunning) {
        executeNextStatement();
        if (errorCode) break;
        // quit and restart end the body; the next statement would clear them.
        if (runState != runStateRun) break;
        if (functionState == functionReturned) placeReturnValues(function, first);
        if (checkEscape() == keyEscape) {
            fail(errorCallInterrupt, "User interrupted!\n");
        }
    }
}

void startTrace(header* function) {
    // A traced function switches tracing on unless it is already positive; a state of 2 is reset
    // to 0. The first line is traced when tracing ends up on.
    if (traceState < 1 && (function->flags & userFunctionTraced)) {
        traceState = 1;
    } else if (traceState == 2) {
        traceState = 0;
    }
    if (traceState > 0) traceStep(lineStart);
}

void checkRecursion() {
    // The machine stack is checked on every call; the interpreter stack size is checked only every
    // recursionCheckInterval depths.
    if (machineStackNearlyExhausted()) {
        reportMachineStackOverflow();
        return;
    }
    if (callDepth % recursionCheckInterval == 0 && getUsedStackSize() > recursionStackLimit) {
        fail(errorFailed, "Too many recursions!\n");
    }
}

// Each frame prints its own entry as the error unwinds through its callUserFunction; the hint
// appears only at the outermost depth.
void printTraceback(header* function) {
    if (callDepth == 1 && !traceErrorsMode)
        printText("Try \"trace errors\" to inspect local variables after errors.\n");
    if (callDepth < tracebackDepth) {
        printFormatted("%s:\n    ", nameText(function->name));
        char* line = lineStart;
        // The line is printed only if lineStart lies inside this function's record; otherwise an
        // empty line stands in.
        if (line >= reinterpret_cast<char*>(function) && line < endOf(function))
            printFunctionLine(line, 1);
        else
            printText("\n");
    } else if (callDepth == tracebackDepth) {
        printText("...\n");
    }
}

}  // namespace

void callUserFunction(header* function, header* first, int n, int s) {
    if (errorCode) return;
    if (function->flags & userFunctionPython) {
        callPythonUserFunction(function, first, n);
        return;
    }
    if (!checkArgumentCount(function, first, n, s)) return;
    if (!bindArguments(function, first, n, s)) return;
    int parameterCount = functionParameterCount(function);
    // Without an explicit split, extra arguments are treated as following one: with two parameters
    // and four arguments, s becomes 2.
    if (s == 0 && n > parameterCount) s = parameterCount;

    // The caller's context and tolerance are saved before the frame and mode globals below are
    // overwritten.
    const CallContext caller = callContext;
    const double callerGlobalEpsilon = globalEpsilon;
    // The local frame spans from the first argument up to the stack top after binding, so pushed
    // defaults are included.
    startlocal = reinterpret_cast<char*>(first);
    endlocal = newram;
    argumentCount = n;
    argumentSplit = s;
    currentEpsilon = globalEpsilon;
    currentFunction = function;
    currentFunctionName = nameText(function->name);
    relaxedFunctionMode = (function->flags & userFunctionRelaxed) ? 1 : 0;
    matlabMode = (function->flags & userFunctionMatlab) ? 1 : 0;
    useGlobalMode = 0;
    indexCopyMode = 0;
    functionState = functionRunning;
    scanPointer = lineStart = functionBody(function);
    // An empty body is the end byte alone: the call ends at once.
    if (*scanPointer == endOfBody)
        functionState = functionTopLevel;
    else
        startTrace(function);

    // The depth is kept because a guarded run that overflows may skip the decrements of the calls
    // nested inside it.
    int depth = ++callDepth;
    if (!errorCode) checkRecursion();
    if (!errorCode) {
        struct Body {
            header* function;
            header* first;
        } body{function, first};
        if (!runGuardedAgainstOverflow(
                [](void* p) {
                    auto* b = static_cast<Body*>(p);
                    runStatements(b->function, b->first);
                },
                &body)) {
            // callDepth is put back to this call's depth before the overflow is reported.
            callDepth = depth;
            reportMachineStackOverflow();
        }
    }
    // The failed call is inspected before the caller's context returns, so this call's locals are
    // still in place.
    if (errorCode && errorCode != errorAlreadyReported && traceErrorsMode) inspectFailedCall();
    if (errorCode) printTraceback(function);
    callDepth = depth - 1;
    // A body that ended without `return` yields no result.
    if (!errorCode && functionState == functionTopLevel)
        moveResult(first, pushMarker(markerNoResult));
    // The caller's context is restored last, after results and error reporting are done.
    returnToCaller(caller, callerGlobalEpsilon);
}

}  // namespace kalix
