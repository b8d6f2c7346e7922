#include "builtins/alglib_library.h"

#include <cstdlib>
#include <mutex>
#include <string>

#include "builtins/matrix_values.h"
#include "interpreter/error_codes.h"
#include "interpreter/output.h"
#include "numerics/background_runs.h"
#include "numerics/shared_library.h"
#include "platform/host.h"

namespace kalix {

namespace {

const AlglibFunctions* functions = nullptr;  // written once, under `opened`
std::string error;
std::once_flag opened;

// The module beside the program; else by the dynamic linker's search (the
// test programs find it in the build directory through their run path).
void open() {
    const std::string beside = std::string(getProgramDir()) + alglibModuleFile;
    AlglibModuleEntry entry = nullptr;
    if (openSharedLibrary({beside.c_str(), alglibModuleFile},
                          {librarySymbol(alglibModuleEntry, entry)}, error))
        functions = entry();
}

}  // namespace

const AlglibFunctions* alglibFunctions() {
    std::call_once(opened, open);
    if (!functions) fail(errorFailed, "Could not open ALGLIB: %s\n", error.c_str());
    return functions;
}

bool runStoppable(std::function<void()> work, bool longRun) {
    if (!longRun) {
        work();
        return true;
    }
    // Registered after ALGLIB's module was opened, so that it runs before
    // the module's static objects are destroyed: a process that ends
    // through exit waits for the runs. The program itself does not get
    // there while runs go (app/shutdown.h).
    static const bool registered = std::atexit(waitForBackgroundRuns) == 0;
    (void)registered;
    if (runInBackground(std::move(work), escapePressed)) return true;
    reportInterrupted();
    return false;
}

}  // namespace kalix
