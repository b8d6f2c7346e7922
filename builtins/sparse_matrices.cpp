// Compressed sparse matrices (kind 14): `cpx`, `decpx`, `cpxzeros`,
// `cpxget`, `cpxset`, `cpxtranspose`, `cpxmult` and the Gauss-Seidel sweep
// `cpxseidel`.
#include <algorithm>
#include <cmath>
#include <vector>

#include "builtins/builtin_helpers.h"
#include "builtins/matrix_values.h"
#include "interpreter/builtin_table.h"
#include "interpreter/error_codes.h"
#include "interpreter/output.h"
#include "interpreter/values.h"
#include "numerics/sparse.h"
#include "platform/host.h"

namespace kalix {

namespace {

// Entries start this many bytes into a compressed record; closeCompressed sizes the record from
// this offset.
constexpr int64_t sparseHeadBytes = headerSize + 12;

// Bundles the entries, entry count, rows and columns of a compressed record for
// multiplySparseSparse.
SparseMatrixView viewOf(header* record) {
    return {sparseEntries(record), sparseEntryCount(record), sparseRows(record),
            sparseColumns(record)};
}

// Room for entries behind a compressed head pushed at the stack top (as
// `openCompressed` does), at most what an entry count can hold.
int64_t entryCapacity() {
    // The extra 8 bytes keep room for closeCompressed's rounding up to 8. The cap keeps any count
    // a kernel may write within the int32_t that closeCompressed stores.
    const int64_t room = ramend - newram - sparseHeadBytes - 8;
    return room > 0 ? std::min<int64_t>(room / sparseEntryBytes, 2147483647) : 0;
}

// Pushes a compressed head whose entries are written behind it before the
// record is closed with `closeCompressed`.
header* openCompressed(int rows, int columns) {
    // Uses the same head-plus-8 bound as entryCapacity, so a head is pushed only when at least
    // zero entries can follow it.
    if (ramend - newram < sparseHeadBytes + 8) {
        reportOutOfMemory();
        return nullptr;
    }
    // Pushed with no entries; kernels then write entries past its end, and closeCompressed makes
    // the record cover them.
    header* record = pushCompressedMatrix(rows, columns, 0);
    return errorCode ? nullptr : record;
}

// Sets the entry count and lets the record (and the stack top) end after
// the last entry, rounded up to 8 bytes.
void closeCompressed(header* record, int64_t count) {
    // Callers keep count within entryCapacity, so the narrowing to int32_t does not lose digits.
    sparseEntryCount(record) = int32_t(count);
    const int64_t size = sparseHeadBytes + count * sparseEntryBytes;
    // For example, a size of 45 bytes becomes 48, and a size of 48 stays 48.
    record->size = (size + 7) & ~int64_t(7);
    // Moves the stack top to just past the last entry, so later pushes do not overwrite the
    // entries.
    newram = endOf(record);
}

// Whether a kernel succeeded; otherwise "Out of Memory!" when its output
// did not fit, else the compressed matrix is refused for its entries (the
// record does not hold what its head says).
bool kernelDone(SparseStatus status, const Arguments& arguments) {
    if (status == SparseStatus::ok) return true;
    // Both kinds of lack of space get the same report.
    if (status == SparseStatus::noRoom || status == SparseStatus::noMemory)
        reportOutOfMemory();
    else if (status == SparseStatus::interrupted)
        reportInterrupted();
    else
        arguments.need("compressed matrix");
    return false;
}

constexpr Signature cpxSignature = {"cpx", "real matrix", {{takesRealMatrix}}};

void builtinCpx(header* first) {
    const Arguments arguments(first, cpxSignature);
    if (!arguments) return;
    const MatrixValue a = arguments.matrix(0);
    // Taken before openCompressed because entryCapacity measures the room behind a head that is
    // not yet pushed; measuring after the push would subtract the head twice.
    const int64_t capacity = entryCapacity();
    header* result = openCompressed(a.rows, a.columns);
    if (!result) return;
    int64_t count = 0;
    // Entries whose magnitude currentEpsilon judges negligible are presumably dropped by
    // compressDense, which gets capacity as its limit.
    if (compressDense(a.data, a.rows, a.columns, currentEpsilon, sparseEntries(result), capacity,
                      &count) != SparseStatus::ok) {
        fail(errorFailed, "Stack overflow in compress!\n");
        return;
    }
    closeCompressed(result, count);
    moveResult(first, result);
}

constexpr Signature decpxSignature = {"decpx", "compressed matrix", {{takesCompressed}}};

void builtinDecpx(header* first) {
    const Arguments arguments(first, decpxSignature);
    if (!arguments) return;
    header* a = arguments[0];
    // The dense result has the compressed matrix's rows and columns; expandEntries fills every
    // element.
    header* result = pushMatrixOfKind(kindRealMatrix, sparseRows(a), sparseColumns(a));
    if (!result) return;
    if (kernelDone(expandEntries(sparseEntries(a), sparseEntryCount(a), sparseRows(a),
                                 sparseColumns(a), matrixData(result)),
                   arguments))
        moveResult(first, result);
}

void builtinCpxzeros(header* first) {
    int rows = 0, columns = 0;
    // cpxzeros takes one or two arguments, so readSizeArguments reads the size from either form.
    readSizeArguments(first, &rows, &columns, "cpxzeros");
    if (errorCode) return;
    header* result = pushCompressedMatrix(rows, columns, 0);
    if (!errorCode) moveResult(first, result);
}

constexpr Signature cpxgetSignature = {
    .builtin = "cpxget",
    .rules = {{takesCompressed}},
    .refusal = {errorFailed, "Need a compressed matrix for cpxmatrix.\n"}};

void builtinCpxget(header* first) {
    const Arguments arguments(first, cpxgetSignature);
    if (!arguments) return;
    header* a = arguments[0];
    const int count = sparseEntryCount(a);
    // One row per entry, so a matrix with no entries gives a 0x3 result.
    header* result = pushMatrixOfKind(kindRealMatrix, count, 3);
    if (!result) return;
    double* out = matrixData(result);
    const char* entry = sparseEntries(a);
    for (int k = 0; k < count; k++, entry += sparseEntryBytes, out += 3) {
        const SparseEntry e = readSparseEntry(entry);
        // Positions go back to 1-based. For example, an entry at row 0, column 2 with value 5
        // becomes the row (1, 3, 5).
        out[0] = e.row + 1.0;
        out[1] = e.column + 1.0;
        out[2] = e.value;
    }
    moveResult(first, result);
}

// The rows (i, j, v) of M whose i and j are at least 1, as 0-based entries;
// the size grows to hold them. False for an index beyond the int range.
bool readUpdates(header* m, int* rows, int* columns, std::vector<SparseEntry>* updates) {
    const double* row = matrixData(m);
    for (int k = 0; k < matrixRows(m); k++, row += 3) {
        // Indices are truncated, so 2.7 is read as 2.
        const double i = std::trunc(row[0]), j = std::trunc(row[1]);
        // Written as a negation so that a NaN index, which fails both comparisons, also skips its
        // row.
        if (!(i >= 1 && j >= 1)) continue;
        // Beyond this an index cannot be converted to int32_t, and the caller refuses the
        // argument.
        if (i > 2147483647 || j > 2147483647) return false;
        // Stored 0-based. The size grows to the largest index: updating a 2x2 matrix with (5, 1,
        // v) gives 5 rows.
        updates->push_back({int32_t(j) - 1, int32_t(i) - 1, row[2]});
        *rows = std::max(*rows, int(i));
        *columns = std::max(*columns, int(j));
    }
    return true;
}

constexpr Signature cpxsetSignature = {
    "cpxset",
    "compressed matrix, nx3 matrix",
    {{takesCompressed}, {.kinds = takesRealMatrix, .columns = 3}}};

void builtinCpxset(header* first) {
    const Arguments arguments(first, cpxsetSignature);
    if (!arguments) return;
    header *a = arguments[0], *m = arguments[1];
    // The size starts at the old matrix's size and can only grow.
    int rows = sparseRows(a), columns = sparseColumns(a);
    std::vector<SparseEntry> updates;
    if (!readUpdates(m, &rows, &columns, &updates)) return arguments.refuse();
    const int64_t count = sparseEntryCount(a);
    // A merge can give at most the old count plus the number of updates, so checking that bound
    // before writing keeps the output within the room.
    if (count + int64_t(updates.size()) > entryCapacity()) {
        reportOutOfMemory();
        return;
    }
    header* result = openCompressed(rows, columns);
    if (!result) return;
    int64_t merged = count;
    if (updates.empty()) {
        // With no updates, the entries are copied byte for byte and merged keeps the old count.
        std::copy_n(sparseEntries(a), count * sparseEntryBytes, sparseEntries(result));
    } else {
        // mergeEntries combines the old entries with the updates into the new size; currentEpsilon
        // is passed as its threshold.
        const SparseStatus status =
            mergeEntries(sparseEntries(a), count, updates.data(), int64_t(updates.size()), rows,
                         columns, currentEpsilon, sparseEntries(result), &merged);
        if (!kernelDone(status, arguments)) return;
    }
    closeCompressed(result, merged);
    moveResult(first, result);
}

constexpr Signature cpxtransposeSignature = {
    "cpxtranspose", "compressed matrix", {{takesCompressed}}};

void builtinCpxtranspose(header* first) {
    const Arguments arguments(first, cpxtransposeSignature);
    if (!arguments) return;
    header* a = arguments[0];
    const int64_t count = sparseEntryCount(a);
    // A transpose keeps the number of entries, so the same count must fit behind the new head.
    if (count > entryCapacity()) {
        reportOutOfMemory();
        return;
    }
    // Rows and columns swap places.
    header* result = openCompressed(sparseColumns(a), sparseRows(a));
    if (!result) return;
    const SparseStatus status = transposeEntries(sparseEntries(a), count, sparseRows(a),
                                                 sparseColumns(a), sparseEntries(result));
    if (!kernelDone(status, arguments)) return;
    closeCompressed(result, count);
    moveResult(first, result);
}

constexpr Signature cpxmultSignature = {"cpxmult",
                                        "compressed matrix, real or compressed matrix",
                                        {{takesCompressed}, {takesCompressed | takesRealMatrix}}};

void builtinCpxmult(header* first) {
    const Arguments arguments(first, cpxmultSignature);
    if (!arguments) return;
    // The arguments are kept in an array because reuseArgumentSpace takes a list of them.
    header* const values[2] = {arguments[0], arguments[1]};
    header *a = values[0], *b = values[1];
    const bool compressed = b->kind == kindCompressedMatrix;
    // A compressed b leaves dense empty; the code then takes b's size from its head.
    const MatrixValue dense = compressed ? MatrixValue{} : arguments.matrix(1);
    const int bRows = compressed ? sparseRows(b) : dense.rows;
    const int bColumns = compressed ? sparseColumns(b) : dense.columns;
    // The inner sizes must agree: a 3x4 matrix times a 4x2 matrix gives a 3x2 result.
    if (sparseColumns(a) != bRows) {
        fail(errorFailed, "Cannot multiply a %dx%d and a %dx%d matrix\n", sparseRows(a),
             sparseColumns(a), bRows, bColumns);
        return;
    }
    SparseStatus status;
    header* result;
    if (!compressed) {
        // Only the dense branch calls reuseArgumentSpace, before its result is pushed.
        reuseArgumentSpace(first, values, 2);
        result = pushMatrixOfKind(kindRealMatrix, sparseRows(a), bColumns);
        if (!result) return;
        status = multiplySparseDense(sparseEntries(a), sparseEntryCount(a), sparseRows(a),
                                     sparseColumns(a), dense.data, bColumns, matrixData(result),
                                     escapePressed);
    } else {
        // Taken before openCompressed for the same reason as in builtinCpx.
        const int64_t capacity = entryCapacity();
        result = openCompressed(sparseRows(a), bColumns);
        if (!result) return;
        int64_t count = 0;
        status = multiplySparseSparse(viewOf(a), viewOf(b), currentEpsilon, sparseEntries(result),
                                      capacity, &count, escapePressed);
        // The record is closed only on success; any other status is reported by kernelDone below.
        if (status == SparseStatus::ok) closeCompressed(result, count);
    }
    if (kernelDone(status, arguments)) moveResult(first, result);
}

constexpr Signature cpxseidelSignature = {
    "cpxseidel",
    "compressed matrix, real column vector, real column vector, real",
    {{takesCompressed},
     {.kinds = takesRealMatrix, .columns = 1},
     {.kinds = takesRealMatrix, .columns = 1},
     {takesReal}}};

void builtinCpxseidel(header* first) {
    const Arguments arguments(first, cpxseidelSignature);
    if (!arguments) return;
    header* a = arguments[0];
    const MatrixValue b = arguments.matrix(1), x = arguments.matrix(2);
    const int n = sparseRows(a);
    // The matrix must be square, and both column vectors must have its number of rows.
    if (sparseColumns(a) != n || b.rows != n || x.rows != n) return arguments.refuse();
    header* y = pushMatrixOfKind(kindRealMatrix, n, 1);
    if (!y) return;
    // On a zero diagonal, seidelSweep sets this to the 0-based row, and the message shows it
    // 1-based.
    int row = 0;
    switch (seidelSweep(sparseEntries(a), sparseEntryCount(a), n, b.data, x.data, arguments.real(3),
                        matrixData(y), escapePressed, &row)) {
        case SparseStatus::ok:
            moveResult(first, y);
            return;
        case SparseStatus::zeroDiagonal:
            fail(errorFailed, "Diagonal element (%d,%d) is zero in cpxseidel!\n", row + 1, row + 1);
            return;
        case SparseStatus::interrupted:
            reportInterrupted();
            return;
        default:  // entries that are not what the head says
            arguments.need("compressed matrix");
            return;
    }
}

}  // namespace

// cpxzeros appears twice so that it can be called with one or with two arguments.
static const BuiltinRecord rows[] = {
    {"cpx", 1, 0, builtinCpx},           {"cpxget", 1, 0, builtinCpxget},
    {"cpxmult", 2, 0, builtinCpxmult},   {"cpxseidel", 4, 0, builtinCpxseidel},
    {"cpxset", 2, 0, builtinCpxset},     {"cpxtranspose", 1, 0, builtinCpxtranspose},
    {"cpxzeros", 1, 0, builtinCpxzeros}, {"cpxzeros", 2, 0, builtinCpxzeros},
    {"decpx", 1, 0, builtinDecpx},
};
KALIX_BUILTIN_FAMILY(sparseMatrixBuiltins, rows);

}  // namespace kalix
