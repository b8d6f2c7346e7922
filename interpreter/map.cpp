// Element-wise application of a function: the builtin `map` and the calls
// of functions defined with the keyword `map`. Each element (or broadcast
// combination of elements) of the mapped arguments is pushed as a scalar,
// the unmapped arguments are copied after it, and the function is called;
// the results fill a matrix of the common shape.
#include <cmath>
#include <cstring>
#include <vector>

#include "interpreter/builtin_table.h"
#include "interpreter/function_calls.h"
#include "interpreter/function_index.h"
#include "interpreter/functions.h"
#include "interpreter/output.h"
#include "interpreter/primaries.h"
#include "interpreter/values.h"

namespace kalix {

namespace {

// `runMap` rejects calls with more argument records than this.
constexpr int maxMapArguments = 16;

// `marker` marks a missing value (the none marker), and `other` marks a kind that `classify`
// rejects and that `store` refuses.
enum class Family { real, complex, interval, string, stringVector, marker, other };

// A resolved mapped argument.
struct Mapped {
    header* value;
    Family family;
    int rows, columns;
    // These point into the value's own data, so they stay valid only while that record does not
    // move.
    std::vector<const char*> strings;  // the strings of a string vector
};

// What is called for each element.
struct Callee {
    // Holds the stored form of the name, filled by `lookupName` or copied from a map function's
    // name.
    char name[storedNameSize] = "";  // stored form
    header* function = nullptr;
    const BuiltinRecord* builtin = nullptr;
};

Family familyOf(const header* v) {
    switch (v->kind) {
        case kindReal:
        case kindRealMatrix:
            return Family::real;
        case kindComplex:
        case kindComplexMatrix:
            return Family::complex;
        case kindInterval:
        case kindIntervalMatrix:
            return Family::interval;
        case kindString:
            return isNoneMarker(v) ? Family::marker : Family::string;
        case kindStringMatrix:
            return Family::stringVector;
        default:
            return Family::other;
    }
}

// Scalars count as 1 x 1 and matrices take their own size. A string vector counts as one row with
// a column per entry, so a vector of three strings is 1 x 3.
bool classify(header* record, Mapped& m) {
    m.value = resolveValue(record);
    if (errorCode) return false;
    m.family = familyOf(m.value);
    m.rows = m.columns = 1;
    switch (m.family) {
        case Family::real:
        case Family::complex:
        case Family::interval:
            if (m.value->kind == kindRealMatrix || m.value->kind == kindComplexMatrix ||
                m.value->kind == kindIntervalMatrix) {
                m.rows = matrixRows(m.value);
                m.columns = matrixColumns(m.value);
            }
            return true;
        case Family::string:
        case Family::marker:
            // A marker argument is handled as a string, so `pushElement` copies its record whole
            // for every call.
            m.family = Family::string;
            return true;
        case Family::stringVector:
            // Entries are NUL-terminated strings one after another, and the byte 1 where a next
            // entry would start ends the list.
            for (const char* s = stringOf(m.value); *s != 1; s += std::strlen(s) + 1)
                m.strings.push_back(s);
            m.columns = int(m.strings.size());
            return true;
        default:
            fail(errorWrongArgument, "Wrong arguments for %s\n", "map");
            return false;
    }
}

// The common size; rows and columns agree or are 1.
bool commonShape(const std::vector<Mapped>& mapped, int* rows, int* columns) {
    // The mapped list is never empty here. For example, 1 x 3 and 2 x 1 give 2 x 3, but 2 x 3 and
    // 3 x 3 fail on the rows.
    int r = 0, c = 0;
    for (const Mapped& m : mapped) {
        r = std::max(r, m.rows);
        c = std::max(c, m.columns);
    }
    for (const Mapped& m : mapped) {
        if (m.rows != r && m.rows != 1)
            return fail(errorFailed, "Rows do not match in map!\n"), false;
        if (m.columns != c && m.columns != 1)
            return fail(errorFailed, "Colums do not match in map!\n"), false;
    }
    *rows = r;
    *columns = c;
    return true;
}

// Pushes element (i, j) of a mapped argument, broadcast over rows and
// columns of size 1.
bool pushElement(const Mapped& m, int i, int j) {
    // A size-1 dimension always reads index 0. For example, with m of 1 x 3 at (i, j) = (1, 2), k
    // = 0*3 + 2 = 2, and with m of 2 x 1, k = 1*1 + 0 = 1.
    int64_t k = int64_t(m.rows > 1 ? i : 0) * m.columns + (m.columns > 1 ? j : 0);
    header* v = m.value;
    bool matrix = isMatrixKind(v->kind);
    // A scalar's value lies directly at its data, and complex and interval values take two doubles
    // per element.
    const double* x = matrix ? matrixData(v) : reinterpret_cast<const double*>(dataOf(v));
    switch (m.family) {
        case Family::real: {
            double value;
            std::memcpy(&value, matrix ? x + k : x, 8);
            pushReal(value);
            break;
        }
        case Family::complex:
            pushComplex(x[2 * k], x[2 * k + 1]);
            break;
        case Family::interval:
            pushInterval(x[2 * k], x[2 * k + 1]);
            break;
        case Family::stringVector:
            pushCString(m.strings[size_t(m.columns > 1 ? j : 0)]);
            break;
        default:
            // Strings and markers are pushed as copies of the whole record.
            pushRecordCopy(reinterpret_cast<char*>(v), v->size);
            break;
    }
    return !errorCode;
}

// One result as a value the matrix can take.
struct Element {
    Family family = Family::marker;
    double a = 0, b = 0;
};

// The second double is read only for complex and interval scalars. A non-scalar result keeps the
// family `marker` only if it is the none marker; any other becomes `other`, which `store` rejects.
Element readElement(header* result) {
    Element e;
    header* v = resolveValue(result);
    if (errorCode) return e;
    e.family = familyOf(v);
    bool scalar = isScalarKind(v->kind);
    if (!scalar && e.family != Family::marker) e.family = Family::other;
    if (!scalar) return e;
    std::memcpy(&e.a, dataOf(v), 8);
    if (v->kind != kindReal) std::memcpy(&e.b, dataOf(v) + 8, 8);
    return e;
}

// The result matrix, built once the first value is known.
struct ResultMatrix {
    // The matrix is built at the stack top above the argument records, and each call's arguments
    // are pushed just past its end.
    char* place;  // where the matrix lies (fixed)
    Family family = Family::marker;
    int rows, columns;

