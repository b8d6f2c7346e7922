// Number formats: the format state, the mode setters, the entry printers
// and the format builtins.
#include "interpreter/formats.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "base/text.h"
#include "interpreter/builtin_table.h"
#include "interpreter/function_calls.h"
#include "interpreter/function_index.h"
#include "interpreter/functions.h"
#include "interpreter/notebook_services.h"
#include "interpreter/output.h"
#include "interpreter/tracing.h"
#include "interpreter/value_helpers.h"
#include "interpreter/values.h"
#include "platform/host.h"

namespace kalix {

// The one format state: the setters and builtins below write it and every entry printer and text
// formatter reads it, so a change of mode shows in all later output.
FormatState formatState;

// Bound below which zero rounding makes fractions and complex parts 0.
constexpr double partZeroBound = 1e-12;

// --- mode setters --------------------------------------------------------

// "%0.<digits><conversion>"; digits are kept within what printf can take.
static void buildPattern(char* pattern, char conversion, int digits) {
    // Digits are held to 0..99 so the printf precision stays a valid non-negative number and the
    // longest pattern, "%0.99g", fits the 16 bytes; for example -3 digits with 'f' gives "%0.0f".
    if (digits < 0) digits = 0;
    if (digits > 99) digits = 99;
    snprintf(pattern, 16, "%%0.%d%c", digits, conversion);
}

// Widths and limits are computed wide: `setformat` passes any int.
static int clampWidth(long long n, int most) { return int(n < 1 ? 1 : (n > most ? most : n)); }

static double powerOfTen(double exponent) { return std::pow(10.0, exponent); }

// How many entries of `width` fit in a line, never fewer than one; a width below 1 counts as 1 so
// the division cannot be by zero. With a line length of 80 and width 12 this is 6.
static int entriesPerLine(int width) {
    int n = lineLength / (width < 1 ? 1 : width);
    return n < 1 ? 1 : n;
}

// The join pattern is always a 'g' pattern with the same digits, whichever conversions the mode
// uses for the other two.
static void setPatterns(char normal, char extreme, int digits) {
    buildPattern(formatState.normalFormat, normal, digits);
    buildPattern(formatState.extremeFormat, extreme, digits);
    buildPattern(formatState.joinFormat, 'g', digits);
}

// What every setter but setFracFormat does after its own assignments.
static void finishSetter() {
    // The interval width and columns follow the field width only while iformat is off; with
    // iformat on they keep the values builtinIformat set. Clearing fractionEpsilon leaves fraction
    // mode, which realText tests.
    formatState.realColumns = entriesPerLine(formatState.columnWidth);
    if (formatState.intervalFormat == 0) {
        formatState.intervalWidth = 2 * formatState.fieldWidth;
        formatState.intervalColumns = entriesPerLine(formatState.intervalWidth);
    }
    formatState.fractionEpsilon = 0;
}

// Records the mode number (1 to 5, the cases of setformat), total and digits that getformat
// reports. It runs before any check, so a refused setting is still recorded.
static void setMode(int mode, int n, double d) {
    formatState.formatMode = mode;
    formatState.formatTotal = n;
    formatState.formatDigits = d;
}

void setFormat(int n, int d) {
    setMode(1, n, d);
    // On refusal only the values setMode just wrote change; patterns, widths and limits stay as
    // they were.
    if (n < 2 || n > 80 || d < 0 || d >= 20) {
        reportNeed("2<=total<=80, 0<=digits<=20", "format");
        return;
    }
    formatState.fieldWidth = clampWidth(n, 64);
    // Digits are held to total - 3: format [10,8] builds "%0.7f" and "%0.7e".
    setPatterns('f', 'e', n - 3 < d ? n - 3 : d);
    formatState.smallLimit = 1e-26;
    formatState.largeLimit = 1e20;
    formatState.columnWidth = n;
    finishSetter();
}

void setGoodFormat(int n, int d) {
    setMode(2, n, d);
    setPatterns('g', 'g', d);
    // With a total, the limits follow it: [12,5] gives a small limit of 1e-5 and a large one of
    // 10^(12-5-3) = 1e4. Without one, the width is digits + 8 (6 digits give 14) and the limits
    // are fixed.
    if (n >= 1) {
        formatState.fieldWidth = clampWidth(n, 64);
        formatState.smallLimit = powerOfTen(-double(d));
        formatState.largeLimit = powerOfTen(double(n) - d - 3);
        formatState.columnWidth = n;
    } else {
        // The sum is taken as long long so a huge digit count cannot overflow before it is
        // clamped.
        formatState.fieldWidth = clampWidth(d + 8LL, 64);
        formatState.smallLimit = 1e-14;
        formatState.largeLimit = 1e14;
        formatState.columnWidth = formatState.fieldWidth;
    }
    finishSetter();
}

// The setters of expformat and fixedformat differ only in the conversion.
static void setDigitFormat(int mode, char conversion, int n, int d) {
    setMode(mode, n, d);
    formatState.fieldWidth = clampWidth(n, 64);
    setPatterns(conversion, conversion, d);
    // The same limits as goodformat with a total: [10,4] gives 1e-4 and 10^(10-4-3) = 1e3.
    formatState.smallLimit = powerOfTen(-double(d));
    formatState.largeLimit = powerOfTen(double(n) - d - 3);
    formatState.columnWidth = n;
    finishSetter();
}

void setExpFormat(int n, int d) { setDigitFormat(3, 'e', n, d); }

void setFixedFormat(int n, int d) { setDigitFormat(4, 'f', n, d); }

// Does not call finishSetter: the interval width and columns stay as they were, and
// fractionEpsilon is set rather than cleared, which turns fraction mode on. The width may reach 80
// here, not 64.
void setFracFormat(int n, double eps) {
    setMode(5, n, eps);
    formatState.fieldWidth = clampWidth(n, 80);
    formatState.columnWidth = n;
    formatState.realColumns = entriesPerLine(formatState.columnWidth);
    formatState.fractionEpsilon = eps;
}

// --- fractions -----------------------------------------------------------

// Continued fraction p/q of v >= 0 within the tolerance t.
static void continuedFraction(double v, double t, double* p, double* q) {
    // pn/qn is the current convergent and previousP/previousQ the one before it, for the
    // recurrence next = term * current + previous. For v = 0.75: 0/1, then 1/1 (error 0.25), then
    // 3/4 (error 0).
    double pn = std::floor(v), qn = 1, previousP = 1, previousQ = 0;
    double error = v - pn, rest = v, term = pn;
    // An exact integer starts with error 0 and skips the loop; at most 51 further terms are tried.
    for (int step = 0; error > t && step < 51; step++) {
        rest = 1 / (rest - term);
        term = std::floor(rest);
        double nextQ = qn * term + previousQ;
        // A zero denominator would make the next ratio undefined, so the current convergent is
        // kept.
        if (nextQ == 0) break;
        double nextP = term * pn + previousP;
        double nextError = std::fabs(nextP / nextQ - v);
        // Stops as soon as a term does not reduce the error; a NaN error also fails the comparison
        // and stops here.
        if (!(nextError < error)) break;
        previousP = pn;
        previousQ = qn;
        pn = nextP;
        qn = nextQ;
        error = nextError;
        if (nextError <= t) break;
    }
    *p = pn;
    *q = qn;
}

// "NAN", "0", or [-]p/q, [-]p; `zero` decides which values print as 0.
static void fractionText(char* text, double x, double t, bool zero) {
    // NaN would make the continued fraction meaningless, so it is written as text directly.
    if (std::isnan(x)) {
        snprintf(text, numberTextSize, "NAN");
        return;
    }
    if (zero) {
        snprintf(text, numberTextSize, "0");
        return;
    }
    // The fraction is built from |x| and the sign is added in front, so -0.75 prints as "-3/4".
    double p, q;
    continuedFraction(std::fabs(x), t, &p, &q);
    const char* sign = x < 0 ? "-" : "";
    // A denominator of 1 prints as the integer alone: 2.0 gives "2", not "2/1".
    if (q > 1)
        snprintf(text, numberTextSize, "%s%0.0f/%0.0f", sign, p, q);
    else
        snprintf(text, numberTextSize, "%s%0.0f", sign, p);
}

// Fraction mode's form: an absolute tolerance of fractionEpsilon, and only an exact 0 prints as
// "0".
void formatFractionText(double x, char* text) {
    fractionText(text, x, formatState.fractionEpsilon, x == 0);
}

// The same text as formatFractionText, written through printPadded.
void writeFraction(double x) {
    char text[numberTextSize];
    formatFractionText(x, text);
    printPadded(-1, "%s", text);
}

// Here the tolerance is relative, currentEpsilon * |x|, and any |x| below currentEpsilon prints as
// "0"; with currentEpsilon 1e-10, 1e-12 prints as "0".
void formatFraction(double x, char* text) {
    fractionText(text, x, currentEpsilon * std::fabs(x), std::fabs(x) < currentEpsilon);
}

// --- real numbers ----------------------------------------------------------

static double roundToZero(double x, double bound) {
    // Only with zero rounding on does a value below the bound become 0.
    return formatState.zeroRounding && std::fabs(x) < bound ? 0.0 : x;
}

// x with the pattern its size selects; NaN as "NAN".
static void patternText(char* text, double x) {
    if (std::isnan(x)) {
        snprintf(text, numberTextSize, "NAN");
        return;
    }
    // Zero is below any positive small limit, so without this case it would take the extreme
    // pattern; -0.0 also prints unsigned, since 0.0 is passed.
    if (x == 0) {
        snprintf(text, numberTextSize, formatState.normalFormat, 0.0);
        return;
    }
    double a = std::fabs(x);
    // The extreme pattern serves sizes outside [smallLimit, largeLimit]: with format [12,5], 1e21
    // is above 1e20 and prints with 'e'.
    const char* pattern = a > formatState.largeLimit || a < formatState.smallLimit
                              ? formatState.extremeFormat
                              : formatState.normalFormat;
    snprintf(text, numberTextSize, pattern, x);
}

// A real as its entry shows it: a fraction in fraction mode, else by pattern.
static void realText(char* text, double x) {
    // Fraction mode rounds with the fixed bound 1e-12; otherwise the bound is the small limit, so
    // with zero rounding on a tiny value prints as 0 rather than in the extreme pattern.
    if (formatState.fractionEpsilon > 0) {
        formatFractionText(roundToZero(x, partZeroBound), text);
        return;
    }
    patternText(text, roundToZero(x, formatState.smallLimit));
}

// One part of a complex number.
static void complexPartText(char* text, double x) {
    // Both parts use the fixed 1e-12 bound in every mode, unlike real entries.
    x = roundToZero(x, partZeroBound);
    if (formatState.fractionEpsilon > 0)
        formatFractionText(x, text);
    else
        patternText(text, x);
}

// --- user formats ----------------------------------------------------------

// The user function named by `formatState.userFormat`, applied to `argument`: its result
// record (standing where the argument stood), or null when there is no such
// function.
static header* callUserFormat(header* argument) {
    // A name that finds no function gives null, which userFormatText turns into an error message.
    header* function = findFunction(formatState.userFormat);
    if (!function) return nullptr;
    callUserFunction(function, argument, 1, 0);
    return argument;
}

// Runs the user format on a real, complex or interval number. True when it
// returned a string, which is then copied into `text` (cut to `size`);
// false when the ordinary format applies or an error is set. The stack top
// is restored either way.
static bool userFormatText(char* text, int size, int kind, double a, double b,
                           const char* notFound) {
    // Everything pushed here, the argument and what the call leaves, is dropped by restoring
    // newram at the end, so formatting never changes the stack.
    char* savedTop = newram;
    header* argument = kind == kindReal      ? pushReal(a)
                       : kind == kindComplex ? pushComplex(a, b)
                                             : pushInterval(a, b);
    bool taken = false;
    if (!errorCode) {
        header* result = callUserFormat(argument);
        // Only a missing function is reported here; errors from the push or the call itself are
        // already in errorCode.
        if (!errorCode && !result) {
            fail(errorFailed, "Kalix function \"%s\"%s", formatState.userFormat, notFound);
        } else if (!errorCode && result->kind == kindString) {
            snprintf(text, size, "%s", stringOf(result));
            taken = true;
        }
    }
    newram = savedTop;
    return taken;
}

// Text forms take a user format's string without its leading blanks.
static void stripLeadingBlanks(char* text) {
    // Counts the leading blanks; memmove is needed because source and target overlap, and the +1
    // carries the terminator along.
    size_t blanks = strspn(text, " ");
    memmove(text, text + blanks, strlen(text + blanks) + 1);
}

// The messages end in a line break like every other error message.
static const char* const realNotFound = " not found for user output!\n";
static const char* const otherNotFound = " not found!\n";

// A column entry: the text right-aligned in `width`.
static void printEntry(const char* text, int width) {
    // printPadded is called twice: once with 0 for the text, once with the width and an empty
    // text.
    printPadded(0, "%s", text);
    printPadded(width, "%s", "");
}

void printRealEntry(double x) {
    // One byte beyond numberTextSize so the trailing blank added after realText still fits when
    // that text is full.
    char text[numberTextSize + 1];
    if (formatState.userFormat[0]) {
        if (userFormatText(text, numberTextSize, kindReal, x, 0, realNotFound)) {
            printEntry(text, formatState.fieldWidth);
            return;
        }
        // A failed user format prints nothing and leaves its error set for the caller.
        if (errorCode) return;
    }
    realText(text, x);
    strcat(text, " ");
    printEntry(text, formatState.fieldWidth);
}

void formatRealText(char* text, double x) {
    // A user format function that formats a real as text would call back into here; the flag turns
    // that re-entry into an error instead of endless recursion. It is cleared whatever the call
    // did.
    static int userFormatRunning = 0;
    if (formatState.userFormat[0]) {
        if (userFormatRunning) {
            fail(errorFailed, "User format called recursively.\n");
            return;
        }
        userFormatRunning = 1;
        bool taken = userFormatText(text, numberTextSize, kindReal, x, 0, realNotFound);
        userFormatRunning = 0;
        // Text forms take the user's string without leading blanks; column entries keep them.
        if (taken) stripLeadingBlanks(text);
        if (taken || errorCode) return;
    }
    realText(text, x);
}

// --- complex numbers -------------------------------------------------------

// Joins the pieces into `text` (`numberTextSize` bytes), cut at the end.
static void joinText(char* text, std::initializer_list<const char*> pieces) {
    // Copying stops at numberTextSize - 1 bytes so the terminator always fits; anything longer is
    // cut off.
    size_t used = 0;
    for (const char* piece : pieces)
        for (; *piece && used < numberTextSize - 1; piece++) text[used++] = *piece;
    text[used] = 0;
}

// re, the sign and |im|, the unit; "+0i " for an imaginary part rounded away.
static void complexText(char* text, double re, double im, const char* unit) {
    char realPart[numberTextSize], imagPart[numberTextSize];
    complexPartText(realPart, re);
    // An imaginary part that zero rounding removes gives "+0i " whatever the unit: with zero
    // rounding on, 1 + 1e-15i shows its real part followed by "+0i ".
    if (formatState.zeroRounding && std::fabs(im) < partZeroBound) {
        joinText(text, {realPart, "+0i "});
        return;
    }
    // |im| is formatted and the sign is written separately, so a negative part gives one "-" and
    // never "+-".
    complexPartText(imagPart, std::fabs(im));
    joinText(text, {realPart, im >= 0 ? "+" : "-", imagPart, unit});
}

// A complex entry takes twice the real field width.
void printComplexEntry(double re, double im) {
    char text[numberTextSize];
    if (formatState.userFormat[0]) {
        if (userFormatText(text, numberTextSize, kindComplex, re, im, otherNotFound)) {
            printEntry(text, 2 * formatState.fieldWidth);
            return;
        }
        if (errorCode) return;
    }
    complexText(text, re, im, "i ");
    printEntry(text, 2 * formatState.fieldWidth);
}

// The text form ends without a blank, and in fraction mode the unit becomes "*I".
void formatComplexText(double re, double im, char* text) {
    if (formatState.userFormat[0]) {
        if (userFormatText(text, numberTextSize, kindComplex, re, im, otherNotFound)) {
            stripLeadingBlanks(text);
            return;
        }
        if (errorCode) return;
    }
    complexText(text, re, im, formatState.fractionEpsilon > 0 ? "*I" : "i");
}

// --- intervals -------------------------------------------------------------

// "~lo,hi~" with the digits the interval supports: `extra` is 4 for column
// entries and 2 for texts. Intervals around 0, points and non-finite bounds
// print with two digits.
static void intervalText(char* text, double lo, double hi, int extra) {
    // A zero bound prints as 0 whatever its sign, like every other entry.
    lo += 0.0;
    // Adding +0.0 turns -0.0 into +0.0 under IEEE rounding to nearest, so a zero bound prints
    // without a minus sign.
    hi += 0.0;
    bool finite = std::isfinite(lo) && std::isfinite(hi);
    // The short two-digit form covers iformat off, infinite or NaN bounds, intervals containing 0,
    // points, and reversed or NaN bounds, which fail lo < hi.
    if (formatState.intervalFormat == 0 || !finite || (lo <= 0 && 0 <= hi) || lo == hi ||
        !(lo < hi)) {
        // NaN bounds print as "NAN" as every NaN does.
        char low[numberTextSize], high[numberTextSize];
        snprintf(low, sizeof low, std::isnan(lo) ? "NAN" : "%0.2g", lo);
        snprintf(high, sizeof high, std::isnan(hi) ? "NAN" : "%0.2g", hi);
        joinText(text, {"~", low, ",", high, "~"});
        return;
    }
    // m is the bound of larger magnitude: hi for a positive interval, -lo for a negative one.
    double m = lo > 0 ? hi : -lo;
    // Digits are the magnitude's leading-digit position minus the width's, plus `extra`: for
    // ~100,110~ as an entry, trunc(log10 110) = 2, trunc(log10 10) = 1, so 2 - 1 + 4 = 5 and the
    // pattern is "%0.5g".
    int digits = int(std::trunc(std::log10(m))) - int(std::trunc(std::log10(hi - lo))) + extra;
    if (digits > 18) digits = 18;
    char pattern[16];
    buildPattern(pattern, 'g', digits);
    // A non-integer bound is pushed outward by just under half a unit of its last printed digit,
    // so printf's rounding cannot narrow the interval: hi = 1.23456 at 3 digits gains about 0.005
    // and prints as "1.24"; lo = 1.23456 loses it and prints as "1.23".
    if (hi != std::floor(hi))
        hi += powerOfTen(std::floor(std::log10(std::fabs(hi))) - digits + 1) / 2.00000001;
    if (lo != std::floor(lo))
        lo -= powerOfTen(std::floor(std::log10(std::fabs(lo))) - digits + 1) / 2.00000001;
    char low[numberTextSize], high[numberTextSize];
    snprintf(low, sizeof low, pattern, lo);
    snprintf(high, sizeof high, pattern, hi);
    joinText(text, {"~", low, ",", high, "~"});
}

// An interval entry takes intervalWidth, which iformat or finishSetter set.
void printIntervalEntry(double lo, double hi) {
    char text[numberTextSize + 1];
    if (formatState.userFormat[0]) {
        if (userFormatText(text, numberTextSize, kindInterval, lo, hi, otherNotFound)) {
            printEntry(text, formatState.intervalWidth);
            return;
        }
        if (errorCode) return;
    }
    intervalText(text, lo, hi, 4);
    strcat(text, " ");
    printEntry(text, formatState.intervalWidth);
}

void formatIntervalText(double lo, double hi, char* text) {
    if (formatState.userFormat[0]) {
        char candidate[numberTextSize];
        // A user string of 257 bytes or more is not taken; the interval then falls back to the
        // built-in text.
        if (userFormatText(candidate, sizeof candidate, kindInterval, lo, hi, otherNotFound) &&
            strlen(candidate) < 257) {
            stripLeadingBlanks(candidate);
            strcpy(text, candidate);
            return;
        }
        if (errorCode) return;
    }
    intervalText(text, lo, hi, 2);
}

// --- builtins ----------------------------------------------------------------

// The resolved argument when it is a 1 x n real vector, else null.
static header* realVectorArgument(header* first, int n) {
    // Null both when resolving fails (errorCode set) and when the shape is wrong (errorCode
    // clear); callers tell the two apart by errorCode.
    header* value = resolveValue(first);
    if (!value) return nullptr;
    if (value->kind != kindRealMatrix || matrixRows(value) != 1 || matrixColumns(value) != n)
        return nullptr;
    return value;
}

// The resolved argument when it is a real, else null.
static header* realArgument(header* first) {
    header* value = resolveValue(first);
    if (!value || value->kind != kindReal) return nullptr;
    return value;
}

// Pushes the result and moves it onto the first argument's place; on a failed push nothing is
// moved.
static void returnReal(header* first, double x) {
    header* result = pushReal(x);
    if (errorCode) return;
    moveResult(first, result);
}

static void returnPair(header* first, double a, double b) {
    header* result = pushRealMatrix(1, 2);
    if (errorCode) return;
    matrixData(result)[0] = a;
    matrixData(result)[1] = b;
    moveResult(first, result);
}

// Remembers [n, d] in `pair` and hands back the previous pair in `previous`.
static void swapPair(double* pair, double n, double d, double* previous) {
    // The pair is stored as given, before the caller checks it, so a refused call still replaces
    // the remembered pair.
    previous[0] = pair[0];
    previous[1] = pair[1];
    pair[0] = n;
    pair[1] = d;
}

// The pair is swapped in before setFormat checks it; a refused format returns no result but keeps
// the new pair.
void builtinFormat(header* first) {
    header* value = realVectorArgument(first, 2);
    if (errorCode) return;
    if (!value) {
        reportNeed("1x2 vector [total,digits]", "format");
        return;
    }
    double n = matrixData(value)[0], d = matrixData(value)[1], previous[2];
    swapPair(formatState.formatPair, n, d, previous);
    setFormat(clampToInt(n), clampToInt(d));
    if (errorCode) return;
    returnPair(first, previous[0], previous[1]);
}

void builtinGoodformat(header* first) {
    header* value = resolveValue(first);
    if (errorCode) return;
    double previous[2];
    // A single real is the digit count with no total, held to at least 0; its pair is stored as
    // [0, value].
    if (value->kind == kindReal) {
        int d = clampToInt(realOf(value));
        if (d < 0) d = 0;
        swapPair(formatState.goodFormatPair, 0, realOf(value), previous);
        setGoodFormat(0, d);
    } else if (value->kind == kindRealMatrix && matrixRows(value) == 1 &&
               matrixColumns(value) == 2) {
        double n = matrixData(value)[0], d = matrixData(value)[1];
        swapPair(formatState.goodFormatPair, n, d, previous);
        // Ranges are checked on the doubles, so NaN fails too; the pair is already stored by then.
        if (!(n >= 0 && n <= 64 && d >= 0 && d <= 20)) {
            reportNeed("0<=total<=64, 0<=digits<=20", "goodformat");
            return;
        }
        int total = int(n), digits = int(d);
        // Digits are held to total - 3 and then to at least 1: [10,12] gives 7, [3,2] gives 0 and
        // then 1.
        if (digits > total - 3) digits = total - 3;
        if (digits < 1) digits = 1;
        setGoodFormat(total, digits);
    } else {
        reportNeed("integer or 1x2 vector", "goodformat");
        return;
    }
    // Only a successful goodformat clears a user format; the refused paths return first.
    formatState.userFormat[0] = 0;
    returnPair(first, previous[0], previous[1]);
}

// expformat and fixedformat: digits limited to total - 3 (and to 0 below).
// expformat takes digits up to 20, fixedformat digits below 20.
static void digitFormatBuiltin(header* first, const char* name, double* pair, bool twentyTaken,
                               void (*setter)(int, int)) {
    header* value = realVectorArgument(first, 2);
    if (errorCode) return;
    if (!value) {
        reportNeed("1x2 vector", name);
        return;
    }
    double n = matrixData(value)[0], d = matrixData(value)[1], previous[2];
    swapPair(pair, n, d, previous);
    // twentyTaken lets expformat accept 20 digits while fixedformat accepts at most 19.
    if (!(n > 1 && n <= 80 && d >= 0 && (twentyTaken ? d <= 20 : d < 20))) {
        reportNeed("2<=total<=80, 0<=digits<=20", name);
        return;
    }
    int total = int(n), digits = int(d);
    // Unlike goodformat the floor is 0: [5,4] gives 1 digit, [2,0] gives -1 and then 0.
    if (digits > total - 3) digits = total - 3;
    if (digits < 0) digits = 0;
    setter(total, digits);
    returnPair(first, previous[0], previous[1]);
}

// expformat leaves a user format in place; fixedformat, below, clears it.
void builtinExpformat(header* first) {
    digitFormatBuiltin(first, "expformat", formatState.expFormatPair, true, setExpFormat);
}

void builtinFixedformat(header* first) {
    digitFormatBuiltin(first, "fixedformat", formatState.fixedFormatPair, false, setFixedFormat);
    if (!errorCode) formatState.userFormat[0] = 0;
}

void builtinFracformat(header* first) {
    header* value = realVectorArgument(first, 2);
    if (errorCode) return;
    if (!value) {
        reportNeed("1x2 vector", "fracformat");
        return;
    }
    // The total must exceed 1 and eps lie in (0,1]; NaN in either fails the check.
    double n = matrixData(value)[0], eps = matrixData(value)[1];
    if (!(n > 1 && n <= 80 && eps > 0 && eps <= 1)) {
        reportNeed("2<=total<=80, 0<eps<=1", "fixedformat");
        return;
    }
    // The previous width and epsilon are taken from the live state, since fracformat keeps no
    // remembered pair.
    double previousWidth = formatState.fieldWidth, previousEpsilon = formatState.fractionEpsilon;
    setFracFormat(int(n), eps);
    formatState.userFormat[0] = 0;
    returnPair(first, previousWidth, previousEpsilon);
}

void builtinIformat(header* first) {
    header* value = realArgument(first);
    if (errorCode) return;
    if (!value) {
        reportNeed("integer", "iformat");
        return;
    }
    int previous = formatState.intervalFormat;
    int n = clampToInt(realOf(value));
    if (n > 0) {
        formatState.intervalFormat = n;
        // A positive n turns interval formatting on with a width held to 21..80: iformat(10) gives
        // a width of 21.
        formatState.intervalWidth = n < 21 ? 21 : (n > 80 ? 80 : n);
        formatState.intervalColumns = entriesPerLine(formatState.intervalWidth);
    } else {
        // Turning it off restores the defaults: half the real columns, at least one, and twice the
        // real field width.
        formatState.intervalFormat = 0;
        formatState.intervalColumns =
            formatState.realColumns / 2 < 1 ? 1 : formatState.realColumns / 2;
        formatState.intervalWidth = 2 * formatState.fieldWidth;
    }
    // Like the other format setters, this leaves fraction mode.
    formatState.fractionEpsilon = 0;
    returnReal(first, previous);
}

void builtinScalarformat(header* first) {
    header* value = realArgument(first);
    if (errorCode) return;
    if (!value) {
        reportNeed("real", "scalarformat");
        return;
    }
    int previous = formatState.scalarFormatOn;
    // Any nonzero integer turns the scalar format on; the previous flag is returned.
    formatState.scalarFormatOn = clampToInt(realOf(value)) != 0;
    formatState.userFormat[0] = 0;
    formatState.fractionEpsilon = 0;
    returnReal(first, previous);
}

void builtinSetscalarformat(header* first) {
    header* value = realArgument(first);
    if (errorCode) return;
    if (!value) {
        reportNeed("real", "scalarformat");
        return;
    }
    int previous = formatState.scalarDigits;
    int n = clampToInt(realOf(value));
    if (n < 0) n = 0;
    formatState.scalarDigits = n;
    formatState.scalarFormatOn = 1;
    buildPattern(formatState.scalarFormat, 'g', n);
    // Up to 10 digits the scalar limits stay 1e-10 and 1e10; beyond that 14 digits give a large
    // limit of 1e12 and a small one of 1e-12.
    if (n <= 10) {
        formatState.scalarSmallLimit = 1e-10;
        formatState.scalarLargeLimit = 1e10;
    } else {
        formatState.scalarLargeLimit = powerOfTen(n - 2.0);
        formatState.scalarSmallLimit = 1 / formatState.scalarLargeLimit;
    }
    formatState.userFormat[0] = 0;
    formatState.fractionEpsilon = 0;
    returnReal(first, previous);
}

// Values above 9 map to 10, so the dense level always lies in 0..10.
static int clampDense(int n) { return n < 0 ? 0 : (n > 9 ? 10 : n); }

void builtinDenseoutput(header* first) {
    header* value = realArgument(first);
    if (errorCode) return;
    if (!value) {
        reportNeed("integer 0-10", "denseoutput");
        return;
    }
    int previous = formatState.denseOutput;
    formatState.denseOutput = clampDense(clampToInt(realOf(value)));
    returnReal(first, previous);
}

void builtinZerorounding(header* first) {
    header* value = realArgument(first);
    if (errorCode) return;
    if (!value) {
        reportNeed("real flag", "zerorounding");
        return;
    }
    int previous = formatState.zeroRounding;
    formatState.zeroRounding = realOf(value) != 0;  // NaN counts as nonzero
    returnReal(first, previous);
}

void builtinUserformat(header* first) {
    header* value = resolveValue(first);
    if (errorCode) return;
    // The text must be one a name can have.
    if (value->kind != kindString || isNoneMarker(value) ||
        strlen(stringOf(value)) >= sizeof formatState.userFormat ||
        characterCount(stringOf(value), strlen(stringOf(value)), systemCodePageIsUtf8) >
            size_t(nameCharacterLimit)) {
        reportNeed("string containing function name", "userformat");
        return;
    }
    strcpy(formatState.userFormat, stringOf(value));
    formatState.fieldWidth = 1;
    header* result = pushCString(formatState.userFormat);
    if (errorCode) return;
    moveResult(first, result);
}

// The nine values, in order: mode, total, digits, scalar flag, scalar digits, dense level, zero
// rounding, small limit, large limit. setformat reads its vector in this same order. The record is
// pushed and left on the stack, not moved.
static void pushFormatState() {
    header* result = pushRealMatrix(1, 9);
    if (errorCode) return;
    double state[9] = {double(formatState.formatMode),
                       double(formatState.formatTotal),
                       formatState.formatDigits,
                       double(formatState.scalarFormatOn),
                       double(formatState.scalarDigits),
                       double(formatState.denseOutput),
                       double(formatState.zeroRounding),
                       formatState.smallLimit,
                       formatState.largeLimit};
    memcpy(matrixData(result), state, sizeof state);
}

void builtinGetformat(header* first) {
    (void)first;
    pushFormatState();
}

void builtinSetformat(header* first) {
    header* value = realVectorArgument(first, 9);
    if (errorCode) return;
    if (!value) {
        reportNeed("1x9 vector", "setformat");
        return;
    }
    double state[9];
    // The nine new values are copied out before the old state is pushed.
    memcpy(state, matrixData(value), sizeof state);
    // The record pushFormatState is about to build will start at newram, so this is the old
    // state's record, captured before the setters change anything.
    header* previous = recordAt(newram);
    pushFormatState();
    if (errorCode) return;
    int n = clampToInt(state[1]);
    // A mode outside 1..5 leaves the number patterns untouched but still applies the other seven
    // values.
    switch (clampToInt(state[0])) {
        case 1:
            setFormat(n, clampToInt(state[2]));
            break;
        case 2:
            setGoodFormat(n, clampToInt(state[2]));
            break;
        case 3:
            setExpFormat(n, clampToInt(state[2]));
            break;
        case 4:
            setFixedFormat(n, clampToInt(state[2]));
            break;
        case 5:
            setFracFormat(n, state[2]);
            break;
        default:
            break;
    }
    // A refused format stops here, before the remaining values are set, and nothing is moved onto
    // the argument.
    if (errorCode) return;
    formatState.scalarFormatOn = clampToInt(state[3]);
    formatState.scalarDigits = clampToInt(state[4]);
    // The dense level is held to 0..10 as in denseoutput; the limits are taken as given and
    // replace the ones the setter just computed.
    formatState.denseOutput = clampDense(clampToInt(state[5]));
    formatState.zeroRounding = clampToInt(state[6]);
    formatState.smallLimit = state[7];
    formatState.largeLimit = state[8];
    moveResult(first, previous);
}

// The table lists each builtin's name and handler; getformat, whose handler reads no argument, is
// the only one with 0 in the second column.
static const BuiltinRecord rows[] = {
    {"denseoutput", 1, 0, builtinDenseoutput},         {"expformat", 1, 0, builtinExpformat},
    {"fixedformat", 1, 0, builtinFixedformat},         {"format", 1, 0, builtinFormat},
    {"fracformat", 1, 0, builtinFracformat},           {"getformat", 0, 0, builtinGetformat},
    {"goodformat", 1, 0, builtinGoodformat},           {"iformat", 1, 0, builtinIformat},
    {"scalarformat", 1, 0, builtinScalarformat},       {"setformat", 1, 0, builtinSetformat},
    {"setscalarformat", 1, 0, builtinSetscalarformat}, {"userformat", 1, 0, builtinUserformat},
    {"zerorounding", 1, 0, builtinZerorounding},
};
KALIX_BUILTIN_FAMILY(formatBuiltins, rows);

}  // namespace kalix
