// z^w for complex z and w, to a few units in the last place of |z^w| for
// bases of any size: w log z is carried to twice the precision of a
// double, since its real part reaches 745 and its rounding alone would
// cost the result a hundred units in the last place.
#pragma once

namespace kalix {

// z^w = exp(w log z) with z = (re1, im1) != 0, w = (re2, im2); an integer
// w (|w| <= 1024) by squaring, exact where the parts are ((1+i)^2 = 2i).
// Infinite or 0 where the result leaves the doubles.
void complexPower(double re1, double im1, double re2, double im2, double* re, double* im);

}  // namespace kalix
