/*
 * Opens OpenBLAS through a LibraryTable given openBlas, binding the two products into BlasLibrary;
 * blasLibrary and blasError hand out the table's functions and its error text.
 */
#include "numerics/blas_library.h"

#include <cstdlib>
#include <string>

#include "numerics/shared_library.h"

namespace kalix {

namespace {

bool openBlas(BlasLibrary& functions, std::string& error) {
    // The thread setter is bound only for the call below and is not kept in the table.
    void (*setThreads)(int) = nullptr;
    if (!openSharedLibrary({"libopenblas.so.0"},
                           {librarySymbol("openblas_set_num_threads", setThreads),
                            librarySymbol("cblas_dgemm", functions.dgemm),
                            librarySymbol("cblas_zgemm", functions.zgemm)},
                           error))
        return false;
    if (!std::getenv("OPENBLAS_NUM_THREADS") && !std::getenv("OMP_NUM_THREADS")) setThreads(1);
    return true;
}

LibraryTable<BlasLibrary> blas(openBlas);

}  // namespace

const BlasLibrary* blasLibrary() { return blas.get(); }

const char* blasError() { return blas.error().c_str(); }

}  // namespace kalix
