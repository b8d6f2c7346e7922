// Variable lookup with the scoping rules of the language, and helpers on
// value records.
#include "interpreter/variables.h"

#include <cmath>
#include <cstring>

#include "interpreter/evaluator.h"
#include "interpreter/globals.h"
#include "interpreter/main_loop.h"
#include "interpreter/output.h"
#include "interpreter/value_helpers.h"
#include "interpreter/values.h"

namespace kalix {

// A top-level variable (between functionsEnd and topEndLocal), optionally
// only when it carries `requiredFlags`.
static header* findTopLevelVariable(const char* name, int32_t requiredFlags) {
    // A `requiredFlags` of 0 accepts any record found, since `(flags & 0) == 0`; otherwise every
    // requested bit must be set.
    header* record = findNamedRecord(functionsEnd, topEndLocal, name);
    return record && (record->flags & requiredFlags) == requiredFlags ? record : nullptr;
}

// A global is kept only if it carries every bit in `requiredFlags`; with `flagSetGlobal`, only
// globals marked that way are returned.
static header* findFlaggedGlobal(const char* name, int32_t requiredFlags) {
    header* record = findGlobal(name);
    return record && (record->flags & requiredFlags) == requiredFlags ? record : nullptr;
}

// A by-reference argument of the current frame that stands for the caller's
// variable `name`: an unnamed reference whose chain of unnamed references
// ends at a record of that name.
static header* findReferenceArgument(const char* name) {
    // Records of the current frame lie back to back from `startlocal` to `endlocal`, and each
    // record's size steps to the next one.
    for (char* p = startlocal; p + headerSize <= endlocal;) {
        header* record = recordAt(p);
        // A size smaller than a header would never advance, and one past `endlocal` would leave
        // the frame, so either ends the search with no match.
        if (record->size < headerSize || record->size > endlocal - p) return nullptr;
        p += record->size;
        // Only unnamed references count as arguments standing for a caller's variable; named
        // records and other kinds are skipped.
        if (record->kind != kindReference || record->name[0]) continue;
        header* end = referenceTarget(record);
        // References point to older records; the bound only guards a cycle.
        for (int steps = 0; end && end->kind == kindReference && !end->name[0] && steps < 10000;
             steps++)
            end = referenceTarget(end);
        // The comparison is bounded by the size of the name field, so a name that fills the field
        // still compares correctly.
        if (end && std::strncmp(end->name, name, sizeof end->name) == 0) return record;
    }
    return nullptr;
}

header* findVariable(const char* name) {
    // A name that reaches `storedNameSize` characters has no terminator within the field, so
    // `lookupName` resolves it into `field`; a null result means there is no such variable.
    size_t length = strnlen(name, storedNameSize);
    char field[storedNameSize];
    if (length == storedNameSize) {
        name = lookupName(name, field);
        if (!name) return nullptr;
        length = std::strlen(name);
    }
    // What the name says it is lies in its text.
    const char* text = name;
    // For a name key, the '$' checks below read the key's text, not the key itself.
    if (isNameKey(name)) {
        text = nameText(name);
        length = std::strlen(text);
    }
    bool dollar = length > 0 && text[length - 1] == '$';
    // A name ending in "$$", such as "a$$", is looked up only among globals, in every function
    // state.
    if (length > 2 && dollar && text[length - 2] == '$') return findGlobal(name);
    // At top level, a global shadows a local record of the same name.
    if (functionState == functionTopLevel) {
        if (header* global = findGlobal(name)) return global;
    }
    if (header* record = findNamedRecord(startlocal, endlocal, name)) return record;
    // In global mode, a by-reference argument whose chain ends at the caller's variable of this
    // name is found, even though the argument itself is unnamed.
    if (useGlobalMode) {
        if (header* record = findReferenceArgument(name)) return record;
    }
    // Inside a function, global mode or a trailing '$' makes every global and top-level variable
    // visible; otherwise only those carrying `flagSetGlobal` are.
    if (functionState != functionTopLevel) {
        if (useGlobalMode || dollar) {
            if (header* global = findGlobal(name)) return global;
            if (header* record = findTopLevelVariable(name, 0)) return record;
        }
        if (header* global = findFlaggedGlobal(name, flagSetGlobal)) return global;
        if (header* record = findTopLevelVariable(name, flagSetGlobal)) return record;
    }
    // `length + 1 < nameTextSize` leaves room for the name, the '$' and the terminator. The
    // recursion ends after one step because the new name ends in '$'.
    if (easyUnitsMode &&
        (functionState == functionTopLevel || functionState == functionEvaluatingString) &&
        !dollar && length + 1 < nameTextSize) {
        char unitName[nameTextSize];
        std::memcpy(unitName, text, length);
        unitName[length] = '$';
        unitName[length + 1] = 0;
        // In easy-units mode, "km" is retried as "km$".
        return findVariable(unitName);
    }
    return nullptr;
}

void removeVariable(const char* name) {
    char field[storedNameSize];
    name = lookupName(name, field);
    if (!name) return;
    // At top level, a global of this name is removed as well as a local one.
    if (functionState == functionTopLevel) removeGlobal(name);
    header* record = findNamedRecord(startlocal, endlocal, name);
    // The record's bytes are removed from the stack, so the records after it move down.
    if (record) closeStackGap(reinterpret_cast<char*>(record), record->size);
}

int getMatrixNamed(header* record, const char* builtinName, int* rows, int* columns,
                   double** data) {
    // Scalars are given as a 1x1 matrix whose data points at the record's own value.
    switch (record->kind) {
        case kindReal:
        case kindComplex:
        case kindInterval:
            *rows = *columns = 1;
            *data = reinterpret_cast<double*>(dataOf(record));
            return 1;
        case kindRealMatrix:
        case kindComplexMatrix:
        case kindIntervalMatrix:
            *rows = matrixRows(record);
            *columns = matrixColumns(record);
            *data = matrixData(record);
            return 1;
        default:
            // Any other kind reports an error, naming the builtin when one is given, and returns
            // 0.
            if (builtinName)
                fail(errorFailed, "Matrix expected in %s!\n", builtinName);
            else
                fail(errorFailed, "Matrix expected!\n");
            return 0;
    }
}

int getMatrix(header* record, int* rows, int* columns, double** data) {
    return getMatrixNamed(record, nullptr, rows, columns, data);
}

bool hasSymbolicFlag(const header* record) {
    return record->kind == kindString && (record->flags & flagSymbolic);
}

const char* getTypeName(const header* record) {
    if (hasSymbolicFlag(record)) return "symbolic expression";
    // A kind outside the `typeNames` range reads as "unknown" instead of indexing past the table.
    if (record->kind < 0 || record->kind >= kindCount) return "unknown";
    return typeNames[record->kind];
}

void reportWrongArgument(const header* record) {
    errorCode = errorWrongOperand;
    if (hasSymbolicFlag(record)) {
        printText(
            "Wrong argument!\n\nCannot combine a symbolic expression here.\n"
            "Did you want to create a symbolic expression?\nThen start with &.\n\n");
    } else {
        printFormatted("Wrong argument.\nCannot use a %s here.\n\n", getTypeName(record));
    }
}

// The k-th (1-based) element record of a collection, or null.
static header* collectionElement(header* collection, double k) {
    char* end = endOf(collection);
    double number = 1;
    for (char* p = dataOf(collection); p + headerSize <= end; number++) {
        header* element = recordAt(p);
        // A malformed element size ends the search as out of range.
        if (element->size < headerSize || element->size > end - p) return nullptr;
        if (number == k) return element;
        p += element->size;
    }
    return nullptr;
}

void getCollectionItem(header* collection, header* index) {
    if (errorCode) return;
    header* value = resolveValue(index);
    if (errorCode) return;
    // A real index is rounded to the nearest integer: 2.6 gives trunc(3.1) = 3. A non-real index
    // gives 0 and is rejected.
    double k = value->kind == kindReal ? std::trunc(realOf(value) + 0.5) : 0;
    // Written as `!(k >= 1)` so that NaN is rejected too; -0.7 rounds to -0 and fails as well.
    if (!(k >= 1)) {
        fail(errorListIndex, "Need an integer scalar as a list index.\n");
        return;
    }
    header* element = collectionElement(collection, k);
    if (!element) {
        int shown = clampToInt(k);
        if (collection->name[0])
            fail(errorListIndex, "Index %d out of range for collection %s.\n", shown,
                 nameText(collection->name));
        else
            fail(errorListIndex, "Index %d out of range for collection.\n", shown);
        return;
    }
    moveResult(index, element);
}

}  // namespace kalix