    header* record() const { return recordAt(place); }

    // Starts the matrix; positions before `filled` had no value.
    bool start(Family f, int64_t filled) {
        // Positions before `filled` belonged to calls that returned no value. They become NaN,
        // except that complex imaginary parts become 0. For example, complex with filled = 2 gives
        // NaN, 0, NaN, 0.
        newram = place;
        header* m = f == Family::real      ? pushRealMatrix(rows, columns)
                    : f == Family::complex ? pushComplexMatrix(rows, columns)
                                           : pushIntervalMatrix(rows, columns);
        if (errorCode) return false;
        family = f;
        int width = f == Family::real ? 1 : 2;
        double* x = matrixData(m);
        for (int64_t k = 0; k < filled * width; k++) x[k] = f == Family::complex && k % 2 ? 0 : NAN;
        return true;
    }

    // A real matrix becomes complex (imaginary parts 0).
    bool makeComplex() {
        int64_t n = int64_t(rows) * columns;
        header* complex = pushComplexMatrix(rows, columns);
        if (errorCode) return false;
        const double* from = matrixData(record());
        double* to = matrixData(complex);
        for (int64_t k = 0; k < n; k++) {
            to[2 * k] = from[k];
            to[2 * k + 1] = 0;
        }
        int64_t size = complex->size;
        std::memmove(place, complex, size_t(size));
        newram = place + size;
        family = Family::complex;
        return true;
    }

    // The first numeric result fixes the family, and earlier missing results were filled by
    // `start`. Later, a complex result widens a real matrix and a real result fits a complex one.
    // A missing result after the first value fails.
    bool store(const Element& e, int64_t k) {
        if (family == Family::marker) {
            if (e.family == Family::marker) return true;
            bool numeric = e.family == Family::real || e.family == Family::complex ||
                           e.family == Family::interval;
            if (!numeric) return fail(errorFailed, "Illegal function result in map.\n"), false;
            if (!start(e.family, k)) return false;
        } else if (e.family == Family::complex && family == Family::real) {
            if (!makeComplex()) return false;
        } else {
            bool fits =
                e.family == family || (e.family == Family::real && family == Family::complex);
            if (!fits) return fail(errorFailed, "Illegal function result in map.\n"), false;
        }
        double* x = matrixData(record());
        if (family == Family::real) {
            x[k] = e.a;
        } else {
            x[2 * k] = e.a;
            x[2 * k + 1] = e.b;
        }
        return true;
    }

