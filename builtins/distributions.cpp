// Probability distributions and special functions through ALGLIB: error
// functions, gamma, log-gamma and beta, incomplete gamma and beta and their
// inverses, the normal, chi-square, Student t, F and binomial distributions,
// and the sample quantile (builtins/alglib_library.h). Every ALGLIB call sits
// in a guard: its failure gives NaN (0 for the binomial members), the
// member's message, and error 1 unless errors are off.
#include "builtins/distributions.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "builtins/alglib_library.h"
#include "builtins/builtin_helpers.h"
#include "interpreter/builtin_table.h"
#include "interpreter/elementwise.h"
#include "interpreter/error_codes.h"
#include "interpreter/output.h"
#include "interpreter/values.h"
#include "numerics/distribution_kernels.h"
#include "numerics/monotone_inverse.h"

namespace kalix {

namespace {

// The value `evaluate(functions, &value)` computes; when it fails, NaN and
// the error, and `report` prints the member's message (or nothing).
template <class Evaluate, class Report>
double guarded(Evaluate evaluate, Report report) {
    const AlglibFunctions* alglib = alglibFunctions();
    if (!alglib) return NAN;
    double value;
    if (evaluate(*alglib, &value)) return value;
    report();
    if (!errorsOff) errorCode = errorFailed;
    return NAN;
}

void noMessage() {}

template <class Evaluate>
double guarded(Evaluate evaluate) {
    return guarded(evaluate, noMessage);
}

// Degrees of freedom and counts must be 32-bit integers; a failed test is
// an ALGLIB failure of its own.
bool integerParameter(double x, int32_t* n) {
    return x > -2147483649.0 && x < 2147483648.0 && (*n = int32_t(x)) == x;
}

using Functions = const AlglibFunctions&;

// --- one real ------------------------------------------------------------------

double erfReal(double x) {
    return guarded([&](Functions a, double* r) { return a.errorFunction(x, r); });
}
// The C library's erfc keeps its relative accuracy in the whole tail,
// down to the last values above the smallest double.
double erfcReal(double x) { return std::erfc(x); }
double gammalnReal(double x) {
    return guarded([&](Functions a, double* r) { return a.lnGamma(x, r); });
}
// Phi(x) = erfc(-x / sqrt 2) / 2, which keeps the lower tail that
// (1 + erf) / 2 cancels. The argument's rounding (the product's error and
// the constant's own, 1/sqrt 2 = c + cLow) is carried by one Taylor term:
// in the far tail erfc's relative change is 2 t times the argument's.
double normaldisReal(double x) {
    constexpr double c = 0.70710678118654757, cLow = -4.8336466567264567e-17;
    constexpr double twoOverSqrtPi = 1.1283791670955126;
    const double t = -x * c;
    const double e = std::fma(-x, c, -t) - x * cLow;
    const double value = std::erfc(t);
    if (e == 0 || !std::isfinite(value)) return 0.5 * value;
    return 0.5 * (value - e * twoOverSqrtPi * std::exp(-t * t));
}

// --- two reals ----------------------------------------------------------------------

void betaReal(const double* a, const double* b, double* result) {
    *result = guarded([&](Functions f, double* r) { return f.beta(*a, *b, r); });
}

// The members of the form f(x, n) with an integer n: ALGLIB's function
// takes n first; a failure prints "AlgLib: <name>(x,n) could not be
// evaluated."
template <bool (*F)(Functions, double n, double x, double* result), const char* name>
void degreesReal(const double* x, const double* n, double* result) {
    *result = guarded(
        [&](Functions a, double* r) {
            int32_t k;
            return integerParameter(*n, &k) && F(a, *n, *x, r);
        },
        [&] {
            printFormattedMessage("AlgLib: %s(%g,%g) could not be evaluated.\n", name, *x, *n);
        });
}

// P(a, x) (or Q(a, x), `complement`) for a > 0 and x >= 0: from the
// kernels where ALGLIB loses the value or never ends (large a; Q for small
// a and x), else from ALGLIB, whose value is kept inside [0, 1].
bool incompleteGammaValue(Functions f, bool complement, double a, double x, double* r) {
    IncompleteGamma g;
    if (a >= temmeLeastOrder && temmeIncompleteGamma(a, x, &g)) {
        *r = complement ? g.q : g.p;
        return true;
    }
    if (complement && a <= 0.5 && x <= 1.5) {
        *r = smallOrderIncompleteGammaComplement(a, x);
        return true;
    }
    if (!(complement ? f.incompleteGammaComplement(a, x, r) : f.incompleteGamma(a, x, r)))
        return false;
    *r = std::fmax(0.0, std::fmin(1.0, *r));
    return true;
}

// --- inverses solved on the forward functions -------------------------------------

// F(x) = target for a distribution function's tail F, taken as
// log(F(x) / target): the library's inverses stop short in the tails,
// while the forward functions keep their relative accuracy there. F is
// the smaller tail at the solution, so that 1 - F is never formed.
// (log F - log target would lose the digits of F where both logs are
// large.)
struct TailEquation {
    Functions functions;
    double (*tail)(const TailEquation&, double x);  // NaN when it fails
    double first, second;                           // the parameters
    double target;
    bool falling;  // F falls as x grows
};

double tailResidual(const void* context, double x) {
    const TailEquation& e = *static_cast<const TailEquation*>(context);
    const double value = e.tail(e, x);
    if (std::isnan(value)) return NAN;
    const double residual = std::log(value / e.target);
    return e.falling ? -residual : residual;
}

double solveTail(const TailEquation& equation, double lo, double hi, double guess) {
    return findSignChange({tailResidual, &equation}, lo, hi, std::fmax(lo, std::fmin(hi, guess)));
}

// The value of a library call, NaN where it fails.
template <class Call>
double valueOf(Call call) {
    double r;
    return call(&r) ? r : NAN;
}

bool studentT(Functions f, double n, double t, double* r);
bool chiSquare(Functions f, double n, double x, double* r);
bool chiSquareComplement(Functions f, double n, double x, double* r);
bool incompleteBetaValue(Functions f, double a, double b, double x, double* r);

double studentTLowerTail(const TailEquation& e, double u) {
    return valueOf([&](double* r) { return studentT(e.functions, e.first, -u, r); });
}
double chiSquareUpperTail(const TailEquation& e, double x) {
    return valueOf([&](double* r) { return chiSquareComplement(e.functions, e.first, x, r); });
}
double chiSquareLowerTail(const TailEquation& e, double x) {
    return valueOf([&](double* r) { return chiSquare(e.functions, e.first, x, r); });
}
// I_x(a, b) with (a, b) = (first, second).
double betaTail(const TailEquation& e, double x) {
    return valueOf(
        [&](double* r) { return incompleteBetaValue(e.functions, e.first, e.second, x, r); });
}
// The binomial tails in the success probability p of n trials (first)
// with at most k successes (second): P(X <= k) = I_(1-p)(n - k, k + 1) and
// P(X > k) = I_p(k + 1, n - k).
// Below p = 1/2, 1 - p would lose the digits of a small p (and the library
// loses some for many trials): the sums of the terms serve there where
// they can.
double binomialLowerTail(const TailEquation& e, double p) {
    const double n = e.first, k = e.second;
    double lower, upper;
    if (p < 0.5 && binomialTailSums(k, n, p, &lower, &upper)) return lower;
    return valueOf(
        [&](double* r) { return incompleteBetaValue(e.functions, n - k, k + 1, 1 - p, r); });
}
double binomialUpperTail(const TailEquation& e, double p) {
    const double n = e.first, k = e.second;
    double lower, upper;
    if (p < 0.5 && binomialTailSums(k, n, p, &lower, &upper)) return upper;
    return valueOf([&](double* r) { return incompleteBetaValue(e.functions, k + 1, n - k, p, r); });
}
// The F distribution with (d1, d2) = (first, second) degrees of freedom:
// Q(x) = I_(d2 / (d2 + d1 x))(d2/2, d1/2), P(x) = I_(d1 x / (d2 + d1 x))(d1/2, d2/2).
double fUpperTail(const TailEquation& e, double x) {
    const double d1 = e.first, d2 = e.second;
    return valueOf([&](double* r) {
        return incompleteBetaValue(e.functions, d2 / 2, d1 / 2, d2 / (d2 + d1 * x), r);
    });
}
double fLowerTail(const TailEquation& e, double x) {
    const double d1 = e.first, d2 = e.second, t = d1 * x;
    return valueOf([&](double* r) {
        return incompleteBetaValue(e.functions, d1 / 2, d2 / 2, 1 / (1 + d2 / t), r);
    });
}

// Chi-square with n degrees of freedom is P(n/2, x/2).
bool chiSquare(Functions f, double n, double x, double* r) {
    if (n / 2 >= temmeLeastOrder && x >= 0) return incompleteGammaValue(f, false, n / 2, x / 2, r);
    return f.chiSquare(n, x, r);
}
bool chiSquareComplement(Functions f, double n, double x, double* r) {
    if (n / 2 >= temmeLeastOrder && x >= 0) return incompleteGammaValue(f, true, n / 2, x / 2, r);
    return f.chiSquareComplement(n, x, r);
}
// The ends of the complement's inverse are answered here: ALGLIB's search
// for the x of probability 0 never ends. Between them the smaller tail is
// solved from ALGLIB's answer: Q for y <= 1/2, else P = 1 - y.
bool inverseChiSquare(Functions f, double n, double y, double* r) {
    if (!(n >= 1 && y >= 0 && y <= 1)) return f.inverseChiSquare(n, y, r);
    if (y == 0 || y == 1) {
        *r = y == 0 ? INFINITY : 0;
        return true;
    }
    double guess;
    if (!f.inverseChiSquare(n, y, &guess) || !(guess >= 0)) guess = n;
    const bool upper = y <= 0.5;
    const TailEquation tail{
        f, upper ? chiSquareUpperTail : chiSquareLowerTail, n, 0, upper ? y : 1 - y, upper};
    *r = solveTail(tail, 0, DBL_MAX, guess);
    return !std::isnan(*r);
}
bool studentT(Functions f, double n, double t, double* r) {
    if (std::fabs(t) >= studentTFarTail * n && n >= 1) {
        const double tail = studentTFarTailValue(std::fabs(t), n);
        *r = t < 0 ? tail : 1 - tail;
        return true;
    }
    if (n >= studentTLeastDegrees) {
        *r = studentTManyDegrees(t, n);
        return true;
    }
    return f.studentT(int32_t(n), t, r);
}
// p = 0 and 1 are the infinite ends; otherwise the lower tail (of the
// smaller of p and 1 - p) is solved at -u from the library's answer.
bool inverseStudentT(Functions f, double n, double p, double* r) {
    if (!(n >= 1 && p >= 0 && p <= 1)) return f.inverseStudentT(int32_t(n), p, r);
    if (p == 0 || p == 1) {
        *r = p == 0 ? -INFINITY : INFINITY;
        return true;
    }
    if (p == 0.5) {
        *r = 0;
        return true;
    }
    const double q = std::fmin(p, 1 - p);
    double guess;
    if (!f.inverseStudentT(int32_t(n), q, &guess) || !(guess < 0)) guess = -1;
    const TailEquation lowerTail{f, studentTLowerTail, n, 0, q, true};
    const double u = solveTail(lowerTail, 0, DBL_MAX, -guess);
    if (std::isnan(u)) return false;
    *r = p < 0.5 ? -u : u;
    return true;
}
bool incompleteGamma(Functions f, double a, double x, double* r) {
    return incompleteGammaValue(f, false, a, x, r);
}
bool incompleteGammaComplement(Functions f, double a, double x, double* r) {
    return incompleteGammaValue(f, true, a, x, r);
}

constexpr char chidisName[] = "chidis";
constexpr char chicdisName[] = "chicdis";
constexpr char invchidisName[] = "invchidis";
constexpr char tdisName[] = "tdis";
constexpr char invtdisName[] = "invtdis";
constexpr char gammaiName[] = "gammai";
constexpr char gammaicName[] = "gammaic";

// gammai(x, a) and gammaic(x, a): x >= 0 and a > 0, else error 1 without a
// message of their own.
template <bool (*F)(Functions, double a, double x, double* result), const char* name>
void incompleteGammaReal(const double* x, const double* a, double* result) {
    if (!(*x >= 0 && *a > 0)) {
        if (!errorsOff) errorCode = errorFailed;
        *result = NAN;
        return;
    }
    *result = guarded([&](Functions f, double* r) { return F(f, *a, *x, r); },
                      [&] {
                          printFormattedMessage("AlgLib: %s(%g,%g) could not be evaluated.\n", name,
                                                *x, *a);
                      });
}

// --- several reals --------------------------------------------------------------------

// ALGLIB answers wrongly where its gamma products overflow (a b below
// 1e-300), and its inverse never ends there: the step that the
// distribution is then comes from the kernel. Values are kept inside
// [0, 1].
bool incompleteBetaValue(Functions f, double a, double b, double x, double* r) {
    if (tinyParameterIncompleteBeta(a, b, x, r)) return true;
    if (!f.incompleteBeta(a, b, x, r)) return false;
    *r = std::fmax(0.0, std::fmin(1.0, *r));
    return true;
}

// The x with I_x(a, b) = y: y = 0 and 1 give the ends; between them the
// equation is solved from ALGLIB's answer. I_x(a, b) keeps its digits at
// x, near 0 and near 1 alike, and serves for y <= 1/2 and where x lies
// below 1/2; for y > 1/2 and x above 1/2 the upper tail I_(1-x)(b, a) =
// 1 - y is solved for 1 - x, which keeps the digits of 1 - x and of the
// small tail.
bool inverseIncompleteBeta(Functions f, double a, double b, double y, double* r) {
    if (tinyParameterInverseIncompleteBeta(a, b, y, r)) return true;
    if (!(a > 0 && b > 0 && y >= 0 && y <= 1)) return f.inverseIncompleteBeta(a, b, y, r);
    if (y == 0 || y == 1) {
        *r = y;
        return true;
    }
    double guess, middle;
    if (!f.inverseIncompleteBeta(a, b, y, &guess) || !(guess >= 0 && guess <= 1)) guess = 0.5;
    if (y <= 0.5 || !incompleteBetaValue(f, a, b, 0.5, &middle) || middle >= y) {
        *r = solveTail({f, betaTail, a, b, y, false}, 0, 1, guess);
    } else {
        *r = 1 - solveTail({f, betaTail, b, a, 1 - y, false}, 0, 0.5, 1 - guess);
    }
    return !std::isnan(*r);
}

// The first value is x for betai, y for invbetai.
template <bool (*F)(Functions, double a, double b, double x, double* result)>
double incompleteBetaReal(double** v, int, int, const char*) {
    const double x = *v[0], a = *v[1], b = *v[2];
    return guarded([&](Functions f, double* r) { return F(f, a, b, x, r); });
}
constexpr auto betaiReal = incompleteBetaReal<incompleteBetaValue>;
constexpr auto invbetaiReal = incompleteBetaReal<inverseIncompleteBeta>;

// k and n truncated, p the third value: k and n at least 0, k <= n and p
// not outside [0, 1] (NaN passes), else "Illegal parameter"; errors are
// never switched off here and the failed value is 0.
using BinomialFunction = bool (*)(Functions, int32_t k, int32_t n, double p, double* result);

template <BinomialFunction F>
double binomialReal(double** v, const char* name) {
    const int k = clampToInt(*v[0]), n = clampToInt(*v[1]);
    const double p = *v[2];
    if (!(n >= 0 && k >= 0 && k <= n && !(p < 0) && !(p > 1))) {
        fail(errorFailed, "Illegal parameter in bindis(%d,%d,%g).\n", k, n, p);
        return 0;
    }
    const AlglibFunctions* alglib = alglibFunctions();
    if (!alglib) return 0;
    double result;
    if (F(*alglib, k, n, p, &result)) return result;
    // NaN is written as everywhere else.
    char value[32];
    if (std::isnan(p))
        std::snprintf(value, sizeof value, "NAN");
    else
        std::snprintf(value, sizeof value, "%g", p);
    fail(errorFailed, "AlgLib %s could not evaluate %d out of %d with p=%s!\n", name, k, n, value);
    return 0;
}

bool binomial(Functions f, int32_t k, int32_t n, double p, double* r) {
    return f.binomial(k, n, p, r);
}
bool binomialComplement(Functions f, int32_t k, int32_t n, double p, double* r) {
    return f.binomialComplement(k, n, p, r);
}
// The p with P(X <= k) = y for X binomial with n trials: y = 0 and 1 give
// 1 and 0; between them the smaller tail is solved from ALGLIB's answer.
// (For k = n, P(X <= k) is 1 at every p, which ALGLIB refuses.)
bool inverseBinomial(Functions f, int32_t k, int32_t n, double y, double* r) {
    if (!(k < n && y >= 0 && y <= 1)) return f.inverseBinomial(k, n, y, r);
    if (y == 0 || y == 1) {
        *r = 1 - y;
        return true;
    }
    double guess;
    if (!f.inverseBinomial(k, n, y, &guess) || !(guess >= 0 && guess <= 1)) guess = 0.5;
    const bool lower = y <= 0.5;
    const TailEquation tail{f,
                            lower ? binomialLowerTail : binomialUpperTail,
                            double(n),
                            double(k),
                            lower ? y : 1 - y,
                            lower};
    *r = solveTail(tail, 0, 1, guess);
    return !std::isnan(*r);
}

double bindisReal(double** v, int, int, const char*) { return binomialReal<binomial>(v, "bindis"); }
double bincdisReal(double** v, int, int, const char*) {
    return binomialReal<binomialComplement>(v, "bindis");
}
double invpbindisReal(double** v, int, int, const char*) {
    return binomialReal<inverseBinomial>(v, "invpbindis");
}

// --- handlers ---------------------------------------------------------------------------

UNARY_HANDLER(builtinErf, mapRealComplex, "erf", erfReal, nullptr)
UNARY_HANDLER(builtinErfc, mapRealComplex, "erfc", erfcReal, nullptr)
UNARY_HANDLER(builtinGammaln, mapRealComplex, "gammaln", gammalnReal, nullptr)
UNARY_HANDLER(builtinNormaldis, mapRealComplex, "normaldis", normaldisReal, nullptr)

// The two-real members: the engine's name and the name of "Error in".
template <RealBinaryFunction F, const char* engineName, const char* errorName>
void binaryMember(header* first) {
    mapBinary(F, nullptr, nullptr, first, engineName);
    reportErrorIn(errorName);
}

constexpr char betaName[] = "beta";
constexpr char gammaName[] = "gamma";

void builtinBetai(header* first) { mapRealArguments(first, 3, betaiReal, "betai"); }
void builtinInvbetai(header* first) { mapRealArguments(first, 3, invbetaiReal, "invbetai"); }
void builtinBindis(header* first) { mapRealArguments(first, 3, bindisReal, "bindis"); }
void builtinBincdis(header* first) { mapRealArguments(first, 3, bincdisReal, "bindis"); }
void builtinInvpbindis(header* first) { mapRealArguments(first, 3, invpbindisReal, "invpbindis"); }

// fdis, fcdis, invfcdis: three real scalars x (or y), df1, df2.
using FFunction = bool (*)(Functions, int32_t df1, int32_t df2, double x, double* result);

// Each tail is the library's where it is the smaller one, else one less
// the other: the library's own argument rounds to 1 there (fcdis(1e-20,1,1)
// was 1, not 1 - 6.4e-11).
bool fTail(Functions f, int32_t d1, int32_t d2, double x, bool upper, double* r) {
    auto tail = upper ? f.fUpper : f.fLower;
    if (!(x >= 0 && x < INFINITY && (double(d1) * x < d2) == upper)) return tail(d1, d2, x, r);
    double other;
    if (!(upper ? f.fLower : f.fUpper)(d1, d2, x, &other)) return false;
    *r = 1 - other;
    return true;
}
bool fLower(Functions f, int32_t d1, int32_t d2, double x, double* r) {
    return fTail(f, d1, d2, x, false, r);
}
bool fUpper(Functions f, int32_t d1, int32_t d2, double x, double* r) {
    return fTail(f, d1, d2, x, true, r);
}
// The x with Q(x) = y: y = 0 and 1 give infinity and 0; between them the
// smaller tail is solved from ALGLIB's answer, for y > 1/2 as P(x) = 1 - y.
bool fInverse(Functions f, int32_t d1, int32_t d2, double y, double* r) {
    if (!(d1 >= 1 && d2 >= 1 && y >= 0 && y <= 1)) return f.fInverse(d1, d2, y, r);
    if (y == 0 || y == 1) {
        *r = y == 0 ? INFINITY : 0;
        return true;
    }
    double guess;
    if (!f.fInverse(d1, d2, y, &guess) || !(guess >= 0)) guess = 1;
    const bool upper = y <= 0.5;
    const TailEquation tail{
        f, upper ? fUpperTail : fLowerTail, double(d1), double(d2), upper ? y : 1 - y, upper};
    *r = solveTail(tail, 0, DBL_MAX, guess);
    return !std::isnan(*r);
}

// Three reals, each checked as soon as it is resolved; the refusal names
// the builtin as its message always has.
constexpr Signature fSignature(const char* refusal) {
    return {.builtin = nullptr,
            .need = nullptr,
            .rules = {{takesReal}, {takesReal}, {takesReal}},
            .order = CheckOrder::asResolved,
            .refusal = {errorWrongArgument, refusal}};
}
constexpr Signature fdisSignature = fSignature("Wrong arguments for fdis\n");
constexpr Signature fcdisSignature = fSignature("Wrong arguments for fdisc\n");
constexpr Signature invfcdisSignature = fSignature("Wrong arguments for invcfdis\n");

void fMember(header* first, const Signature& signature, FFunction f, const char* message) {
    const Arguments arguments(first, signature);
    if (!arguments) return;
    const double v[3] = {arguments.real(0), arguments.real(1), arguments.real(2)};
    const double result = guarded(
        [&](Functions a, double* r) {
            int32_t df1, df2;
            return integerParameter(v[1], &df1) && integerParameter(v[2], &df2) &&
                   f(a, df1, df2, v[0], r);
        },
        [&] { printFormattedMessage(message, v[0], v[1], v[2]); });
    if (errorCode) return;
    header* pushed = pushReal(result);
    if (pushed) moveResult(first, pushed);
}

void builtinFdis(header* first) {
    fMember(first, fdisSignature, fLower, "AlgLib: fdis(%g,%g,%g) could not be evaluated.\n");
}
void builtinFcdis(header* first) {
    fMember(first, fcdisSignature, fUpper, "fcdis(%g,%g,%g) could not be evaluated.\n");
}
void builtinInvfcdis(header* first) {
    fMember(first, invfcdisSignature, fInverse, "finvcdis(%g,%g,%g) could not be evaluated.\n");
}

// The sample quantile of a non-empty real row vector.
// quantile(v, q)
// From this length on the sort takes a tenth of a second and more.
constexpr int longQuantileCount = 1 << 20;

constexpr Signature quantileSignature = {
    "quantile", "real vector and real quantile", {{kindBit(kindRealMatrix)}, {takesReal}}};

void builtinQuantile(header* first) {
    const Arguments a(first, quantileSignature);
    if (!a) return;
    header* v = a[0];
    const double p = a.real(1);
    const int n = matrixColumns(v);
    if (matrixRows(v) != 1 || n < 1 || !(p >= 0 && p <= 1)) {
        a.need("1xn vector and quantile 0<=q<=1");
        return;
    }
    const AlglibFunctions* alglib = alglibFunctions();
    if (!alglib) return;
    // A long vector is sorted on a thread of its own, from a copy it owns,
    // so that Escape stops the wait.
    struct Quantile {
        std::vector<double> x;
        double result = 0;
        bool ok = false;
    };
    auto job = std::make_shared<Quantile>();
    const bool longRun = n >= longQuantileCount;
    if (longRun) job->x.assign(matrixData(v), matrixData(v) + n);
    const double* x = longRun ? job->x.data() : matrixData(v);
    const bool ended = runStoppable(
        [job, alglib, x, n, p] { job->ok = alglib->samplePercentile(x, n, p, &job->result); },
        longRun);
    if (!ended) return;
    if (!job->ok) {
        fail(errorFailed, "AlgLib quantile could not evaluate quantile %g!\n", p);
        return;
    }
    header* pushed = pushReal(job->result);
    if (pushed) moveResult(first, pushed);
}

}  // namespace

double gammaReal(double x) {
    return guarded([&](Functions a, double* r) { return a.gamma(x, r); });
}

static const BuiltinRecord rows[] = {
    {"beta", 2, 0, binaryMember<betaReal, betaName, betaName>},
    {"betai", 3, 0, builtinBetai},
    {"bincdis", 3, 0, builtinBincdis},
    {"bindis", 3, 0, builtinBindis},
    {"chicdis", 2, 0,
     binaryMember<degreesReal<chiSquareComplement, chicdisName>, chicdisName, chicdisName>},
    {"chidis", 2, 0, binaryMember<degreesReal<chiSquare, chidisName>, chidisName, chidisName>},
    {"erf", 1, 0, builtinErf},
    {"erfc", 1, 0, builtinErfc},
    {"fcdis", 3, 0, builtinFcdis},
    {"fdis", 3, 0, builtinFdis},
    {"gammai", 2, 0,
     binaryMember<incompleteGammaReal<incompleteGamma, gammaiName>, gammaiName, gammaName>},
    {"gammaic", 2, 0,
     binaryMember<incompleteGammaReal<incompleteGammaComplement, gammaicName>, gammaicName,
                  gammaName>},
    {"gammaln", 1, 0, builtinGammaln},
    {"invbetai", 3, 0, builtinInvbetai},
    {"invchicdis", 2, 0,
     binaryMember<degreesReal<inverseChiSquare, invchidisName>, invchidisName, invchidisName>},
    {"invfcdis", 3, 0, builtinInvfcdis},
    {"invpbindis", 3, 0, builtinInvpbindis},
    {"invtdis", 2, 0,
     binaryMember<degreesReal<inverseStudentT, invtdisName>, invtdisName, invtdisName>},
    {"normaldis", 1, 0, builtinNormaldis},
    {"quantile", 2, 0, builtinQuantile},
    {"tdis", 2, 0, binaryMember<degreesReal<studentT, tdisName>, tdisName, tdisName>},
};
KALIX_BUILTIN_FAMILY(distributionBuiltins, rows);

}  // namespace kalix
