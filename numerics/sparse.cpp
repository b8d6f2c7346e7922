// Kernels on compressed sparse matrices.
#include "numerics/sparse.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "numerics/interruption_poll.h"

namespace kalix {

namespace {

// Row and column are each checked against their own bound, so a negative index from a packed
// record is rejected as well as one that is too large.
bool inside(const SparseEntry& e, int rows, int columns) {
    return e.row >= 0 && e.row < rows && e.column >= 0 && e.column < columns;
}

// Strictly after `previous` in row-then-column order.
bool follows(const SparseEntry& e, const SparseEntry& previous) {
    // The comparison is strict, so a second entry at the same position fails it; this is how the
    // callers reject duplicates along with disorder.
    return e.row > previous.row || (e.row == previous.row && e.column > previous.column);
}

// Entries are packed 16-byte records with no alignment, so they are addressed as bytes; k is
// 64-bit so the offset does not overflow int.
const char* entryAt(const char* entries, int64_t k) { return entries + k * sparseEntryBytes; }
char* entryAt(char* entries, int64_t k) { return entries + k * sparseEntryBytes; }

// Offsets of the rows of a sorted, checked matrix: the entries of row r
// are start[r] .. start[r + 1] - 1.
bool rowStarts(const SparseMatrixView& m, std::vector<int64_t>& start) {
    // Each row's count goes into slot r + 1 and is then prefix-summed. For example, three rows
    // with entries in rows 0, 0 and 2 give counts [0, 2, 0, 1] and offsets [0, 2, 2, 3].
    start.assign(size_t(m.rows) + 1, 0);
    // Both fields are -1, so any in-range first entry follows it.
    SparseEntry previous{-1, -1, 0};
    for (int64_t k = 0; k < m.count; k++) {
        const SparseEntry e = readSparseEntry(entryAt(m.entries, k));
        if (!inside(e, m.rows, m.columns) || !follows(e, previous)) return false;
        start[size_t(e.row) + 1]++;
        previous = e;
    }
    for (int r = 0; r < m.rows; r++) start[size_t(r) + 1] += start[size_t(r)];
    return true;
}

}  // namespace

// Output comes out in row-then-column order because of the loop order. On noRoom, `*count` is left
// unwritten and the entries already written stay in `out`.
SparseStatus compressDense(const double* a, int rows, int columns, double epsilon, char* out,
                           int64_t capacity, int64_t* count) {
    int64_t n = 0;
    for (int r = 0; r < rows; r++) {
        const double* row = a + int64_t(r) * columns;
        for (int c = 0; c < columns; c++) {
            // The test is written negated, so NaN (whose comparison is false) is skipped along
            // with the small values.
            if (!(std::fabs(row[c]) > epsilon)) continue;
            if (n == capacity) return SparseStatus::noRoom;
            writeSparseEntry(entryAt(out, n++), {c, r, row[c]});
        }
    }
    *count = n;
    return SparseStatus::ok;
}

SparseStatus expandEntries(const char* entries, int64_t count, int rows, int columns, double* out) {
    // The whole output is zeroed first because only stored positions are written. Order is not
    // checked, and a repeated position keeps its last value.
    std::fill(out, out + int64_t(rows) * columns, 0.0);
    for (int64_t k = 0; k < count; k++) {
        const SparseEntry e = readSparseEntry(entryAt(entries, k));
        if (!inside(e, rows, columns)) return SparseStatus::badEntry;
        out[int64_t(e.row) * columns + e.column] = e.value;
    }
    return SparseStatus::ok;
}

SparseStatus multiplySparseDense(const char* entries, int64_t count, int rows, int columns,
                                 const double* b, int m, double* out, bool (*interrupted)()) {
    // The accumulation uses +=, so the zero fill is what makes the result a plain product. Entry
    // order does not matter here.
    std::fill(out, out + int64_t(rows) * m, 0.0);
    InterruptionPoll poll(interrupted);
    for (int64_t k = 0; k < count; k++) {
        // Each entry is charged m units of work, the length of the row update it makes.
        if (poll.after(m)) return SparseStatus::interrupted;
        const SparseEntry e = readSparseEntry(entryAt(entries, k));
        if (!inside(e, rows, columns)) return SparseStatus::badEntry;
        // A single right-hand column is handled with direct indexing, because b and out are then
        // plain vectors.
        if (m == 1) {
            out[e.row] += e.value * b[e.column];
            continue;
        }
        double* row = out + int64_t(e.row) * m;
        const double* bRow = b + int64_t(e.column) * m;
        for (int j = 0; j < m; j++) row[j] += e.value * bRow[j];
    }
    return SparseStatus::ok;
}

namespace {

// Row by row of A, the products with the matching rows of B are summed in
// a dense accumulator; only the columns touched are cleared and emitted.
SparseStatus multiplyRows(const SparseMatrixView& a, const SparseMatrixView& b,
                          const std::vector<int64_t>& start, double epsilon, char* out,
                          int64_t capacity, int64_t* count, bool (*interrupted)()) {
    InterruptionPoll poll(interrupted);
    // These act as a dense accumulator over B's columns. `touched` and `columns` record which
    // slots hold partial sums.
    std::vector<double> sum(size_t(b.columns), 0.0);
    std::vector<char> touched(size_t(b.columns), 0);
    std::vector<int> columns;
    int64_t n = 0;
    // `previous` is not reset between rows, so A's order is checked across its whole entry list.
    SparseEntry previous{-1, -1, 0};
    for (int64_t k = 0; k < a.count;) {
        const int row = readSparseEntry(entryAt(a.entries, k)).row;
        for (; k < a.count; k++) {
            const SparseEntry e = readSparseEntry(entryAt(a.entries, k));
            if (e.row != row) break;
            if (!inside(e, a.rows, a.columns) || !follows(e, previous))
                return SparseStatus::badEntry;
            previous = e;
            // Entry (row, c) of A meets B's row c, and `start` gives that row's range. For
            // example, A(0,0)=2 and A(0,1)=3 with B(0,2)=1 and B(1,2)=4 give sum[2] = 2 + 12 = 14.
            const int64_t first = start[size_t(e.column)], last = start[size_t(e.column) + 1];
            // The +1 charges a unit even when B's row is empty.
            if (poll.after(last - first + 1)) return SparseStatus::interrupted;
            for (int64_t l = first; l < last; l++) {
                const SparseEntry f = readSparseEntry(entryAt(b.entries, l));
                if (!touched[size_t(f.column)]) {
                    touched[size_t(f.column)] = 1;
                    columns.push_back(f.column);
                }
                sum[size_t(f.column)] += e.value * f.value;
            }
        }
        // Sorting the touched columns keeps the output sorted within a row. Rows arrive ascending
        // from A, so the whole output is sorted.
        std::sort(columns.begin(), columns.end());
        for (int c : columns) {
            if (std::fabs(sum[size_t(c)]) > epsilon) {
                if (n == capacity) return SparseStatus::noRoom;
                writeSparseEntry(entryAt(out, n++), {c, row, sum[size_t(c)]});
            }
            // Only the touched slots are reset, which keeps the cost per row proportional to the
            // work rather than to b.columns.
            sum[size_t(c)] = 0;
            touched[size_t(c)] = 0;
        }
        columns.clear();
    }
    *count = n;
    return SparseStatus::ok;
}

}  // namespace

SparseStatus multiplySparseSparse(const SparseMatrixView& a, const SparseMatrixView& b,
                                  double epsilon, char* out, int64_t capacity, int64_t* count,
                                  bool (*interrupted)()) {
    try {
        std::vector<int64_t> start;
        // B's entries are validated here, and A's during the multiply. A std::bad_alloc from
        // either vector becomes noMemory.
        if (!rowStarts(b, start)) return SparseStatus::badEntry;
        return multiplyRows(a, b, start, epsilon, out, capacity, count, interrupted);
    } catch (const std::bad_alloc&) {
        return SparseStatus::noMemory;
    }
}

// A counting sort by the old column keeps the old row order within each
// new row, so the sorted input gives a sorted transpose.
SparseStatus transposeEntries(const char* entries, int64_t count, int rows, int columns,
                              char* out) {
    std::vector<int64_t> next;
    try {
        // Slot c + 1 counts column c. After the prefix sum, next[c] is the first output slot for
        // column c. For example, entries in columns 2, 0 and 2 of a 3-column matrix give counts
        // [0, 1, 0, 2] and starts [0, 1, 1, 3].
        next.assign(size_t(columns) + 1, 0);
    } catch (const std::bad_alloc&) {
        return SparseStatus::noMemory;
    }
    SparseEntry previous{-1, -1, 0};
    for (int64_t k = 0; k < count; k++) {
        const SparseEntry e = readSparseEntry(entryAt(entries, k));
        // Every entry is validated before any write, so on badEntry `out` is untouched.
        if (!inside(e, rows, columns) || !follows(e, previous)) return SparseStatus::badEntry;
        next[size_t(e.column) + 1]++;
        previous = e;
    }
    for (int c = 0; c < columns; c++) next[size_t(c) + 1] += next[size_t(c)];
    for (int64_t k = 0; k < count; k++) {
        const SparseEntry e = readSparseEntry(entryAt(entries, k));
        // The row and column are swapped into the {column, row} field order, so the old row
        // becomes the new column.
        writeSparseEntry(entryAt(out, next[size_t(e.column)]++), {e.row, e.column, e.value});
    }
    return SparseStatus::ok;
}

SparseStatus mergeEntries(const char* entries, int64_t count, const SparseEntry* updates,
                          int64_t updateCount, int rows, int columns, double epsilon, char* out,
                          int64_t* outCount) {
    // At one position the latest update sorts first, the old entry last.
    struct Ranked {
        SparseEntry e;
        int64_t rank;
    };
    std::vector<Ranked> all;
    try {
        // After reserving, the push_backs cannot reallocate, so this is the only place that can
        // throw.
        all.reserve(size_t(count + updateCount));
    } catch (const std::bad_alloc&) {
        return SparseStatus::noMemory;
    }
    for (int64_t k = 0; k < count; k++) {
        const SparseEntry e = readSparseEntry(entryAt(entries, k));
        if (!inside(e, rows, columns)) return SparseStatus::badEntry;
        // Old entries take rank updateCount and update k takes updateCount - 1 - k. With two
        // updates: old = 2, first = 1, second = 0, so the second update sorts first.
        all.push_back({e, updateCount});
    }
    for (int64_t k = 0; k < updateCount; k++) {
        if (!inside(updates[k], rows, columns)) return SparseStatus::badEntry;
        all.push_back({updates[k], updateCount - 1 - k});
    }
    std::sort(all.begin(), all.end(), [](const Ranked& x, const Ranked& y) {
        if (x.e.row != y.e.row) return x.e.row < y.e.row;
        if (x.e.column != y.e.column) return x.e.column < y.e.column;
        return x.rank < y.rank;
    });
    int64_t n = 0;
    for (size_t k = 0; k < all.size(); k++) {
        const SparseEntry& e = all[k].e;
        const bool repeated = k > 0 && all[k - 1].e.row == e.row && all[k - 1].e.column == e.column;
        // Only the first, lowest-ranked entry at each position is a candidate. If it is at or
        // below epsilon, the position is dropped entirely, so a small update deletes the entry.
        if (repeated || !(std::fabs(e.value) > epsilon)) continue;
        writeSparseEntry(entryAt(out, n++), e);
    }
    *outCount = n;
    return SparseStatus::ok;
}

SparseStatus seidelSweep(const char* entries, int64_t count, int n, const double* b,
                         const double* x, double w, double* y, bool (*interrupted)(), int* row) {
    // y is then updated in place, so y[c] for c < i already holds the new value when row i reads
    // it.
    std::copy_n(x, n, y);
    int64_t k = 0;
    for (int i = 0; i < n; i++) {
        // The interruption check runs once every 4096 rows, at i = 4095, 8191, and so on.
        if (interrupted && i % 4096 == 4095 && interrupted()) return SparseStatus::interrupted;
        const double old = y[i];
        double s = b[i], diagonal = 0;
        // k carries over between rows, so entries must be grouped by ascending row. An entry whose
        // row is below i here is out of order.
        for (; k < count; k++) {
            const SparseEntry e = readSparseEntry(entryAt(entries, k));
            if (e.row > i) break;
            if (e.row < i || e.column < 0 || e.column >= n) return SparseStatus::badEntry;
            if (e.column == i)
                diagonal = e.value;
            else
                s -= e.value * y[e.column];
        }
        // A row with no entries or an explicit zero diagonal both end here.
        if (diagonal == 0) {
            *row = i;
            return SparseStatus::zeroDiagonal;
        }
        // For example, w = 1.5, old = 1 and s / diagonal = 2 give 3 - 0.5 = 2.5. With w = 1 this
        // is the plain Gauss-Seidel update.
        y[i] = w * (s / diagonal) + (1 - w) * old;
    }
    // Entries left over have row >= n. y is fully written even though badEntry is returned.
    return k == count ? SparseStatus::ok : SparseStatus::badEntry;
}

}  // namespace kalix
