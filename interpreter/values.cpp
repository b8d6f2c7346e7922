// Value resolution and access.
#include "interpreter/values.h"

#include <cmath>
#include <cstring>

#include "base/settings.h"
#include "base/text.h"
#include "interpreter/builtin_table.h"
#include "interpreter/engine_services.h"
#include "interpreter/evaluator.h"
#include "interpreter/function_calls.h"
#include "interpreter/function_index.h"
#include "interpreter/functions.h"
#include "interpreter/globals.h"
#include "interpreter/main_loop.h"
#include "interpreter/output.h"
#include "interpreter/primaries.h"
#include "interpreter/scanner.h"
#include "interpreter/tracing.h"
#include "interpreter/value_helpers.h"
#include "interpreter/variables.h"
#include "platform/host.h"

namespace kalix {

namespace {

// Doubles per element of a numeric kind (scalar, matrix or view).
int doublesPerElement(int kind) {
    // Complex and interval kinds keep two doubles per element and every other kind keeps one; the
    // stride in all the index math below relies on this.
    switch (kind) {
        case kindComplex:
        case kindComplexMatrix:
        case kindComplexSubmatrix:
        case kindInterval:
        case kindIntervalMatrix:
        case kindIntervalSubmatrix:
            return 2;
        default:
            return 1;
    }
}

// Maps a scalar, matrix or view kind to its scalar kind; every other kind maps to real.
int scalarKindOf(int kind) {
    switch (kind) {
        case kindComplex:
        case kindComplexMatrix:
        case kindComplexSubmatrix:
            return kindComplex;
        case kindInterval:
        case kindIntervalMatrix:
        case kindIntervalSubmatrix:
            return kindInterval;
        default:
            return kindReal;
    }
}

int matrixKindOf(int kind) {
    switch (scalarKindOf(kind)) {
        case kindComplex:
            return kindComplexMatrix;
        case kindInterval:
            return kindIntervalMatrix;
        default:
            return kindRealMatrix;
    }
}

// Element data and column count of a view's base (a scalar counts as 1x1).
const double* baseElements(header* base, int* columns) {
    // A scalar base is seen as a 1x1 matrix, so row 0, column 0 addresses its data.
    if (isMatrixKind(base->kind)) {
        *columns = matrixColumns(base);
        return matrixData(base);
    }
    *columns = 1;
    return reinterpret_cast<const double*>(dataOf(base));
}

header* pushScalar(int kind, const double* element) {
    if (kind == kindComplex) return pushComplex(element[0], element[1]);
    if (kind == kindInterval) return pushInterval(element[0], element[1]);
    return pushReal(element[0]);
}

// A view as a new value: a scalar for one element, else a matrix.
header* materializeView(header* view) {
    header* base = viewBase(view);
    int baseColumns;
    const double* source = baseElements(base, &baseColumns);
    int rows = viewRows(view), columns = viewColumns(view);
    int width = doublesPerElement(view->kind);
    if (rows == 1 && columns == 1) {
        // The view's indices are offsets into the base. Example: a base with 3 columns, row index
        // 1 and column index 2 give element 5, found at 5 × width doubles.
        int64_t at = int64_t(viewRowIndices(view)[0]) * baseColumns + viewColumnIndices(view)[0];
        return pushScalar(scalarKindOf(view->kind), source + at * width);
    }
    // On a failed push the result is returned as it is, with the error pending.
    header* result = pushMatrixOfKind(matrixKindOf(view->kind), rows, columns);
    if (errorCode) return result;
    double* target = matrixData(result);
    const int32_t* rowIndices = viewRowIndices(view);
    const int32_t* columnIndices = viewColumnIndices(view);
    for (int i = 0; i < rows; i++) {
        // The row's start in doubles. Example: a complex base with 4 columns and row index 2
        // starts at 2 × 4 × 2 = 16.
        const double* row = source + int64_t(rowIndices[i]) * baseColumns * width;
        for (int j = 0; j < columns; j++) {
            const double* element = row + int64_t(columnIndices[j]) * width;
            *target++ = element[0];
            // The second double of a complex or interval element follows the first.
            if (width == 2) *target++ = element[1];
        }
    }
    return result;
}

header* pushStringCopy(const char* text, int32_t flags) {
    header* result = pushCString(text);
    // Of the source flags only `flagUtf8` is kept.
    if (!errorCode) result->flags = flags & flagUtf8;
    return result;
}

// The stand-in value of a failed resolution.
header* pushErrorString(const char* text) {
    // The error is cleared so pushCString can run. An earlier code is then put back, or the push's
    // own code is kept when there was none. The record starting at the old top is returned.
    char* old = newram;
    int code = errorCode;
    errorCode = 0;
    pushCString(text);
    errorCode = code ? code : errorCode;
    return recordAt(old);
}

void reportUnknownVariable(const char* name, const char* evaluateHint) {
    printFormatted("Variable %s not found!\n", nameText(name));
    // At top level only the "not found" line is printed; inside a string evaluation `evaluateHint`
    // is printed instead of the function advice.
    if (functionState != functionTopLevel) {
        const char* function = currentFunctionName ? currentFunctionName : "";
        if (std::strcmp(function, "evaluate") == 0)
            printText(evaluateHint);
        else
            printFormatted("Use global or local variables defined in function %s.\n", function);
    }
    // The error is set whether or not a hint was printed.
    errorCode = errorWrongOperand;
}

// An unbound name: a builtin without arguments, else a user function called
// without arguments (a symbolic one gives its name).
header* resolveUnboundName(const char* name) {
    char* old = newram;
    // A builtin called with no arguments leaves its result at the old stack top.
    if (callBuiltin(name, 0, recordAt(old))) return recordAt(old);
    header* function = findFunction(name);
    if (!function) {
        reportUnknownVariable(name, "Use global variables or parameters for string evaluation.\n");
        return pushErrorString("Error");
    }
    // A symbolic function is not called: its name text becomes a string value.
    if (function->flags & userFunctionSymbolic) {
        pushCString(nameText(name));
        return recordAt(old);
    }
    callUserFunction(function, recordAt(old), 0, 0);
    return recordAt(old);
}

}  // namespace

// Stops at a reference with no target and returns that reference, which resolveToBase treats as
// unbound.
header* followReference(header* record) {
    while (record && record->kind == kindReference && referenceTarget(record))
        record = referenceTarget(record);
    return record;
}

// Like resolveValue, but returns null wherever resolving would push a new value: views, string
// subvectors, 1x1 real or complex matrices, unbound names and missing globals.
header* resolveWithoutCopy(header* record) {
    while (record->kind == kindReference) {
        // A global reference is looked up once and the loop ends, even if the global found is
        // itself a reference.
        if (record->flags & flagGlobalReference) {
            record = findGlobal(record->name);
            if (!record) return nullptr;
            break;
        }
        record = referenceTarget(record);
        if (!record) return nullptr;
    }
    if (isViewKind(record->kind) || record->kind == kindStringSubvector) return nullptr;
    if ((record->kind == kindRealMatrix || record->kind == kindComplexMatrix) &&
        matrixRows(record) == 1 && matrixColumns(record) == 1)
        return nullptr;
    return record;
}

// Returns the record itself when it can be used as it is. Otherwise it pushes a new value: a view
// becomes a matrix or scalar, a string subvector becomes a string copy, and a 1x1 real or complex
// matrix becomes a scalar (for example, [5] becomes 5). An unbound name is handed to
// resolveUnboundName.
header* resolveValue(header* record) {
    if (errorCode || !record) return nullptr;
    while (record->kind == kindReference) {
        if (record->flags & flagGlobalReference) {
            header* global = findGlobal(record->name);
            if (!global) return resolveUnboundName(record->name);
            record = global;
            break;
        }
        header* target = referenceTarget(record);
        if (!target) return resolveUnboundName(record->name);
        record = target;
    }
    header* result = record;
    if (isViewKind(record->kind)) {
        result = materializeView(record);
    } else if (record->kind == kindStringSubvector) {
        header* vector = subvectorBase(record);
        const char* text = getStringVectorItem(vector, subvectorIndex(record));
        if (errorCode) return nullptr;
        result = pushStringCopy(text, vector->flags);
    } else if (record->kind == kindRealMatrix && matrixRows(record) == 1 &&
               matrixColumns(record) == 1) {
        result = pushReal(matrixData(record)[0]);
    } else if (record->kind == kindComplexMatrix && matrixRows(record) == 1 &&
               matrixColumns(record) == 1) {
        result = pushComplex(matrixData(record)[0], matrixData(record)[1]);
    } else {
        // Every other kind is used in place, without a copy.
        return record;
    }
    if (errorCode) return pushErrorString("Error");
    return result;
}

// Unlike resolveValue, a view gives its base record rather than a copy of its elements.
header* resolveToBase(header* record) {
    if (!record) return nullptr;
    header* base = followReference(record);
    // followReference returns a reference only when it found no target, so the name is unbound.
    if (base->kind == kindReference) {
        reportUnknownVariable(record->name,
                              "Use global variables or parameters to string evaluation.\n");
        return pushErrorString("Fehler");
    }
    if (isViewKind(base->kind)) return viewBase(base);
    return base;
}

// Items are 0-terminated texts one after another, ending at a byte 1, and are counted from 1.
// Example: for "ab\0c\0\1", k = 2 gives "c". k below 1 or past the last item gives an empty text.
// The index error is raised only when indexErrorsReported().
char* getStringVectorItem(header* vector, int k) {
    static char emptyText[1];
    char* text = stringOf(vector);
    char* end = endOf(vector);
    int i = 1;
    while (k >= 1 && text < end && *text != 1) {
        // An item with no 0 before the record's end ends the walk as if out of range.
        char* stop = static_cast<char*>(std::memchr(text, 0, end - text));
        if (!stop) break;
        if (i == k) return text;
        text = stop + 1;
        i++;
    }
    if (indexErrorsReported()) {
        fail(errorFailed, "Index %d in string vector out of bounds!\n", k);
    }
    // The static buffer is cleared on each return, because callers get a writable pointer to it.
    emptyText[0] = 0;
    return emptyText;
}

// --- braces ----------------------------------------------------------------

namespace {

// The index value truncated after adding the tolerance; false (with the
// message) for a non-real index.
bool readBraceIndex(header* index, int* k) {
    if (index->kind != kindReal) {
        fail(errorBraceIndex, "Index must be a number!\n");
        return false;
    }
    *k = clampToInt(realOf(index) + currentEpsilon);
    return true;
}

header* findBraceVariable(const char* name, header** value) {
    header* variable = findVariable(name);
    if (!variable) {
        fail(errorBraceNotVariable, "%s not a variable!\n", nameText(name));
        return nullptr;
    }
    *value = resolveValue(variable);
    // The variable is returned only when its value also resolved without an error.
    return errorCode ? nullptr : variable;
}

void reportBraceIndex(int k) { fail(errorFailed, "Index %d out of bounds!\n", k); }

header* braceElementOfMatrix(header* matrix, int k) {
    int64_t count = int64_t(matrixRows(matrix)) * matrixColumns(matrix);
    // Only a non-real empty matrix gets the empty message; an empty real matrix fails the bounds
    // test instead, since any k of 1 or more exceeds 0.
    if (matrix->kind != kindRealMatrix && count == 0) {
        fail(errorEmptyMatrix, "Matrix is empty!\n");
        return nullptr;
    }
    // k is a 1-based position in row-major element order and is compared against rows × columns.
    if (k > count) {
        reportBraceIndex(k);
        return nullptr;
    }
    int width = doublesPerElement(matrix->kind);
    // In copy mode the element is pushed as a scalar; otherwise a submatrix record of the matrix
    // and k is pushed.
    if (indexCopyMode)
        return pushScalar(scalarKindOf(matrix->kind), matrixData(matrix) + int64_t(k - 1) * width);
    if (matrix->kind == kindComplexMatrix) return pushComplexSubmatrix(matrix, k);
    if (matrix->kind == kindIntervalMatrix) return pushIntervalSubmatrix(matrix, k);
    return pushSubmatrix(matrix, k);
}

void reportBraceKind(const char* name) {
    fail(errorBraceVariable, "%s not a variable of proper type for {}!\n", nameText(name));
}

}  // namespace

// x{k} with one index. A scalar or a string yields a reference to the variable for any k of 1 or
// more. A matrix yields element k in row-major order. A string vector yields item k, taken from
// the raw value without the tolerance.
void indexBraces(const char* name, header* index) {
    if (errorCode) return;
    header* indexValue = resolveValue(index);
    if (errorCode) return;
    header* value;
    header* variable = findBraceVariable(name, &value);
    if (!variable) return;
    int k;
    if (!readBraceIndex(indexValue, &k)) return;
    if (k <= 0) {
        reportBraceIndex(k);
        return;
    }
    header* result;
    if (isScalarKind(value->kind) || value->kind == kindString) {
        // The index value is not used for scalars and strings.
        result = pushReference(variable, name);
    } else if (isMatrixKind(value->kind)) {
        result = braceElementOfMatrix(value, k);
    } else if (value->kind == kindStringMatrix) {
        int item = clampToInt(realOf(indexValue));
        if (item < 1 || item > countStrings(value)) {
            fail(errorFailed, "Index %d out of bounds!", item);
            return;
        }
        result = pushStringCopy(getStringVectorItem(value, item), value->flags);
    } else {
        reportBraceKind(name);
        return;
    }
    // moveResult puts the result where the index record was.
    if (!errorCode && result) moveResult(index, result);
}

// x{i, j}: a dimension of size 1 accepts any index of 1 or more. Example: for a 1x3 row, x{7, 2}
// gives offset 0 × 3 + 1 = 1, the second element. The element is always pushed as a scalar copy.
void indexBraces(const char* name, header* row, header* column) {
    if (errorCode) return;
    header* rowValue = resolveValue(row);
    header* columnValue = resolveValue(column);
    if (errorCode) return;
    int i, j;
    if (!readBraceIndex(rowValue, &i) || !readBraceIndex(columnValue, &j)) return;
    header* value;
    header* variable = findBraceVariable(name, &value);
    if (!variable) return;
    header* result;
    if (isScalarKind(value->kind)) {
        result = pushReference(variable, name);
    } else if (isMatrixKind(value->kind)) {
        int rows = matrixRows(value), columns = matrixColumns(value);
        if (i < 1 || (i > rows && rows != 1)) {
            reportBraceIndex(i);
            return;
        }
        if (j < 1 || (j > columns && columns != 1)) {
            reportBraceIndex(j);
            return;
        }
        // Row-major offset in elements; it is multiplied by the element width on the next line.
        int64_t at = int64_t(rows == 1 ? 0 : i - 1) * columns + (columns == 1 ? 0 : j - 1);
        result = pushScalar(scalarKindOf(value->kind),
                            matrixData(value) + at * doublesPerElement(value->kind));
    } else {
        reportBraceKind(name);
        return;
    }
    if (!errorCode) moveResult(row, result);
}

// --- parentheses and brackets ----------------------------------------------

namespace {

// Calls the function a string names, or evaluates the string.
void callStringFunction(header* text, int n, header* first, int m) {
    // The name is copied: the string may move.
    char buffer[storedNameSize];
    // lookupName gives the text itself when it fits the field, the key form in `buffer` for a
    // known long name, or null for an unknown long name, which is then evaluated as an expression.
    const char* name = lookupName(stringOf(text), buffer);
    if (name) {
        if (name != buffer) std::strcpy(buffer, name);
        header* function = findFunction(buffer);
        // A function marked `userFunctionMap` is called element by element through
        // callMapFunction.
        if (function && (function->flags & userFunctionMap)) {
            callMapFunction(first, buffer, m);
            return;
        }
        if (function) {
            callUserFunction(function, first, n, m);
            return;
        }
        // "gmap" calls g element by element, as the name written directly.
        if (header* mapped = findMapFunction(buffer)) {
            callMapFunction(first, mapped->name, m);
            return;
        }
        // The order of attempts is user function, map function, builtin, DLL function, and finally
        // evaluation of the string.
        semicolonPosition = m;
        if (callBuiltin(buffer, n, first)) return;
        // A DLL function is looked up by its text, not by its stored form.
        if (callDllFunction(nameText(buffer), n, first)) return;
    }
    // Reached when nothing of that name is callable, or when a long name is unknown.
    evaluateString(text, first, n, m);
}

// A single string only allows index 1, rounded to nearest: "abc"(1) gives a copy of "abc". No
// index, or a non-real index, gives k = 0 and an error.
void indexString(header* text, int n, header* first) {
    if (n > 1) {
        fail(errorFailed, "Can only use one index for strings or string vectors!\n");
        return;
    }
    header* index = n == 1 ? resolveValue(first) : nullptr;
    if (errorCode) return;
    double value = index && index->kind == kindReal ? realOf(index) : 0;
    int k = clampToInt(std::floor(value + 0.5));
    if (k != 1) {
        fail(errorFailed, "Index %d out of range for string (need string vector).\n", k);
        return;
    }
    header* result = pushStringCopy(stringOf(text), text->flags);
    if (!errorCode) moveResult(first, result);
}

bool bracketsRefused() {
    // Inside functions, relaxed or matlab mode allows parentheses; otherwise the "brackets"
    // setting decides.
    if (functionState != functionTopLevel && (relaxedFunctionMode || matlabMode)) return false;
    return intSetting("brackets") != 0;
}

// A new string vector of the strings of `vector` chosen by the elements of
// a real row vector.
header* selectStringItems(header* vector, header* indices) {
    // The byte total starts at 1 for the closing byte 1 and adds each item's length plus its 0.
    int count = matrixColumns(indices);
    const double* values = matrixData(indices);
    int64_t bytes = 1;
    for (int i = 0; i < count; i++) {
        // An out-of-range index fails here only when index errors are reported; otherwise it
        // counts as an empty item of 1 byte.
        bytes += int64_t(std::strlen(getStringVectorItem(vector, clampToInt(values[i])))) + 1;
        if (errorCode) return nullptr;
    }
    // Space is checked before pushHeader so a failure leaves the stack as it was.
    if (newram + headerSize + bytes > ramend) {
        fail(errorFailed, "Out of stack space.\n");
        return nullptr;
    }
    header* result = recordAt(newram);
    char* text = pushHeader(kindStringMatrix, headerSize + bytes, "");
    if (!text) return nullptr;
    for (int i = 0; i < count; i++) {
        const char* item = getStringVectorItem(vector, clampToInt(values[i]));
        size_t length = std::strlen(item) + 1;
        std::memcpy(text, item, length);
        text += length;
    }
    *text++ = 1;
    // Clears any bytes from after the closing mark to the record's end.
    std::memset(text, 0, endOf(result) - text);
    result->flags = vector->flags & flagUtf8;
    return result;
}

// A real scalar selects one item and a real row of 2 or more selects several. A 1x1 matrix already
// arrives as a real, because resolveValue converts it.
void indexStringVector(header* vector, int n, header* first) {
    if (n == 2) {
        fail(errorNotMatrix, "Cannot use a string vector as matrix!\n");
        return;
    }
    header* index = resolveValue(first);
    if (errorCode) return;
    header* result;
    if (index->kind == kindReal) {
        result = selectStringItem(vector, realOf(index));
    } else if (index->kind == kindRealMatrix && matrixRows(index) == 1 &&
               matrixColumns(index) >= 2) {
        result = selectStringItems(vector, index);
    } else {
        fail(errorSubstringVector, "Cannot generate this type of substring vector.\n");
        return;
    }
    if (!errorCode && result) moveResult(first, result);
}

}  // namespace

// A value indexed with () or []. A string is either indexed (bracketKind 2) or treated as a call
// by name. Otherwise one or two indices select from a string vector or a matrix. The result
// replaces `first`, and `indexCopyMode` is restored on every path.
void indexParentheses(int n, header* indexed, header* first, int bracketKind, int m, int origin) {
    if (errorCode) return;
    char* before = newram;
    header* value = resolveValue(indexed);
    if (errorCode) return;
    // A value made by the resolution lies above the arguments and vanishes
    // with them: select copies from it, never views.
    int savedCopyMode = indexCopyMode;
    // recordInArea tells whether resolveValue pushed a new value above the old top.
    if (recordInArea(value, before, ramend)) indexCopyMode = 1;
    if (value->kind == kindString) {
        if (bracketKind == 2)
            indexString(value, n, first);
        else
            callStringFunction(value, n, first, m);
        indexCopyMode = savedCopyMode;
        return;
    }
    if (bracketKind == 1 && bracketsRefused()) {
        printText("Unexpected \"(\". Index () not allowed in strict mode!\n");
        fail(errorFailed, "In Kalix files, use relax to avoid this.\n");
    } else if (n != 1 && n != 2) {
        fail(errorIndexCount, "Need one or two indices for a matrix reference!\n");
    } else if (value->kind == kindStringMatrix) {
        indexStringVector(value, n, first);
    } else {
        header* rows = resolveValue(first);
        header* columns = n == 2 ? resolveValue(nextValue(first)) : nullptr;
        if (!errorCode && n == 1) {
            // A one-row matrix or a scalar takes a single index as its column; any other shape
            // takes it as rows with all columns.
            bool oneRow =
                isMatrixKind(value->kind) ? matrixRows(value) == 1 : isScalarKind(value->kind);
            if (oneRow) {
                columns = rows;
                // The row index pushed is 1 - origin, that is 1 when origin is 0 and 0 when origin
                // is 1.
                rows = pushReal(1 - origin);
            } else {
                columns = pushCommand(commandAllIndices);
            }
        }
        if (!errorCode) {
            if (isScalarKind(value->kind) || isMatrixKind(value->kind)) {
                header* result = selectSubmatrix(value, rows, columns, origin);
                if (!errorCode) moveResult(first, result);
            } else {
                // The message names the indexed record, not the resolved value.
                fail(errorNotMatrix, "%s is not a matrix!\n", nameText(indexed->name));
            }
        }
    }
    indexCopyMode = savedCopyMode;
}

// --- strings as expressions -------------------------------------------------

namespace {

// Parameter names of an anonymous function "@(a, b) expression": fills
// `names` (stored forms) and returns their number and the expression's
// start, or -1 when the list is malformed.
int scanAnonymousParameters(const char* text, char names[][32], int maximum,
                            const char** expression) {
    // Starts after "@(".
    const char* p = text + 2;
    int count = 0;
    for (;;) {
        while (*p == ' ' || *p == '\t') p++;
        // "@()" is accepted as an empty list.
        if (*p == ')' && count == 0) break;
        const char* end = endOfName(p);
        size_t length = size_t(end - p);
        // An empty name, or one past the character limit, makes the whole list malformed.
        if (length == 0 || length >= nameTextSize ||
            characterCount(p, length, systemCodePageIsUtf8) > size_t(nameCharacterLimit))
            return -1;
        char text[nameTextSize];
        std::memcpy(text, p, length);
        text[length] = 0;
        char field[storedNameSize];
        storeName(field, text);
        // Names past `maximum` are counted but not stored.
        if (count < maximum) std::memcpy(names[count], field, storedNameSize);
        p = end;
        count++;
        while (*p == ' ' || *p == '\t') p++;
        if (*p == ')') break;
        if (*p != ',') return -1;
        p++;
    }
    // Skips the ')' that ended the list.
    p++;
    while (*p == ' ' || *p == '\t') p++;
    *expression = p;
    return count;
}

}  // namespace

// Binds the arguments as local references, evaluates the string's expression with the scanner
// pointed at it, then restores the scanner, function state and local window. The result replaces
// `first`.
void evaluateString(header* text, header* first, int n, int m) {
    if (errorCode) return;
    header* value = resolveValue(text);
    if (errorCode) return;
    if (value->kind != kindString) {
        reportNeed("string", "evaluate");
        return;
    }
    const char* source = stringOf(value);
    // The arguments end at the stack top, or at the string when it was
    // pushed above them.
    char* argumentsEnd = newram;
    char* valueAddress = reinterpret_cast<char*>(value);
    // When the string itself was pushed among the arguments, the arguments end at the string, so
    // it is not bound as one.
    if (value != first && recordInArea(value, reinterpret_cast<char*>(first), argumentsEnd))
        argumentsEnd = valueAddress;

    constexpr int maxParameters = 64;
    char parameters[maxParameters][32];
    int parameterCount = -1;
    const char* expression = source;
    if (source[0] == '@' && source[1] == '(') {
        parameterCount = scanAnonymousParameters(source, parameters, maxParameters, &expression);
        if (parameterCount < 0 || *expression == 0) {
            fail(errorFailed, "Anonymous function needs an expression!\n");
            return;
        }
    }

    char* savedStartLocal = startlocal;
    char* savedEndLocal = endlocal;
    // The references pushed between `startlocal` and `endlocal` are the locals the expression
    // sees.
    startlocal = newram;
    // `m` takes priority when positive; it then limits how many arguments are renamed.
    int named = m > 0 ? m : n;
    int i = 0;
    for (char* p = reinterpret_cast<char*>(first); p < argumentsEnd; p += recordAt(p)->size, i++) {
        header* argument = recordAt(p);
        const char* name = argument->name;
        char letter[2] = {0, 0};
        if (i < named) {
            if (parameterCount < 0) {
                // Default names start at x: i = 0, 1, 2, 3 give x, y, z, a.
                letter[0] = char('a' + (23 + i) % 26);
                name = letter;
            } else if (i < parameterCount && i < maxParameters) {
                // Arguments past the named ones or past the parameter list keep their own names.
                name = parameters[i];
            }
        }
        pushReference(argument, name);
        if (errorCode) break;
    }
    endlocal = newram;

    header* result = recordAt(newram);
    if (!errorCode) {
        FunctionState savedState = functionState;
        const char* savedName = currentFunctionName;
        char* savedScan = scanPointer;
        functionState = functionEvaluatingString;
        currentFunctionName = "evaluate";
        scanPointer = const_cast<char*>(expression);
        result = evaluateToValues();
        if (!errorCode) {
            skipBlanks();
            // Text left after the expression is an error.
            if (*scanPointer != 0) {
                fail(errorFailed, "Error in Evaluate, superfluous characters found.\n");
            }
        }
        functionState = savedState;
        currentFunctionName = savedName;
        scanPointer = savedScan;
    }
    if (errorCode) {
        printFormatted("Error in expression: %s\n", source);
        result = pushErrorString("Syntax error!");
    }
    startlocal = savedStartLocal;
    endlocal = savedEndLocal;
    // The result replaces the arguments starting at `first`.
    moveResult(first, result);
}

}  // namespace kalix