    // Until the first value arrives no matrix exists, so calls start at `place`.
    char* end() const { return family == Family::marker ? place : endOf(record()); }
};

// Finds what to call: for a map function the function itself; for the
// builtin `map` a builtin of that name taking `count` arguments, a user
// function, or a function reached by cutting a "map" ending.
bool findCallee(Callee& callee, bool mapCall, int count) {
    // A map function resolves only to a user function. The builtin `map` tries a builtin with that
    // argument count, then a user function, then a map-function lookup.
    if (mapCall) {
        callee.function = findFunction(callee.name);
    } else {
        callee.builtin = findBuiltin(callee.name, count);
        if (!callee.builtin) callee.function = findFunction(callee.name);
        if (!callee.builtin && !callee.function) callee.function = findMapFunction(callee.name);
    }
    if (callee.builtin || callee.function) return true;
    fail(errorFailed, "Error in map.\n");
    return false;
}

// Endless recursion through map fails at every level: the first levels
// say so, the others are counted and the outermost map gives their number.
// Computation thread only.
int mapDepth = 0;
int mapErrorsShown = 0;
int mapErrorsHidden = 0;
// The number of nested levels that print their own "Error in map." line.
constexpr int mapErrorLevelsShown = 5;

struct MapLevel {
    // The outermost level resets the counters, so counts never carry over from an earlier map.
    MapLevel() {
        if (mapDepth++ == 0) mapErrorsShown = mapErrorsHidden = 0;
    }
    ~MapLevel() { mapDepth--; }
};

// Each failing nesting level calls this as the error unwinds. With 8 levels, 5 lines are printed,
// then the outermost prints "3 more times".
void reportMapError() {
    if (mapErrorsShown < mapErrorLevelsShown) {
        printText("Error in map.\n");
        mapErrorsShown++;
    } else {
        mapErrorsHidden++;
    }
    if (mapDepth == 1 && mapErrorsHidden > 0)
        printFormatted("(\"Error in map.\" %d more times)\n", mapErrorsHidden);
}

// Pushes one call's arguments at the stack top and calls; the result stands
// at `callStart`.
bool callOnce(const Callee& callee, const std::vector<Mapped>& mapped,
              const std::vector<header*>& unmapped, int positional, int i, int j) {
    // The level spans the whole call, so a map reached inside this call sees a depth above 1.
    MapLevel level;
    char* callStart = newram;
    // The arguments lie contiguously from `callStart`: mapped elements in order, then copies of
    // the unmapped records.
    for (const Mapped& m : mapped)
        if (!pushElement(m, i, j)) return false;
    for (header* record : unmapped)
        if (!pushRecordCopy(reinterpret_cast<char*>(record), record->size)) return false;
    if (callee.function)
        callUserFunction(callee.function, recordAt(callStart), positional, 0);
    else
        runBuiltinHandler(callee.builtin, recordAt(callStart));
    if (errorCode) {
        reportMapError();
        return false;
    }
    return true;
}

// The number of arguments mapped element by element.
int mappedCount(const Callee& callee, const std::vector<header*>& arguments, int semicolon) {
    // An explicit semicolon split wins over the function's own split. Mapping also stops at the
    // first named argument that is not a reference, so with f(x, y, z=1) only x and y are mapped.
    int count = int(arguments.size());
    int mapped = count;
    if (semicolon >= 1) {
        mapped = semicolon;
    } else if (callee.function && functionSemicolonPosition(callee.function) > 0) {
        mapped = functionSemicolonPosition(callee.function);
        if (count < mapped) {
            fail(errorFailed, "Function %s needs at least %d arguments.\n", nameText(callee.name),
                 mapped);
            return 0;
        }
    }
    // A split beyond the argument count maps every argument.
    if (mapped > count) mapped = count;
    for (int k = 0; k < mapped; k++) {
        header* a = arguments[size_t(k)];
        if (a->name[0] && a->kind != kindReference) return k;
    }
    return mapped;
}

void runMap(header* first, header* arguments, Callee& callee, bool mapCall, int semicolon) {
    char* top = newram;
    std::vector<header*> records;
    // Collects every record from `arguments` up to the stack top; these stay below the result area
    // for the whole run.
    for (char* p = reinterpret_cast<char*>(arguments); p < top; p += recordAt(p)->size)
        records.push_back(recordAt(p));
    if (records.empty()) {
        fail(errorFailed, "Map needs arguments for function %s.\n",
             mapCall ? nameText(callee.name) : "");
        return;
    }
    if (records.size() > size_t(maxMapArguments))
        return fail(errorFailed, "Map needs at least one and at most 16 arguments.\n");
    if (!findCallee(callee, mapCall, int(records.size()))) return;
    int count = mappedCount(callee, records, semicolon);
    if (errorCode) return;
    std::vector<Mapped> mapped(static_cast<size_t>(count));
    for (int k = 0; k < count; k++)
        if (!classify(records[size_t(k)], mapped[size_t(k)])) return;
    std::vector<header*> unmapped(records.begin() + count, records.end());
    // Positional arguments are the mapped ones plus the leading unmapped ones that are unnamed or
    // references.
    int positional = count;
    for (header* r : unmapped) {
        if (r->name[0] && r->kind != kindReference) break;
        positional++;
    }
    int rows = 1, columns = 1;
    // With nothing mapped, the shape stays 1 x 1 and the function is called once.
    if (!mapped.empty() && !commonShape(mapped, &rows, &columns)) return;

    int savedSemicolon = semicolonPosition;
    // Cleared so the calls made here do not see the outer split. Every exit once the calls have
    // begun restores it.
    semicolonPosition = 0;
    ResultMatrix result{newram, Family::marker, rows, columns};
    bool single = rows == 1 && columns == 1;
    // An empty shape makes no calls and yields an empty real matrix instead of a marker.
    if (int64_t(rows) * columns == 0) result.start(Family::real, 0);
    for (int i = 0; i < rows && !errorCode; i++) {
        for (int j = 0; j < columns && !errorCode; j++) {
            char* callStart = result.end();
            newram = callStart;
            if (!callOnce(callee, mapped, unmapped, positional, i, j)) break;
            // A 1 x 1 shape returns the single call's result as it is, of any kind, or a marker
            // when the call left nothing.
            if (single) {
                if (newram > callStart)
                    moveResult(first, recordAt(callStart));
                else
                    moveResult(first, pushMarker(markerNoResult));
                semicolonPosition = savedSemicolon;
                return;
            }
            // A call that pushed nothing counts as a missing result.
            Element e = newram > callStart ? readElement(recordAt(callStart)) : Element{};
            if (errorCode) break;
            // The result is dropped before storing so that `start` and `makeComplex` can push at
            // the matrix's place and end.
            newram = callStart;
            if (!result.store(e, int64_t(i) * columns + j)) break;
            newram = result.end();
        }
    }
    semicolonPosition = savedSemicolon;
    if (errorCode) return;
    // If every call returned nothing, the result is the marker of a missing value.
    if (result.family == Family::marker)
        moveResult(first, pushMarker(markerNoResult));
    else
        moveResult(first, result.record());
}

// The first argument names the function and the arguments to map follow it.
void builtinMap(header* first) {
    Callee callee;
    if (!first) {
        fail(errorFailed, "Map needs arguments for function %s.\n", "");
        return;
    }
    char* arguments = endOf(first);
    char* top = newram;
    header* name = resolveValue(first);
    if (errorCode) return;
    if (name->kind != kindString)
        return fail(errorFailed, "Map needs a string as first argument.\n");
    // A text that names nothing stored finds no callee.
    if (const char* stored = lookupName(stringOf(name), callee.name); stored != callee.name)
        std::strcpy(callee.name, stored ? stored : "");
    // Resets the stack top so `runMap` sees exactly the argument records that follow the name.
    newram = top;
    // The name record comes before the mapped arguments, so the split is shifted down by one; no
    // split (0) stays 0.
    int semicolon = semicolonPosition >= 1 ? semicolonPosition - 1 : 0;
    runMap(first, recordAt(arguments), callee, false, semicolon);
}

const BuiltinRecord rows[] = {
    {"map", -1, 0, builtinMap},
};

}  // namespace

// A null name means the builtin form, with the name as the first argument. Otherwise the arguments
// begin at `first` and the callee is the map function itself.
void mapFunction(header* first, const char* name) {
    if (!name) {
        builtinMap(first);
        return;
    }
    Callee callee;
    // At most size - 1 bytes are copied, so the last byte of the zero-initialized buffer always
    // stays the terminator.
    std::strncpy(callee.name, name, sizeof callee.name - 1);
    runMap(first, first, callee, true, semicolonPosition);
}

KALIX_BUILTIN_FAMILY(mapBuiltins, rows);

}  // namespace kalix
