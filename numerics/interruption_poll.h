// The poll by which long kernels ask whether to stop (Escape, or the end of
// the program): kernels take an `interrupted` callback, may be null, which
// returns true when they are to stop, and return a status; they never print.
#pragma once

#include <algorithm>
#include <cstdint>

namespace kalix {

using Interrupted = bool (*)();

// Asks `interrupted` (may be null) about once per million operations, so
// that a loop whose steps vary from a few operations to millions asks
// neither too often nor too rarely. Once it said stop, it keeps saying so.
class InterruptionPoll {
  public:
    explicit InterruptionPoll(Interrupted interrupted) : interrupted(interrupted) {}
    // After `operations` more: true when the work is to stop.
    bool after(int64_t operations) {
        if (stopped) return true;
        if (!interrupted) return false;
        done += operations;
        if (done < (int64_t(1) << 20)) return false;
        done = 0;
        stopped = interrupted();
        return stopped;
    }
    bool stopRequested() const { return stopped; }

  private:
    Interrupted interrupted;
    int64_t done = 0;
    bool stopped = false;
};

// Runs body(begin, end) over [0, n) in slices of 2^16 indices, each
// counted as `cost` steps per index, asking `poll` between them. False
// when it said stop (the slices before have run).
template <class Body>
bool inSlices(int64_t n, InterruptionPoll& poll, Body body, int64_t cost = 1) {
    constexpr int64_t slice = int64_t(1) << 16;
    for (int64_t begin = 0; begin < n; begin += slice) {
        const int64_t end = std::min(n, begin + slice);
        body(begin, end);
        if (poll.after((end - begin) * cost)) return false;
    }
    return true;
}

}  // namespace kalix
