// libkalix-alglib.so (numerics/alglib_functions.h), opened on first use.
#pragma once

#include <functional>

#include "numerics/alglib_functions.h"

namespace kalix {

// The module's functions; null, after the error "Could not open ALGLIB:
// <reason>", when the module cannot be opened.
const AlglibFunctions* alglibFunctions();

// ALGLIB's solvers cannot be stopped inside. Runs `work` (such a call) to
// its end, for a `longRun` on a thread of its own while Escape is asked
// (numerics/background_runs.h). False after Escape, reported: `work`, and
// what it captured, are left to run on unseen and its result is dropped.
bool runStoppable(std::function<void()> work, bool longRun);

}  // namespace kalix
