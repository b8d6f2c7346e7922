/*
 * Single-step tracing of user-function lines and the `trace` and `traceif` commands. traceStep
 * prints the current line, then reads keys until one lets the body go on. Each key, or its
 * function-key twin, sets the shared `traceState` as the key help describes: 2 steps over calls, 0
 * runs until return, -1 stops tracing, and Escape raises an error. The commands set `traceState`
 * and `traceErrorsMode` or flip a function record's `userFunctionTraced` flag. inspectFailedCall
 * lets the user evaluate expressions after a failed call.
 */
#include "interpreter/tracing.h"

#include <cmath>
#include <cstring>

#include "interpreter/commands.h"
#include "interpreter/expression_input.h"
#include "interpreter/function_index.h"
#include "interpreter/functions.h"
#include "interpreter/output.h"
#include "interpreter/primaries.h"
#include "interpreter/printing.h"
#include "interpreter/scanner.h"
#include "interpreter/values.h"
#include "platform/host.h"

namespace kalix {

// Set only by "trace errors" and cleared by "trace off" and "trace alloff"; it is read outside
// this file.
int traceErrorsMode = 0;

namespace {

const char* const keyHelp =
    "\nKeys :\ncursor_down   Single step\ncursor_right  Step over subroutines\n"
    "cursor_up     Go until return\ninsert        Evaluate expression\n"
    "escape        Abort execution\ncursor-left   Stop tracing\n\n";

// The end of a stored line: its 0 byte, or the end of the body. Number and
// command tokens carry bytes that may be 0.
char* lineEnd(char* p) {
    // A number or command token is skipped whole, so a 0 byte inside its payload does not end the
    // line early.
    while (*p != 0 && *p != endOfBody)
        p += (*p == numberToken || *p == commandToken) ? tokenSize : 1;
    return p;
}

// "f: " and the line; a long line in pieces, each but the last ending in
// " ...".
void showLine(char* line) {
    // Prints an empty name when no function is current.
    printFormatted("%s: ", currentFunction ? nameText(currentFunction->name) : "");
    char* end = lineEnd(line);
    // printFunctionLine returns where it stopped, so each pass prints the next piece until the
    // line's end.
    for (char* p = printFunctionLine(line, 1); p < end;) p = printFunctionLine(p, 1);
}

// Reads an expression and prints its value; the trace stays off meanwhile.
void evaluateExpressionTyped() {
    // Restoring `newram` afterwards drops whatever the prompt and the evaluation pushed.
    char* savedNewram = newram;
    int savedState = traceState;
    traceState = 0;
    header* value = inputExpression("Expression", false);
    if (value && !errorCode) {
        header* resolved = resolveValue(value);
        if (!errorCode) printValue(resolved);
    }
    newram = savedNewram;
    traceState = savedState;
}

// Returns when the key lets the body go on.
bool actOnKey(int keyCode) {
    switch (keyCode) {
        case keyCursorDown:
        case keyF1:
            return true;
        case keyCursorRight:
        case keyF1 + 1:
            traceState = 2;
            return true;
        case keyCursorUp:
        case keyF1 + 2:
            traceState = 0;
            return true;
        case keyCursorLeft:
        case keyF1 + 9:
            traceState = -1;
            return true;
        case keyEscape:
        case keyF1 + 8:
            // Returns true so traceStep leaves with the error pending and the body stops.
            fail(errorTraceInterrupted, "Trace interrupted\n");
            return true;
        case keyInsert:
        case keyF1 + 3:
            evaluateExpressionTyped();
            // Returns false: after the expression, the same line waits for another key.
            return false;
        default:
            // Any key not listed prints the key help and the loop waits again.
            printText(keyHelp);
            return false;
    }
}

// --- the commands ------------------------------------------------------------

void toggleFunctionTrace(const char* name) {
    header* function = findFunction(name);
    if (!function) {
        fail(errorTraceUnknownFunction, "Function %s not found!\n", nameText(name));
        return;
    }
    // XOR flips the flag, so naming a function twice turns its tracing back off.
    function->flags ^= userFunctionTraced;
    if (function->flags & userFunctionTraced)
        printFormatted("Tracing %s\n", nameText(name));
    else
        printFormatted("No longer tracing %s\n", nameText(name));
}

void clearAllTraceFlags() {
    // The bound keeps a whole header inside the function area before it is read.
    for (char* p = ramstart; p + headerSize <= functionsEnd;) {
        header* record = recordAt(p);
        // A size below a header would never advance `p`, so the walk stops there.
        if (record->size < headerSize) break;
        if (record->kind == kindFunction) record->flags &= ~userFunctionTraced;
        p += record->size;
    }
}

// trace [on | off | alloff | errors | function name]
void traceCommand() {
    skipBlanks();
    char c = *scanPointer;
    if (c == 0 || c == ';' || c == ',') {
        // A bare "trace" toggles: 0 becomes 1, and any other state (1, 2 or -1) becomes 0.
        traceState = traceState ? 0 : 1;
    } else {
        char word[32];
        scanName(word);
        if (errorCode) return;
        if (std::strcmp(word, "off") == 0) {
            traceState = traceErrorsMode = 0;
        } else if (std::strcmp(word, "alloff") == 0) {
            clearAllTraceFlags();
            traceState = traceErrorsMode = 0;
        } else if (std::strcmp(word, "on") == 0) {
            traceState = 1;
        } else if (std::strcmp(word, "errors") == 0) {
            traceErrorsMode = 1;
        } else {
            // Any word that is not a keyword is taken as a function name to toggle.
            toggleFunctionTrace(word);
            if (errorCode) return;
        }
    }
    skipBlanks();
    skipSeparator();
}

// traceif condition
void traceifCommand() {
    // `entry` marks the stack top, so the test `newram > entry` tells whether the condition pushed
    // a value at all.
    char* entry = newram;
    header* value = evaluateToValues();
    if (errorCode) return;
    skipBlanks();
    skipSeparator();
    if (newram > entry) value = resolveValue(value);
    if (errorCode) return;
    if (newram > entry && value->kind == kindReal) {
        double x = realOf(value);
        // NaN counts as true: "traceif 0" turns tracing off, while any nonzero or NaN value turns
        // it on.
        traceState = (x != 0 || std::isnan(x)) ? 1 : 0;
    } else if (newram > entry && value->kind == kindString && stringOf(value)[0] != markerNone) {
        traceState = 1;
    } else {
        reportNeed("real value", "traceif");
        return;
    }
    // Drops the condition's value from the stack.
    newram = entry;
}

// "trace" may appear anywhere; "traceif" carries the `commandAssignable` class.
const CommandRecord rows[] = {
    {"trace", commandEverywhere, 0, traceCommand},
    {"traceif", commandAssignable, 0, traceifCommand},
};

}  // namespace

KALIX_COMMAND_FAMILY(tracingCommands, rows);

void traceStep(char* line) {
    // With an error already pending, no line is shown and no key is read.
    if (errorCode) return;
    showLine(line);
    for (;;) {
        int keyCode;
        waitForKey(&keyCode);
        // Keys that do not let the body go on, such as help or an evaluated expression, keep it
        // waiting on this line.
        if (actOnKey(keyCode)) return;
    }
}

void inspectFailedCall() {
    // The pending error is cleared so inputExpression can run; the loop then repeats until a
    // prompt or evaluation fails.
    errorCode = 0;
    char* mark = newram;
    while (!errorCode) {
        header* value = inputExpression("Expression", true);
        if (errorCode) break;
        header* resolved = resolveValue(value);
        if (!errorCode) printValue(resolved);
        // Each expression's values are dropped before the next prompt.
        newram = mark;
    }
    newram = mark;
    // However the loop ended, the call stays failed with `errorAlreadyReported`.
    errorCode = errorAlreadyReported;
}

}  // namespace kalix
