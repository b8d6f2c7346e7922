// The matrix products of OpenBLAS (CBLAS interface), opened on first use.
#pragma once

namespace kalix {

// The CBLAS constants the products use.
constexpr int cblasRowMajor = 101, cblasNoTransposition = 111;

struct BlasLibrary {
    // c = alpha a b + beta c, for order, transposition of a and of b, the
    // sizes m, n, k and the leading dimensions; the complex twin takes
    // alpha and beta as (re, im) pairs and its matrices as pairs.
    void (*dgemm)(int order, int transposeA, int transposeB, int m, int n, int k, double alpha,
                  const double* a, int lda, const double* b, int ldb, double beta, double* c,
                  int ldc);
    void (*zgemm)(int order, int transposeA, int transposeB, int m, int n, int k, const void* alpha,
                  const void* a, int lda, const void* b, int ldb, const void* beta, void* c,
                  int ldc);
};

// The functions, null when the library cannot be opened (blasError says
// why). OpenBLAS's worker threads wait by spinning: beside other busy
// processes a 100 x 100 solve then takes a hundred times longer than on
// one thread. So OpenBLAS (and LAPACK over it) runs on the calling thread
// alone unless the environment asks for more (OPENBLAS_NUM_THREADS or
// OMP_NUM_THREADS).
const BlasLibrary* blasLibrary();
const char* blasError();

}  // namespace kalix
