// Fourier and Hartley transforms through FFTW. Plans are made per shape,
// direction and memory layout and kept for the lengths used last; every
// transform is unscaled. Complex data are (re, im) pairs.
//
// Long transforms can be stopped: a two-dimensional one asks `interrupted`
// between blocks of rows and of columns; a long vector is transformed on a
// thread of its own, from a copy, while `interrupted` is asked, and left
// to end unseen when it says stop (numerics/background_runs.h).
#pragma once

#include "numerics/interruption_poll.h"

namespace kalix {

enum class TransformStatus {
    done,
    noPlan,       // FFTW could not be opened or made no plan
    interrupted,  // `interrupted` said stop; the output is not written in full
};

// y_j = sum over k of x_k exp(sign 2 pi i j k / n) for the n complex values
// at `in` into `out` (which may be `in`).
TransformStatus fourierTransform(const double* in, double* out, int n, int sign,
                                 Interrupted interrupted = nullptr);

// The same for n real values at `in`; `out` receives the n complex values.
TransformStatus fourierTransformReal(const double* in, double* out, int n, int sign,
                                     Interrupted interrupted = nullptr);

// The two-dimensional transform of a rows x columns row-major array of
// complex values, with exp(sign 2 pi i (j k / rows + m l / columns)), into
// `out` (which may be `in`).
TransformStatus fourierTransform2d(const double* in, double* out, int rows, int columns, int sign,
                                   Interrupted interrupted = nullptr);

// y_j = sum over k of x_k cas(2 pi j k / n), cas = cos + sin, in place.
TransformStatus hartleyTransform(double* data, int n, Interrupted interrupted = nullptr);

}  // namespace kalix
