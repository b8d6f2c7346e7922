// Searches in vectors of doubles.
#include "numerics/vector_search.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "numerics/sorting.h"

namespace kalix {

SortedDoubles sortedDoubles(const double* v, int64_t n) {
    int64_t numbers = n;
    while (numbers > 0 && std::isnan(v[numbers - 1])) numbers--;
    return {v, n, numbers};
}

int64_t countNotAbove(const SortedDoubles& s, double x) {
    // A NaN query ranks above every number and equal to each NaN, so every element counts as not
    // above it.
    return std::isnan(x) ? s.n : countNotAbove(s.v, s.numbers, x);
}

int64_t lastEqualPosition(const SortedDoubles& s, double x) {
    // The last NaN, if there is one, is the last element, at 1-based position n.
    if (std::isnan(x)) return s.numbers < s.n ? s.n : 0;
    return lastEqualPosition(s.v, s.numbers, x);
}

int64_t equalCount(const SortedDoubles& s, double x) {
    return std::isnan(x) ? s.n - s.numbers : equalCount(s.v, s.numbers, x);
}

bool countNotAboveEach(const SortedDoubles& s, const double* x, int64_t m, double* out,
                       Interrupted interrupted) {
    constexpr int batch = 16;
    InterruptionPoll poll(interrupted);
    // A bisection reads about 64 scattered elements: a step each.
    const int64_t cost = 16 * std::bit_width(uint64_t(s.numbers) + 1);
    const double* v = s.v;
    const int64_t n = s.numbers;
    int64_t low[batch], high[batch];
    for (int64_t first = 0; first < m; first += batch) {
        const int count = int(std::min<int64_t>(batch, m - first));
        // The poll is asked once per batch, before any of that batch is written.
        if (poll.after(count * cost)) return false;
        const double* query = x + first;
        for (int q = 0; q < count; q++) {
            low[q] = 0;
            high[q] = n - 1;
        }
        // Bisect all queries together; a finished one keeps its bounds.
        for (bool going = n > 2; going;) {
            going = false;
            for (int q = 0; q < count; q++) {
                // A query that has finished still computes middle inside its final bounds, so
                // v[middle] stays in range. The selects below leave those bounds unchanged.
                const int64_t middle = (low[q] + high[q]) / 2;
                const bool open = high[q] - low[q] > 1;
                const bool greater = v[middle] > query[q];
                high[q] = open && greater ? middle : high[q];
                low[q] = open && !greater ? middle : low[q];
                going |= open;
            }
        }
        for (int q = 0; q < count; q++) {
            const double y = query[q];
            int64_t p;
            // These cases follow sortedPosition, plus the NaN rule of the single-query
            // countNotAbove.
            if (std::isnan(y))
                p = s.n;
            else if (n == 0 || y < v[0])
                p = 0;
            else if (y > v[n - 1])
                p = n;
            else
                p = v[high[q]] <= y ? high[q] + 1 : low[q] + 1;
            while (p < n && v[p] <= y) p++;
            out[first + q] = double(p);
        }
    }
    return true;
}

int64_t firstEqualPosition(const double* v, int64_t n, double x) {
    // NaN never compares equal with ==, so a NaN query is matched with isnan.
    if (std::isnan(x)) {
        for (int64_t i = 0; i < n; i++)
            if (std::isnan(v[i])) return i + 1;
        return 0;
    }
    for (int64_t i = 0; i < n; i++)
        if (v[i] == x) return i + 1;
    return 0;
}

// The scratch holds two arrays of n doubles (the sorted values, then the positions filled in by
// the sort) followed by the sort's own scratch.
int64_t firstEqualScratchBytes(int64_t n) { return 16 * n + doubleSortScratchBytes(n); }

bool firstEqualPositionEach(const double* v, uint32_t n, const double* x, int64_t m, double* out,
                            void* scratch, Interrupted interrupted) {
    double* sorted = static_cast<double*>(scratch);
    double* positions = sorted + n;
    if (!sortDoubles(v, n, sorted, positions, positions + n, interrupted)) return false;
    const SortedDoubles s = sortedDoubles(sorted, n);
    InterruptionPoll poll(interrupted);
    auto answer = [&](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; i++) {
            const double y = x[i];
            int64_t k;
            if (std::isnan(y)) {
                // The first NaN in sorted order is at index numbers; when numbers == n there is no
                // NaN and the answer is 0.
                k = s.numbers;
                out[i] = k < n ? positions[k] + 1 : 0;
                continue;
            }
            // lower_bound finds the first of a run of equal values. Because the sort is stable,
            // that entry comes from the earliest of the equal elements in v.
            k = std::lower_bound(sorted, sorted + s.numbers, y) - sorted;
            out[i] = k < s.numbers && sorted[k] == y ? positions[k] + 1 : 0;
        }
    };
    // The per-query cost matches countNotAboveEach: one bisection over n values.
    return inSlices(m, poll, answer, 16 * std::bit_width(uint64_t(n) + 1));
}

MinMax findMinMax(const double* x, int64_t n) {
    if (n == 0) return {0, 0, 0, 0};
    // The start may be a NaN at position 0. The first number after it then replaces it, as in
    // {NaN, 2, 1}, which ends with minimum 1 at 2 and maximum 2 at 1.
    MinMax m = {x[0], x[0], 0, 0};
    for (int64_t i = 1; i < n; i++) {
        if (std::isnan(x[i])) continue;
        if (std::isnan(m.minimum))
            m = {x[i], x[i], i, i};
        else if (x[i] < m.minimum)
            m.minimum = x[i], m.minimumIndex = i;
        else if (x[i] > m.maximum)
            m.maximum = x[i], m.maximumIndex = i;
    }
    return m;
}

}  // namespace kalix
