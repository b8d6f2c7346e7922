// Primary expressions: the tightest level of the evaluator.
#include "interpreter/primaries.h"

#include <locale.h>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/file_names.h"
#include "interpreter/arithmetic.h"
#include "interpreter/assignment.h"
#include "interpreter/builtin_table.h"
#include "interpreter/commands.h"
#include "interpreter/concatenation.h"
#include "interpreter/element_functions.h"
#include "interpreter/engine_services.h"
#include "interpreter/evaluator.h"
#include "interpreter/function_calls.h"
#include "interpreter/function_index.h"
#include "interpreter/functions.h"
#include "interpreter/interval_operators.h"
#include "interpreter/machine_stack.h"
#include "interpreter/main_loop.h"
#include "interpreter/matrix_literals.h"
#include "interpreter/notebook_services.h"
#include "interpreter/output.h"
#include "interpreter/scanner.h"
#include "interpreter/tracing.h"
#include "interpreter/value_helpers.h"
#include "interpreter/values.h"
#include "interpreter/variables.h"
#include "platform/host.h"

namespace kalix {

// The semicolon position of the current argument list. callOrIndex and callUnderscoreName set it
// before builtin and DLL calls; callMapFunction sets it only for the length of mapFunction.
int semicolonPosition = 0;

namespace {

// evaluateCall fails once the positional count reaches this number.
constexpr int maxPositionalArguments = 50;
// With the 'e', a sign and exponent digits bounded by exponentTextLimit, the longest text plus its
// terminator still fits readNumber's buffer of exponentTextLimit + 2 bytes.
constexpr int numberTextLimit = 32764;    // digits and point
constexpr int exponentTextLimit = 32766;  // with the exponent
// Size of the static buffers that readSymbolicText fills, terminator included.
constexpr int symbolicTextSize = 32768;
// Names may start with a letter, an underscore or a percent sign.
bool isNameStart(const char* p) { return isLetterAt(p) || *p == '_' || *p == '%'; }

// Only the first value an operand left stays on the stack.
void keepFirstValue(char* entry) {
    // Drops every record above the first one pushed at entry. Nothing happens on error or when
    // nothing was pushed.
    if (!errorCode && newram > entry) newram = endOf(recordAt(entry));
}

// Parameter count of a user-function record.
int parameterCount(header* function) {
    int32_t count;
    // The count is stored in bytes 8 to 11 of the record's data. memcpy reads it without needing
    // an aligned address.
    std::memcpy(&count, dataOf(function) + 8, 4);
    return count;
}

// --- numbers -----------------------------------------------------------------

// Pushes the value, imaginary when an "i" that starts no name follows.
void pushNumber(double value) {
    // "3i" pushes the complex 0+3i. In "3in" the 'i' starts a name, so the real 3 is pushed and
    // the scan stays at the 'i'.
    if (*scanPointer == 'i' && !isLetterAt(scanPointer + 1)) {
        scanPointer++;
        pushComplex(0, value);
    } else {
        pushReal(value);
    }
}

// The scan stops where the number went wrong.
void reportNumber(const char* text, int length, char* position) {
    // The scan is left at the offending character, so the error points there and not at the start
    // of the number.
    scanPointer = position;
    fail(errorFailed, "Error in number %.*s\n", length, text);
}

void readNumber() {
    // Static buffer: readNumber calls nothing that reads another number while it is in use.
    static char text[exponentTextLimit + 2];
    int length = 0;
    bool point = false;
    char* p = scanPointer;
    for (;; p++) {
        if (isDigit(*p)) {
            if (length >= numberTextLimit) return reportNumber(text, length, p);
            text[length++] = *p;
        } else if (int space = hardSpaceLength(p)) {
            p += space - 1;
        } else if (*p == '.') {
            char next = p[1];
            // A point followed by a letter ends the number and stays in the text. So "1.e5" pushes
            // 1 and leaves ".e5" unread.
            if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z')) break;
            // A second point fails, as in "1.2.3", with the scan at that point.
            if (point) return reportNumber(text, length, p);
            if (length >= numberTextLimit) return reportNumber(text, length, p);
            point = true;
            text[length++] = '.';
        } else {
            break;
        }
    }
    // The exponent needs at least one digit after the optional sign, so "2e" and "2e+" fail.
    if (*p == 'e' || *p == 'E') {
        text[length++] = 'e';
        p++;
        if (*p == '+' || *p == '-') text[length++] = *p++;
        if (!isDigit(*p)) {
            scanPointer = p;
            fail(errorFailed, "Invalid exponential format 'e'.\n");
            return;
        }
        while (isDigit(*p)) {
            if (length >= exponentTextLimit) return reportNumber(text, length, p);
            text[length++] = *p++;
        }
    }
    scanPointer = p;
    text[length] = 0;
    // Made once. Parsing with the "C" locale reads '.' as the decimal point whatever the process
    // locale is.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    double value = strtod_l(text, nullptr, cLocale);
    pushNumber(value);
}

// Byte 2 of a stored body and its double.
void readNumberToken() {
    double value;
    // The double follows the token byte unaligned, and tokenSize covers the token byte and the
    // double.
    std::memcpy(&value, scanPointer + 1, 8);
    scanPointer += tokenSize;
    pushNumber(value);
}

void reportCommandToken() {
    int32_t index;
    std::memcpy(&index, scanPointer + 1, 4);
    // An index outside the command table is shown as "?" rather than read out of range.
    const char* name = index >= 0 && index < commandCount ? commandTable[index].name : "?";
    fail(errorCommandAsVariable, "Command name \"%s\" used as variable!\n", name);
}

// --- strings ----------------------------------------------------------------

void readString() {
    char* start = scanPointer + 1;
    // There is no escape: the string ends at the next double quote, so it cannot hold one.
    char* end = std::strchr(start, '"');
    if (!end) {
        fail(errorFailed, "\" missing\n");
        return;
    }
    // The text is pushed without its quotes, and the scan resumes after the closing quote.
    pushString(start, end - start);
    scanPointer = end + 1;
}

void readSingleQuotedString() {
    // Skips both opening quotes. The text runs to the next "''", so single quotes alone may appear
    // inside it.
    char* start = scanPointer + 2;
    char* end = std::strstr(start, "''");
    if (!end) {
        fail(errorFailed, "'' missing\n");
        return;
    }
    pushString(start, end - start);
    scanPointer = end + 2;
}

void readUtfString() {
    char* entry = newram;
    // Skips the 'u'. readString then pushes the text at entry, and the utf builtin is called on
    // that record.
    scanPointer++;
    readString();
    if (!errorCode) callRequiredBuiltin("utf", 1, recordAt(entry));
}

// "@" expression: a string with its flags cleared.
void readStringExpression() {
    scanPointer++;
    header* value = evaluateToValues();
    if (errorCode) return;
    if (value->kind != kindString) {
        fail(errorArguments, "@ not followed by a string!\n");
        return;
    }
    // Every flag is cleared, not only some of them.
    value->flags = 0;
}

// ~a~ and ~a,b~.
void readIntervalLiteral() {
    char* entry = newram;
    scanPointer++;
    evaluateToValues();
    if (errorCode) return;
    // Each bound is cut to a single record, so the second bound is pushed directly after the
    // first. makeIntervalFromBounds relies on finding both from entry.
    keepFirstValue(entry);
    skipBlanks();
    if (*scanPointer == '~') {
        scanPointer++;
        // "~a~" makes an interval from one value.
        makeInterval(recordAt(entry));
        return;
    }
    if (*scanPointer != ',') {
        fail(errorFailed, "\",\" expected!\n");
        return;
    }
    scanPointer++;
    char* second = newram;
    evaluateToValues();
    if (errorCode) return;
    keepFirstValue(second);
    skipBlanks();
    if (*scanPointer != '~') {
        fail(errorFailed, "\"~\" expected!\n");
        return;
    }
    scanPointer++;
    // "~a,b~" makes the interval from the two bounds at entry.
    makeIntervalFromBounds(recordAt(entry));
}

void readParenthesised() {
    char* entry = newram;
    scanPointer++;
    evaluateExpression();
    if (errorCode) return;
    skipBlanks();
    if (*scanPointer != ')') {
        fail(errorClosingBracket, "Closing bracket ) missing!\n");
        return;
    }
    scanPointer++;
    // Trimmed after the closing bracket, so "(...)" yields one value even when the expression left
    // several.
    keepFirstValue(entry);
}

// "@:" and "&:": Maxima's answer evaluated as an expression.
void evaluateSymbolicNumerically() {
    char* entry = newram;
    scanPointer += 2;
    // The text after "@:" or "&:" is pushed as a string and handed to the mxm builtin.
    pushSymbolicText();
    if (errorCode) return;
    callRequiredBuiltin("mxm", 1, recordAt(entry));
    if (errorCode) return;
    // The answer text stays at entry while its evaluation is built above it, starting at
    // answerEnd. moveResult then brings that value down to entry.
    char* answerEnd = newram;
    evaluateString(recordAt(entry), recordAt(answerEnd), 0, 0);
    if (!errorCode) moveResult(recordAt(entry), recordAt(answerEnd));
}

// --- names -------------------------------------------------------------------

// Reads "name{i}" or "name{i, j}" after the "{".
void readBraceIndex(const char* name) {
    char* first = newram;
    scanPointer++;
    evaluateExpression();
    // Each index is cut to one record, so a second index lies right after the first.
    keepFirstValue(first);
    char* second = nullptr;
    skipBlanks();
    // The comma is only looked for when the first index had no error. Any error stops the call
    // before the "}" check.
    if (!errorCode && *scanPointer == ',') {
        scanPointer++;
        second = newram;
        evaluateExpression();
        keepFirstValue(second);
        skipBlanks();
    }
    if (errorCode) return;
    if (*scanPointer != '}') {
        fail(errorBraceMissing, "} missing!\n");
        return;
    }
    scanPointer++;
    if (second)
        indexBraces(name, recordAt(first), recordAt(second));
    else
        indexBraces(name, recordAt(first));
}

// A prefix operator: the function applied to the rest of the expression
// (or, with "prefixline", to the rest of the line as a string).
void callPrefixFunction(header* function) {
    char* entry = newram;
    // With "prefixline" the whole rest of the line becomes one string argument, and the scan moves
    // to the line's end. Otherwise the rest of the expression is evaluated and cut to its first
    // value.
    if (function->flags & userFunctionPrefixLine) {
        size_t length = std::strlen(scanPointer);
        pushString(scanPointer, length);
        scanPointer += length;
    } else {
        evaluateExpression();
        keepFirstValue(entry);
    }
    if (!errorCode) callUserFunction(function, recordAt(entry), 1, 1);
}

// The argument list of a call or an indexing.
struct Arguments {
    // Which bracket opened the list decides between calling, '(' and indexing, '['.
    char bracket = 0;  // '(' or '[' or 0 without a list
    // Where the arguments begin on the stack. It is set to newram before the list is read.
    header* first = nullptr;
    // Records before the first named argument.
    int positional = 0;
    // Every record the list left, named ones included.
    int values = 0;
    // The positional count at the semicolon, or 0 when there is none or nothing positional follows
    // it.
    int semicolon = 0;
};

// A collection whose first element names a function: its further elements
// follow the arguments, the unnamed ones right after the name counting as
// positional. Returns the function-name element.
header* spreadCollectionCall(header* collection, Arguments& arguments) {
    char* element = dataOf(collection);
    char* end = endOf(collection);
    header* nameElement = recordAt(element);
    bool unnamedRun = true;
    int extra = 0;
    // Copies each element after the name onto the stack, after the call's own arguments. Only the
    // run of unnamed elements right after the name adds positional arguments. The first named
    // element ends the run for good.
    for (char* p = element + nameElement->size; p < end; p += recordAt(p)->size) {
        header* item = recordAt(p);
        char* copy = pushHeader(item->kind, item->size, item->name);
        if (!copy) return nullptr;
        std::memcpy(copy, dataOf(item), item->size - headerSize);
        // pushHeader returns the data address, so the header lies headerSize bytes before it. The
        // element's flags are copied over as well.
        recordAt(copy - headerSize)->flags = item->flags;
        if (item->name[0] != 0) unnamedRun = false;
        if (unnamedRun) extra++;
    }
    arguments.positional += extra;
    // With {{"f", 1, 2, a=3}} called with one argument, extra is 2 and positional goes from 1 to
    // 3. values is set to that same 3 and the semicolon is dropped.
    arguments.values = arguments.positional;
    arguments.semicolon = 0;
    return nameElement;
}

// Calls a name with "(" that is no user function: builtin, DLL function,
// else indexing of the target (when there is one).
void callOrIndex(const char* name, header* target, const Arguments& arguments, int origin) {
    semicolonPosition = arguments.semicolon;
    // The order is builtin, then DLL function, then indexing of the target. The first that handles
    // the name wins.
    if (callBuiltin(name, arguments.values, arguments.first)) return;
    if (callDllFunction(nameText(name), arguments.positional, arguments.first)) return;
    if (target) {
        indexParentheses(arguments.positional, target, arguments.first, 1, arguments.semicolon,
                         origin);
        return;
    }
    // Set before reportBuiltinArity, which reports the name with the count of values given.
    errorCode = errorNotVariable;
    reportBuiltinArity(name, arguments.values);
}

// "_name(...)": builtins and DLL functions only; `name` is the text.
void callUnderscoreName(const char* name, const Arguments& arguments) {
    // The leading underscore is skipped, so "_sin(x)" reaches the builtin sin even when a user
    // function of that name exists.
    const char* builtinName = name + 1;
    if (arguments.bracket == '(') {
        semicolonPosition = arguments.semicolon;
        if (callBuiltin(builtinName, arguments.values, arguments.first)) return;
        if (callDllFunction(builtinName, arguments.positional, arguments.first)) return;
    }
    // Reached for a '[' list, for no list, or when no builtin or DLL function took the call.
    reportBuiltinArity(builtinName, arguments.values);
    errorCode = errorFailed;
}

// The name's variable for "[", or the callee for "(". Returns false when
// the primary has ended (a collection element, a Python call).
bool callWithBrackets(const char* name, Arguments& arguments) {
    header* target = nullptr;
    header* function = nullptr;
    bool mapCall = false;
    int origin = 0;
    header* variable = nullptr;
    // "py$name(...)" passes the text after the three-character prefix to callPythonFunction,
    // before any variable lookup.
    if (arguments.bracket == '(' && hasPrefix(nameText(name), "py$")) {
        callPythonFunction(nameText(name) + 3, arguments.positional, arguments.first);
        return true;
    }
    variable = findVariable(name);
    if (variable) {
        // Indexing counts from 0 when the variable is flagged zero-based.
        origin = (variable->flags & flagZeroBased) ? 1 : 0;
        // Only the kind is looked at here: a value made by the resolution
        // must not stand behind the arguments of the call.
        char* top = newram;
        header* value = resolveValue(variable);
        if (errorCode) return false;
        // The stack top is restored, so any record resolveValue pushed is dropped. The call's
        // arguments stay the topmost records.
        newram = top;
        if (arguments.bracket == '[') {
            // A collection with exactly one value in "[...]" yields that item, and the primary
            // ends without postfix operators.
            if (value->kind == kindCollection && arguments.values == 1) {
                getCollectionItem(value, arguments.first);
                return false;
            }
            target = variable;
        } else if (value->kind == kindString && !isNoneMarker(value)) {
            target = variable;
        } else if (value->kind == kindCollection && value->size > headerSize &&
                   recordAt(dataOf(value))->kind == kindString) {
            // A non-empty collection whose first element is a string is called through that
            // element. Its other elements are added to the arguments.
            target = spreadCollectionCall(value, arguments);
            if (errorCode) return false;
        }
    }
    if (arguments.bracket == '(' && !target) {
        function = findFunction(name);
        // A user function flagged for mapping goes through callMapFunction. When no user function
        // has the name, a mapping function of that name is looked for next.
        if (function && (function->flags & userFunctionMap)) {
            mapCall = true;
        } else if (!function) {
            function = findMapFunction(name);
            mapCall = function != nullptr;
        }
        // With no function found, the variable, if any, stays the target. callOrIndex then tries
        // builtins and DLL functions before indexing it.
        if (!function) target = variable;
    }
    if (function) {
        if (mapCall)
            callMapFunction(arguments.first, function->name, arguments.semicolon);
        else
            callUserFunction(function, arguments.first, arguments.positional, arguments.semicolon);
    } else if (arguments.bracket == '(') {
        callOrIndex(name, target, arguments, origin);
    } else if (target) {
        // Mode 2 marks square-bracket indexing, where callOrIndex passes 1 for round brackets.
        indexParentheses(arguments.positional, target, arguments.first, 2, arguments.semicolon,
                         origin);
    } else {
        fail(errorNotVariable, "%s is not a variable!\n", nameText(name));
    }
    return true;
}

// A name with what follows it. Returns whether postfix operators apply.
bool evaluateName() {
    // scanName fills this buffer, which nameText reads back as text.
    char name[32];
    scanName(name);
    if (errorCode) return false;
    // A blank right after the name is noted before skipBlanks removes it. Only then can a prefix
    // function take the rest, so "f x" calls f but "f(x)" does not go this way.
    bool blankAfter = *scanPointer == ' ' || *scanPointer == '\t';
    skipBlanks();
    if (*scanPointer == '{') {
        readBraceIndex(name);
        return true;
    }
    if (blankAfter) {
        header* function = findFunction(name);
        if (isPrefixFunction(function)) {
            callPrefixFunction(function);
            return false;
        }
    }
    Arguments arguments;
    // Taken before the list is read, so it points at the first argument the list pushes.
    arguments.first = recordAt(newram);
    if (*scanPointer == '(' || *scanPointer == '[') {
        arguments.bracket = *scanPointer++;
        arguments.positional = evaluateCall(
            &arguments.semicolon, arguments.bracket == '(' ? ')' : ']', &arguments.values);
        if (errorCode) return false;
    }
    if (nameText(name)[0] == '_') {
        callUnderscoreName(nameText(name), arguments);
        return true;
    }
    if (arguments.bracket) return callWithBrackets(name, arguments);
    // A plain name pushes a reference. findVariable may give none, and the name is kept with it.
    pushReference(findVariable(name), name);
    return true;
}

// --- postfix operators ----------------------------------------------------------

// Indexing of a value that is no variable: always copies.
void indexValue(char* entry) {
    char bracket = *scanPointer++;
    Arguments arguments;
    arguments.first = recordAt(newram);
    // Reads the list of "(...)" or "[...]" that follows a value which is not a variable, such as a
    // bracketed expression.
    arguments.positional =
        evaluateCall(&arguments.semicolon, bracket == '(' ? ')' : ']', &arguments.values);
    if (errorCode) return;
    int savedCopyMode = indexCopyMode;
    // Copy mode forces indexParentheses to produce a copy. The caller's mode is restored right
    // after.
    indexCopyMode = 1;
    indexParentheses(arguments.positional, recordAt(entry), arguments.first, bracket == '(' ? 1 : 2,
                     arguments.semicolon, 0);
    indexCopyMode = savedCopyMode;
    if (errorCode) return;
    // The indexing result, taken at arguments.first, is resolved and moved down to entry. It
    // replaces the indexed value.
    header* result = resolveValue(arguments.first);
    if (!errorCode) moveResult(recordAt(entry), result);
}

int applyPostfixOperators(char* entry, int flag) {
    // Applies transposes, degree signs, percents, indexing, factorials and strong user operators
    // in a loop, left to right, until none follows.
    while (!errorCode) {
        char c = *scanPointer;
        if (c == '\'') {
            scanPointer++;
            transposeValue(recordAt(entry));
        } else if (int sign = degreeSignLength(scanPointer)) {
            scanPointer += sign;
            degree(recordAt(entry));
        } else if (c == '%') {
            scanPointer++;
            percent(recordAt(entry));
        } else if (c == '(' || c == '[') {
            indexValue(entry);
        } else {
            // A blank after the value clears flag, even when more postfix operators follow.
            if (c == ' ' || c == '\t') flag = 0;
            skipBlanks();
            // "!=" is left for comparison. A "!" alone is a factorial even after blanks.
            if (*scanPointer == '!' && scanPointer[1] != '=') {
                scanPointer++;
                fac(recordAt(entry));
                continue;
            }
            if (isLetterAt(scanPointer) && applyUserOperator(entry, true)) continue;
            break;
        }
    }
    // True only when a number or bracket (flag) is followed, with no blank, by a letter or '$', as
    // in "2x".
    return flag && (isLetterAt(scanPointer) || *scanPointer == '$');
}

// --- symbolic text ------------------------------------------------------------

void reportSymbolic(const char* message) { fail(errorWrongOperand, "%s", message); }

// Rest of the line is ":" alone or ": // ...".
bool colonEndsLine(const char* p) { return p[0] == ':' && (p[1] == 0 || hasPrefix(p + 1, " // ")); }

}  // namespace

bool evaluateAssignedName() {
    // Fast path for "name = ..." and "name := ...". It pushes the name's reference and leaves the
    // scan at the assignment sign.
    char* p = scanPointer;
    if (!isLetterAt(p)) return false;
    int n = int(endOfLetters(p, true) - p);
    char name[32];
    // A name too long for the buffer is left to the normal path, whose scanName reports it.
    if (n >= int(sizeof name) - 1) return false;  // too long: scanName reports it
    char* after = p + n;
    bool blankAfter = *after == ' ' || *after == '\t';
    while (*after == ' ' || *after == '\t') after++;
    // "==" is a comparison, not an assignment.
    bool assignment = (after[0] == '=' && after[1] != '=') || (after[0] == ':' && after[1] == '=');
    // "not " and "complex:" are read before any name.
    if (!assignment || hasPrefix(p, "not ") || hasPrefix(p, "complex:")) return false;
    std::memcpy(name, p, n);
    name[n] = 0;
    // A prefix function followed by a blank is not taken as a variable here.
    if (blankAfter && isPrefixFunction(findFunction(name))) return false;
    scanPointer = after;
    pushReference(findVariable(name), name);
    return true;
}

bool isPrefixFunction(const header* function) {
    // True for prefix functions of either kind, and false for null.
    return function && (function->flags & (userFunctionPrefix | userFunctionPrefixLine));
}

header* findFunctionAtScan(int* length) {
    const char* p = scanPointer;
    if (!isLetterAt(p)) return nullptr;
    int n = int(endOfName(p) - p);
    // The name must fit nameTextSize with its terminator. Otherwise no function is found, and
    // length is not set.
    if (n >= int(nameTextSize)) return nullptr;
    char name[nameTextSize];
    std::memcpy(name, p, size_t(n));
    name[n] = 0;
    header* function = findFunction(name);
    *length = n;
    return function;
}

bool applyUserOperator(char* entry, bool strong) {
    int length;
    header* function = findFunctionAtScan(&length);
    // A weak operator is never taken where a strong one is asked for, nor the other way round.
    if (!function || bool(function->flags & userFunctionStrong) != strong) return false;
    if (function->flags & userFunctionOperator) {
        scanPointer += length;
        // The left operand is cut to one record before the right operand is pushed after it. The
        // function then gets two arguments from entry.
        skipBlanks(1);
        keepFirstValue(entry);
        // A strong operator binds only the next primary. A weak one takes the whole rest of the
        // expression.
        if (strong)
            evaluatePrimary();
        else
            evaluateExpression();
        if (errorCode) {
            // A missing right operand prints a note. The call still counts as handled, so the
            // error from the operand stands.
            printFormatted("Operator %s expects second argument.\n", nameText(function->name));
            return true;
        }
        callUserFunction(function, recordAt(entry), 2, 2);
        return true;
    }
    if (function->flags & userFunctionPostfix) {
        scanPointer += length;
        keepFirstValue(entry);
        callUserFunction(function, recordAt(entry), 1, 1);
        return true;
    }
    return false;
}

void callMapFunction(header* first, const char* name, int semicolon) {
    semicolonPosition = semicolon;
    // semicolonPosition is set only while mapFunction runs, and is reset to 0 afterwards.
    mapFunction(first, name);
    semicolonPosition = 0;
}

int readSymbolicText(char* buffer, int size) {
    skipBlanks();
    char* p = scanPointer;
    int n = 0;
    bool overflow = false;
    auto put = [&](char c) {
        // One byte is always kept for the terminator. Text beyond that is dropped, and overflow is
        // noted.
        if (n < size - 1)
            buffer[n++] = c;
        else
            overflow = true;
    };
    // The text of &""...""  is passed with one pair of quotes around it. The single-quoted form
    // passes only what is inside.
    if (*p == '"' && p[1] == '"') {
        char* end = std::strstr(p + 2, "\"\"");
        if (!end) {
            reportSymbolic("&\"\"...\"\" string for Maxima not closed!\n");
            return 0;
        }
        put('"');
        for (char* q = p + 2; q < end; q++) put(*q);
        put('"');
        p = end + 2;
    } else if (*p == '"') {
        char* end = std::strchr(p + 1, '"');
        if (!end) {
            reportSymbolic("String not closed.\n");
            return 0;
        }
        for (char* q = p + 1; q < end; q++) put(*q);
        p = end + 1;
    } else {
        int round = 0, square = 0;
        bool stored = scanningStoredBody();
        for (;;) {
            char c = *p;
            if (c == 0) break;
            // In a stored body numbers are tokens, not text, so they cannot be passed on. Quoted
            // text must be used there.
            if (c == numberToken && stored) {
                reportSymbolic("Use quotes &\"...\" for symbolic expressions in functions!\n");
                return 0;
            }
            // ".." continues the expression on the next line. The scan moves there, and reading
            // goes on.
            if (p[0] == '.' && p[1] == '.') {
                scanPointer = p;
                nextLine();
                if (errorCode) return 0;
                p = scanPointer;
                continue;
            }
            if (round == 0 && square == 0) {
                // Only at bracket depth 0 do a comma, a semicolon, "//" or a line-ending colon end
                // the text.
                if (c == ',' || c == ';' || hasPrefix(p, "//") || colonEndsLine(p)) break;
            }
            if (c == '"') {
                char* end = std::strchr(p + 1, '"');
                if (!end) {
                    reportSymbolic("String not closed in symbolic expression!\n");
                    return 0;
                }
                // A string inside the expression is copied whole, quotes included, so brackets and
                // commas in it are not counted.
                for (; p <= end; p++) put(*p);
                continue;
            }
            if (c == ')') {
                if (round == 0) break;
                round--;
                put(c);
                p++;
                // Once the outermost round bracket closes, a following "(" ends the text. So
                // "(a)(b)" yields "(a)".
                if (round == 0 && *p == '(') break;
                continue;
            }
            if (c == ']') {
                if (square == 0) break;
                square--;
            }
            if (c == '(') round++;
            if (c == '[') square++;
            put(c);
            p++;
        }
        // Reached only when the line ended inside brackets. The text read so far is printed, along
        // with the open counts.
        if (round != 0 || square != 0) {
            buffer[n] = 0;
            printText("Closing bracket missing.\n");
            printFormatted("Found: %s\n", buffer);
            fail(errorWrongOperand, "Brackets: %d (, %d [\n", round, square);
            return 0;
        }
    }
    scanPointer = p;
    // Text that overflowed the buffer is returned as empty, though the scan has moved past it.
    if (overflow) n = 0;
    buffer[n] = 0;
    return n;
}

void pushSymbolicText() {
    // Kept static so that 32768 bytes do not sit on the machine stack.
    static char buffer[symbolicTextSize];
    int length = readSymbolicText(buffer, symbolicTextSize);
    if (!errorCode) pushString(buffer, length);
}

void evaluateSymbolic() {
    static char buffer[symbolicTextSize];
    char* entry = newram;
    int length = readSymbolicText(buffer, symbolicTextSize);
    if (errorCode) return;
    // An empty text, which includes one that overflowed the buffer, is refused.
    if (length == 0) {
        fail(errorFailed, "Symbolic expression expected.\n");
        return;
    }
    pushString(buffer, length);
    callRequiredBuiltin("mxm", 1, recordAt(entry));
    if (errorCode) return;
    // The result is flagged symbolic. The caller tests the flag on the record at entry.
    recordAt(entry)->flags |= flagSymbolic;
    // A colon ending the line drops the result and pushes a no-result marker. It then inserts
    // gnuout.png from the user's work folder as an image of 35 lines.
    if (colonEndsLine(scanPointer)) {
        scanPointer++;
        newram = entry;
        pushMarker(markerNoResult);
        char path[1024];
        const char* directory = getUserWorkDir();
        size_t length = std::strlen(directory);
        // A '/' is added only when the folder name is non-empty and lacks one. "dir" gives
        // "dir/gnuout.png". snprintf truncates a path longer than 1024 bytes.
        std::snprintf(path, sizeof path, "%s%sgnuout.png", directory,
                      length && directory[length - 1] != '/' ? "/" : "");
        // The path is turned into a code-page name because insertImageFile takes names in the code
        // page.
        insertImageFile(35, codePageName(path).c_str(), 0.0, 0, nullptr, 0);
    }
}

// --- argument lists -----------------------------------------------------------

namespace {

// ">name", "<name" and "=name" of a round-bracket list.
bool readSwitchArgument() {
    char c = *scanPointer;
    // A name must follow the sign. So ">3" or "<(a)" is read as an ordinary expression.
    if ((c != '>' && c != '<' && c != '=') || !isNameStart(scanPointer + 1)) return false;
    scanPointer++;
    char name[32];
    scanName(name);
    // Returns true even on error, as the argument was consumed. The caller checks errorCode.
    if (errorCode) return true;
    if (c == '=') {
        header* variable = findVariable(name);
        if (!variable) {
            fail(errorFailed, "Variable %s not found.\n", nameText(name));
            return true;
        }
        // "=name" passes the existing variable by reference, marked as a reference argument.
        header* reference = pushReference(variable, name);
        if (!errorCode) reference->flags |= flagReferenceArgument;
    } else {
        // ">name" passes name = 1, and "<name" passes name = 0.
        pushReal(c == '>' ? 1 : 0, name);
    }
    return true;
}

// "name=value" or "name:=value" after the argument at `argument`.
bool readNamedArgument(char* argument) {
    bool colon = scanPointer[0] == ':' && scanPointer[1] == '=';
    bool equals = scanPointer[0] == '=' && scanPointer[1] != '=';
    if (!colon && !equals) return false;
    header* reference = recordAt(argument);
    // Only a bare name, evaluated to a named reference, can stand before "=" or ":=".
    if (reference->kind != kindReference || reference->name[0] == 0) {
        fail(errorFailed, "Cannot use expression here, use name=...\n");
        return true;
    }
    char name[32];
    // The name is copied out before newram drops the reference, because the value is evaluated
    // into its place.
    std::memcpy(name, reference->name, 32);
    newram = argument;
    scanPointer += colon ? 2 : 1;
    header* value = evaluateToValues();
    if (errorCode) return true;
    keepFirstValue(argument);
    setRecordName(value, name);
    // ":=" marks the value, setting it apart from one named with "=".
    if (colon) value->flags |= flagColonNamed;
    return true;
}

// A bare name bound to nothing as a positional argument.
void bindUnboundArgument(char* argument) {
    header* reference = recordAt(argument);
    char name[32];
    std::memcpy(name, reference->name, 32);
    header* function = findFunction(name);
    // A symbolic function with at least one parameter is passed as its name in a string. One with
    // no parameters keeps the reference as it is.
    if (function && (function->flags & userFunctionSymbolic)) {
        if (parameterCount(function) < 1) return;
        newram = argument;
        pushCString(nameText(name));
        return;
    }
    // The reference is dropped. Its place takes the result of a user function, builtin or DLL
    // function called with no arguments.
    newram = argument;
    if (function) {
        callUserFunction(function, recordAt(argument), 0, 0);
        return;
    }
    if (callBuiltin(name, 0, recordAt(argument))) return;
    if (callDllFunction(nameText(name), 0, recordAt(argument))) return;
    fail(errorFailed, "Variable or function %s not found.\n", nameText(name));
}

bool isUnboundName(char* argument) {
    header* record = recordAt(argument);
    // True only when something was pushed and it is a named reference. It must have no target and
    // no global flag.
    return newram > argument && record->kind == kindReference && !referenceTarget(record) &&
           !(record->flags & flagGlobalReference) && record->name[0] != 0;
}

}  // namespace

int evaluateCall(int* semicolon, char closing, int* valueCount) {
    int savedCopyMode = indexCopyMode;
    // Copy mode 1 is set while the arguments are read and is restored on every exit.
    indexCopyMode = 1;
    int positional = 0, values = 0, semicolonAt = 0;
    bool namedSeen = false, semicolonSeen = false;
    for (;;) {
        skipBlanks(1);
        if (errorCode) break;
        if (*scanPointer == closing) break;
        char* argument = newram;
        bool named = false;
        // An empty slot in "[...]", as in "a[,2]", stands for all indices. In "(...)" it becomes
        // an unnamed reference to nothing. The comma itself is consumed further down.
        if (*scanPointer == ',') {
            if (closing == ']')
                pushCommand(commandAllIndices);
            else
                pushReference(nullptr, "");
        } else if (closing == ')' && readSwitchArgument()) {
            named = true;
        } else {
            evaluateExpression();
            if (errorCode) {
                if (*scanPointer == ';') printText("Closing bracket missing?\n");
                break;
            }
            // When the first record is flagged as a result, every record it left stays, each as an
            // argument. Otherwise only the first is kept.
            if (newram > argument && !(recordAt(argument)->flags & flagResult))
                keepFirstValue(argument);
            skipBlanks();
            named = readNamedArgument(argument);
            // Unbound names are bound only before any named argument. After one, only references
            // may appear unnamed.
            if (!named && !namedSeen && isUnboundName(argument))
                bindUnboundArgument(argument);
            else if (!named && namedSeen && recordAt(argument)->kind != kindReference) {
                fail(errorArgumentList, "Illegal parameter after named parameter!\n");
            }
        }
        if (errorCode) break;
        if (named) namedSeen = true;
        // Every record counts as a value. Only records before the first named argument count as
        // positional, and records after the semicolon are flagged.
        for (char* p = argument; p < newram; p += recordAt(p)->size) {
            if (semicolonSeen) recordAt(p)->flags |= flagAfterSemicolon;
            values++;
            if (!namedSeen) positional++;
        }
        if (positional >= maxPositionalArguments) {
            fail(errorRaised, "Too many arguments for any function (%d found)!\n", positional);
            break;
        }
        skipBlanks(1);
        if (*scanPointer == ';') {
            if (semicolonSeen) {
                fail(errorArgumentList, "Only one semicolon allowed in argument list.\n");
                break;
            }
            semicolonSeen = true;
            // The semicolon's place is the number of positional arguments before it.
            semicolonAt = positional;
            scanPointer++;
        } else if (*scanPointer == ',') {
            scanPointer++;
            // ",]" adds all indices as the second index, as in "a[1,]". It is refused unless
            // exactly one value came first.
            if (closing == ']' && *scanPointer == ']') {
                if (values != 1) {
                    fail(errorArgumentList, ",] only allowed with two indices");
                    break;
                }
                pushCommand(commandAllIndices);
                values++;
                positional++;
                break;
            }
        } else {
            // After a comma, the loop head accepts the closing bracket, so a trailing comma as in
            // "f(a,)" is allowed.
            break;
        }
    }
    indexCopyMode = savedCopyMode;
    // On error the semicolon and value count are not written. Callers must check errorCode first.
    if (errorCode) return positional;
    if (*scanPointer != closing) {
        fail(errorCallBracket, "Closing bracket missing in function call!\n");
        return positional;
    }
    scanPointer++;
    // A semicolon with no positional argument after it, as in "f(a,b;)", counts as none.
    if (semicolonAt == positional) semicolonAt = 0;
    *semicolon = semicolonAt;
    *valueCount = values;
    return positional;
}

// --- values instead of references ------------------------------------------

namespace {

bool needsCopy(int kind) {
    // References and submatrix or subvector views stand for values held elsewhere.
    return kind == kindReference || kind == kindSubmatrix || kind == kindComplexSubmatrix ||
           kind == kindIntervalSubmatrix || kind == kindStringSubvector;
}

// Every reference and view from `entry` on becomes a copy of its value.
void copyValuesInPlace(char* entry) {
    for (char* p = entry; p < newram && !errorCode; p += recordAt(p)->size) {
        if (!needsCopy(recordAt(p)->kind)) continue;
        char* top = newram;
        // resolveValue may push the value at the top. replaceRecord puts it in place of the record
        // at p and returns the new stack end, so the loop goes on from p's new size.
        header* value = resolveValue(recordAt(p));
        if (errorCode) return;
        char* end = replaceRecord(p, value, top);
        if (!end) return;
        newram = end;
    }
}

void readCollection(char* entry) {
    // Skips "{{". The collection header is pushed first, and its size is set at the end to cover
    // every element.
    scanPointer += 2;
    header* collection = pushCollection();
    if (errorCode) return;
    int savedCopyMode = indexCopyMode;
    indexCopyMode = 1;
    for (;;) {
        skipBlanks(1);
        if (errorCode) break;
        // "{{}}" is accepted only before the first element, giving an empty collection.
        if (newram == reinterpret_cast<char*>(collection) + headerSize &&
            skipPrefix(scanPointer, "}}"))
            break;
        char name[32] = "";
        char* start = scanPointer;
        if (isNameStart(scanPointer)) {
            scanName(name, 0);
            // An error from scanName is cleared, because the text may still be an ordinary
            // expression.
            errorCode = 0;
            skipBlanks();
            // "name=" names the element. Otherwise, "==" included, the scan goes back and the
            // whole text is read as a value.
            if (*scanPointer == '=' && scanPointer[1] != '=')
                scanPointer++;
            else {
                scanPointer = start;
                name[0] = 0;
            }
        }
        char* element = newram;
        evaluateToValues();
        if (errorCode) break;
        keepFirstValue(element);
        header* value = resolveValue(recordAt(element));
        if (errorCode) break;
        // A resolved value that lies elsewhere replaces the element's record, so the collection
        // holds values and not references.
        if (reinterpret_cast<char*>(value) != element)
            newram = replaceRecord(element, value, element + recordAt(element)->size);
        if (errorCode) break;
        setValueName(recordAt(element), name);
        skipBlanks(1);
        if (skipPrefix(scanPointer, "}}")) break;
        if (*scanPointer != ',') {
            fail(errorBraces, "Error in {{}}!\n");
            break;
        }
        scanPointer++;
    }
    indexCopyMode = savedCopyMode;
    if (errorCode) return;
    // Runs only when no error occurred, so a failed collection keeps its header's first size.
    recordAt(entry)->size = newram - entry;
    skipBlanks();
}

void readValueList() {
    scanPointer++;
    char* element = newram;
    int savedCopyMode = indexCopyMode;
    indexCopyMode = 1;
    // The first element is read with evaluateOr, the rest with evaluateToValues. None is cut to
    // one record, so "{a, b}" leaves all their records in a row.
    evaluateOr();
    indexCopyMode = savedCopyMode;
    for (;;) {
        if (errorCode) return;
        // Only the records from the current element on are turned into copies. Earlier ones
        // already were.
        copyValuesInPlace(element);
        skipBlanks();
        if (*scanPointer == '}') {
            scanPointer++;
            skipBlanks();
            return;
        }
        if (*scanPointer != ',') {
            fail(errorBraces, "Error in {}!\n");
            return;
        }
        scanPointer++;
        element = newram;
        evaluateToValues();
    }
}

}  // namespace

header* evaluateToValues() {
    skipBlanks();
    char* entry = newram;
    // Even on error the record at entry is returned, which may not be a valid record. Callers
    // check errorCode.
    if (errorCode) return recordAt(entry);
    if (hasPrefix(scanPointer, "{{")) {
        readCollection(entry);
    } else if (*scanPointer == '{') {
        readValueList();
    } else {
        evaluateOr();
        if (errorCode) return recordAt(entry);
        copyValuesInPlace(entry);
        // The first value loses its name, so one taken from a variable does not carry the
        // variable's name.
        if (!errorCode && newram > entry) setRecordName(recordAt(entry), "");
    }
    return recordAt(entry);
}

// --- the primary ----------------------------------------------------------------

int evaluatePrimary() {
    skipBlanks();
    if (errorCode) return 0;
    // Strings that evaluate themselves recurse without passing the depth
    // check of user-function calls; stop before the machine stack runs out.
    if (getUsedStackSize() > expressionStackLimit) {
        fail(errorFailed, "Too many recursions!\n");
        return 0;
    }
    char* entry = newram;
    char* p = scanPointer;
    char c = *p;
    // Number and command tokens are recognised only while a stored body is scanned.
    bool stored = scanningStoredBody();
    // Set only for numbers and bracketed expressions. It lets applyPostfixOperators report a
    // letter following directly.
    int flag = 0;
    bool postfix = true;
    if (isDigit(c) || (c == '.' && isDigit(p[1]))) {
        readNumber();
        flag = 1;
    } else if (c == numberToken && stored) {
        readNumberToken();
        flag = 1;
    } else if (c == commandToken && stored) {
        reportCommandToken();
    } else if (c == 'u' && p[1] == '"') {
        readUtfString();
    } else if (isNameStart(p)) {
        postfix = evaluateName();
        // A name that already ended the primary, such as a prefix call or a collection item, gets
        // no postfix operators.
        if (!postfix) return errorCode ? 0 : 1;
    } else if (c == '#' && p[1] != '#') {
        scanPointer++;
        callRequiredBuiltin("index", 0, recordAt(entry));
    } else if (c == '+') {
        scanPointer++;
        return evaluatePrimary();
    } else if (c == '-' && p[1] != '>') {
        scanPointer++;
        flag = evaluatePrimary();
        if (!errorCode) negateValue(recordAt(entry));
        return flag;
    } else if (c == '(') {
        readParenthesised();
        flag = 1;
    } else if (c == '[') {
        scanPointer++;
        evaluateMatrixLiteral();
    } else if (c == '~' && p[1] != '=') {
        readIntervalLiteral();
    } else if ((c == '@' || c == '&') && p[1] == ':' && p[2] != '=') {
        evaluateSymbolicNumerically();
    } else if (c == '&' && p[1] != ':' && p[1] != '>') {
        scanPointer++;
        evaluateSymbolic();
    } else if (c == '$' && p[1] != '>') {
        scanPointer++;
        evaluateSymbolic();
        if (!errorCode) recordAt(entry)->flags |= flagFormula;
    } else if (c == ':' && p[1] == ':') {
        scanPointer += 2;
        evaluateSymbolic();
    } else if (c == '"') {
        readString();
    } else if (c == '@') {
        readStringExpression();
    } else if (c == '\'' && p[1] == '\'') {
        readSingleQuotedString();
    } else {
        fail(errorFailed, "Syntax error in expression, or unfinished expression!\n");
    }
    if (errorCode) return 0;
    if (!postfix) return flag;
    // Every other successful branch ends with the postfix operators, and their result is returned.
    return applyPostfixOperators(entry, flag);
}

}  // namespace kalix
