/*
 * Opens LAPACKE's shared library once OpenBLAS is open and fills a LapackLibrary with its five
 * functions, kept by a LibraryTable that opens it on first use and keeps the error text.
 */
#include "numerics/lapack_library.h"

#include <string>

#include "numerics/blas_library.h"
#include "numerics/lu.h"
#include "numerics/shared_library.h"

namespace kalix {

namespace {

bool openLapack(LapackLibrary& functions, std::string& error) {
    // OpenBLAS first, with its threads set.
    if (!blasLibrary()) {
        error = blasError();
        return false;
    }
    return openSharedLibrary({"liblapacke.so.3"},
                             {librarySymbol("LAPACKE_dgetrf_work", functions.dgetrf_work),
                              librarySymbol("LAPACKE_zgetrf_work", functions.zgetrf_work),
                              librarySymbol("LAPACKE_dgetrs_work", functions.dgetrs_work),
                              librarySymbol("LAPACKE_zgetrs_work", functions.zgetrs_work),
                              librarySymbol("LAPACKE_zgeev", functions.zgeev)},
                             error);
}

// openLapack runs through this table; lapackLibrary gives null when it failed.
LibraryTable<LapackLibrary> lapack(openLapack);

}  // namespace

const LapackLibrary* lapackLibrary() { return lapack.get(); }

const char* lapackError() { return lapack.error().c_str(); }

}  // namespace kalix
