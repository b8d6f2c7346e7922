// Work that cannot be stopped inside (a library call) and may run long. It
// runs on a detached thread of its own while the caller asks `interrupted`;
// when that says stop, the caller goes on and the work runs to its end
// unseen, owning all it touches (what `work` captured). The program's end
// neither waits for such work nor frees what it uses (see
// backgroundRunsGoing).
#pragma once

#include <functional>

#include "numerics/interruption_poll.h"

namespace kalix {

// True when `work` ran to its end (on the calling thread when no thread
// can be had); false when `interrupted` stopped the wait first.
bool runInBackground(std::function<void()> work, Interrupted interrupted);

// Background work that has not ended yet, left behind or not.
int backgroundRunsGoing();

// Waits until no background work is going.
void waitForBackgroundRuns();

}  // namespace kalix
