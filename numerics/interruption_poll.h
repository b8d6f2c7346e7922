// The poll by which long kernels ask whether to stop (Escape, or the end of
// the program): kernels take an `interrupted` callback, may be null, and
// return a status; they never print.
#pragma once

#include <cstdint>

namespace kalix {

// Asks `interrupted` (may be null) about once per million operations, so
// that a loop whose steps vary from a few operations to millions asks
// neither too often nor too rarely.
class InterruptionPoll {
  public:
    explicit InterruptionPoll(bool (*interrupted)()) : interrupted(interrupted) {}
    // After `operations` more: true when the work is to stop.
    bool after(int64_t operations) {
        if (!interrupted) return false;
        done += operations;
        if (done < (int64_t(1) << 20)) return false;
        done = 0;
        return interrupted();
    }

  private:
    bool (*interrupted)();
    int64_t done = 0;
};

}  // namespace kalix
