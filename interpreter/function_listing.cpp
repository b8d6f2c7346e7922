// Readers that turn a stored user function back into text: body lines,
// the usage line, annotation suffixes, and the command `type`.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/text.h"
#include "interpreter/builtin_table.h"
#include "interpreter/commands.h"
#include "interpreter/function_calls.h"
#include "interpreter/function_index.h"
#include "interpreter/functions.h"
#include "interpreter/notebook_services.h"
#include "interpreter/output.h"
#include "interpreter/printing.h"
#include "interpreter/scanner.h"
#include "interpreter/values.h"
#include "interpreter/variables.h"
#include "platform/host.h"

namespace kalix {

namespace {

constexpr size_t lineTextSize = 32766;
constexpr size_t printedPieceLength = 60;  // characters, not bytes
constexpr int headerParameterLimit = 5;

// A text built piece by piece in a fixed buffer; longer text is cut.
struct TextBuffer {
    char* text;
    size_t size;
    size_t length = 0;

    // Copies as much of the piece as fits and always leaves the text zero-terminated; with size
    // 256, length 250 and a 10-byte piece, only 5 bytes go in, so length becomes 255 and text[255]
    // is the terminator.
    void append(const char* piece) {
        size_t n = std::strlen(piece);
        if (length + 1 >= size) return;
        if (n > size - 1 - length) n = size - 1 - length;
        std::memcpy(text + length, piece, n);
        length += n;
        text[length] = 0;
    }
    // Buffers are static and reused, so clear must run before the first append; otherwise an empty
    // result would show whatever the previous call left.
    void clear() {
        length = 0;
        text[0] = 0;
    }
};

// Appends the token at p as text; returns the position after it.
const char* appendToken(const char* p, TextBuffer& out) {
    // 48 bytes hold a "%g" double or one whole character with its terminator.
    char piece[48];
    // The 8 bytes after the marker hold the double unaligned, hence memcpy; each token takes
    // tokenSize bytes whatever its payload.
    if (*p == numberToken) {
        double x;
        std::memcpy(&x, p + 1, 8);
        std::snprintf(piece, sizeof piece, "%g", x);
        out.append(piece);
        return p + tokenSize;
    }
    // The 4 bytes after the marker index commandTable; an index outside the table is written as
    // "?".
    if (*p == commandToken) {
        int32_t index;
        std::memcpy(&index, p + 1, 4);
        out.append(index >= 0 && index < commandCount ? commandTable[index].name : "?");
        return p + tokenSize;
    }
    // A whole character, so that a listing cut into pieces never splits one.
    int length = characterLength(p, systemCodePageIsUtf8);
    std::memcpy(piece, p, size_t(length));
    piece[length] = 0;
    out.append(piece);
    return p + length;
}

// In a stored body each line ends with a 0 byte and the body ends with endOfBody.
bool isLineEnd(char c) { return c == 0 || c == endOfBody; }

}  // namespace

// Returns a static buffer that the next call overwrites; a line longer than the buffer is cut.
const char* detokenizeLine(const char* line) {
    static char text[lineTextSize];
    TextBuffer out{text, sizeof text};
    out.clear();
    for (const char* p = line; !isLineEnd(*p);) p = appendToken(p, out);
    return text;
}

// Only a position inside the function area holds tokens; any other position is plain text and is
// returned unchanged.
const char* textAtPosition(const char* position) {
    bool stored = inArea(position, ramstart, functionsEnd);
    return stored ? detokenizeLine(position) : position;
}

// Prints at most about printedPieceLength characters and returns where the next call continues:
// mid-line after a cut (the rest becomes its own printed line), past the 0 at a line end, or on
// endOfBody.
char* printFunctionLine(char* line, int skipBlanks) {
    static char text[lineTextSize];
    TextBuffer out{text, sizeof text};
    out.clear();
    char* p = line;
    if (skipBlanks)
        while (*p == ' ' || *p == '\t') p++;
    size_t characters = 0;
    while (!isLineEnd(*p)) {
        size_t start = out.length;
        p = const_cast<char*>(appendToken(p, out));
        // Counts characters, not bytes, so a UTF-8 letter of several bytes counts once toward the
        // limit.
        characters += characterCount(text + start, out.length - start, systemCodePageIsUtf8);
        // " ..." is added only when something is left on the line; a line exactly at the limit
        // prints whole.
        if (characters > printedPieceLength && !isLineEnd(*p)) {
            out.append(" ...");
            printFormatted("%s\n", text);
            return p;
        }
    }
    printFormatted("%s\n", text);
    // Stepping past endOfBody is avoided so that the caller's loop sees it and stops.
    return *p == 0 ? p + 1 : p;
}

// Words are tried from the last table entry down; a word is taken only when all its bits remain,
// and those bits are removed. For example, 0x5400 matches "natural" before "nonnegative",
// "integer" or "scalar", giving ": natural".
const char* getParameterTypeName(int32_t flags) {
    static char text[256];
    TextBuffer out{text, sizeof text};
    out.clear();
    // Default and group bits are not annotations and would block every match.
    int32_t remaining = flags & ~(parameterHasDefault | parameterGroupStart | parameterGroupEnd);
    for (int i = annotationWordCount - 1; i >= 0; i--) {
        int32_t bits = annotationWords[i].bits;
        if ((remaining & bits) != bits) continue;
        out.append(out.length == 0 ? ": " : " ");
        out.append(annotationWords[i].word);
        remaining &= ~bits;
    }
    return text;
}

namespace {

struct FlagWord {
    int32_t flag;
    const char* word;
};
// Words are printed in table order. Every function with userFunctionHidden shows "comment ",
// whichever keyword set that flag.
const FlagWord headerWords[] = {
    {userFunctionHidden, "comment "},    {userFunctionMap, "map "},
    {userFunctionStrong, "strong "},     {userFunctionPrefix, "prefix "},
    {userFunctionOperator, "operator "}, {userFunctionPostfix, "postfix "},
    {userFunctionArgs, "args "},         {userFunctionMatlab, "matlab "},
    {userFunctionPython, "python "},
};

// The first help text: the third text line without its two leading
// characters, or null.
const char* firstHelpText(header* function) {
    // The text lines begin with the origin line and a "## " line, so the third line is the first
    // copied help line or the one-line comment, with its "##" dropped.
    char* p = functionTextLines(function);
    char* body = functionBody(function);
    // strnlen is bounded by the body start, so a line without a terminator cannot run into the
    // body.
    for (int line = 0; line < 2 && p < body; line++) p += strnlen(p, size_t(body - p)) + 1;
    if (p >= body || strnlen(p, size_t(body - p)) <= 2) return nullptr;
    return p + 2;
}

// Writes " {" before the first parameter that has a default and closes it after the last one
// written.
void appendParameters(header* function, TextBuffer& out) {
    char* entry = functionParameters(function);
    int count = functionParameterCount(function);
    bool defaultSeen = false;
    for (int i = 0; i < count; i++) {
        Parameter p = readParameter(entry);
        entry = p.next;
        if (p.defaultRecord && !defaultSeen) {
            out.append(" {");
            defaultSeen = true;
        }
        if (i > 0) out.append(", ");
        // From the sixth parameter on, only ", ..." is written; an open brace is still closed
        // afterwards.
        if (i == headerParameterLimit) {
            out.append("...");
            break;
        }
        if (p.flags & parameterGroupStart) out.append("[");
        out.append(nameText(p.name));
        if (p.flags & parameterGroupEnd) out.append("]");
        out.append(getParameterTypeName(p.flags));
    }
    if (defaultSeen) out.append("}");
}

}  // namespace

// Result is a static 4096-byte buffer, cut when full; with withHelp, the first help text or a
// fixed notice follows the parameter list.
const char* buildFunctionHeader(header* function, int withHelp) {
    static char text[4096];
    TextBuffer out{text, sizeof text};
    out.clear();
    for (const FlagWord& w : headerWords)
        if (function->flags & w.flag) out.append(w.word);
    out.append(nameText(function->name));
    out.append(" (");
    appendParameters(function, out);
    out.append(") ");
    if (withHelp) {
        const char* help = firstHelpText(function);
        out.append(help ? help : "Kalix function has no help line!");
    }
    return text;
}

void reportBuiltinArity(const char* name, int count) {
    const BuiltinRecord* row = findBuiltin(name, -1);
    name = nameText(name);
    // No builtin row means the name is unknown; a row with nargs 1 gets the singular wording.
    if (!row)
        printFormatted("Function %s not found.\nTry list ... to find functions!\n", name);
    else if (row->nargs == 1)
        printFormatted("Built-in function %s needs 1 argument (got %d)!\n", name, count);
    else
        printFormatted("Built-in function %s needs %d arguments (got %d)!\n", name, row->nargs,
                       count);
}

// --- the command `type` ---------------------------------------------------------

namespace {

bool isBlockValue(int kind) {
    return isMatrixKind(kind) || kind == kindStringMatrix || kind == kindCompressedMatrix;
}

// Prints a default value from its (unaligned) place in the record.
void printDefault(const Parameter& p) {
    printFormatted("## Default for %s : ", nameText(p.name));
    char* top = newram;
    header* copy = pushRecordCopy(p.defaultRecord, p.defaultSize);
    if (!copy) return;
    if (isNoneMarker(copy)) {
        printText("none\n");
    } else {
        // Matrix-like values start on their own line after the label.
        if (isBlockValue(copy->kind)) printText("\n");
        printValue(copy);
    }
    newram = top;
}

// Prints the head, the parameter list wrapped by column, each default, the detokenised body lines
// and "endfunction". afterBuiltin adds a note that a builtin of the same name was shown first.
void describeFunction(header* function, bool afterBuiltin) {
    const char* name = nameText(function->name);
    if (afterBuiltin) printFormatted("\n%s is also an Kalix function.\n\n", name);
    std::string head = (function->flags & userFunctionMap) ? "function map " : "function ";
    head = head + name + " (";
    printText(head.c_str());
    int column = int(characterCount(head.c_str(), head.size(), systemCodePageIsUtf8));
    char* entry = functionParameters(function);
    int count = functionParameterCount(function);
    for (int i = 0; i < count; i++) {
        Parameter p = readParameter(entry);
        entry = p.next;
        if (i > 0) {
            printText(", ");
            column += 2;
        }
        const char* suffix = getParameterTypeName(p.flags);
        const char* parameter = nameText(p.name);
        printFormatted("%s%s%s%s", (p.flags & parameterGroupStart) ? "[" : "", parameter, suffix,
                       (p.flags & parameterGroupEnd) ? "]" : "");
        column += int(characterCount(parameter, std::strlen(parameter), systemCodePageIsUtf8) +
                      std::strlen(suffix));
        // Once the column passes lineLength - 15, the line breaks with " .." and the count starts
        // again at 0.
        if (column > lineLength - 15) {
            printText(" ..\n");
            column = 0;
        }
    }
    printText(")\n");
    bool anyDefault = false;
    entry = functionParameters(function);
    // Stops at the first error raised while printing a default.
    for (int i = 0; i < count && !errorCode; i++) {
        Parameter p = readParameter(entry);
        entry = p.next;
        if (!p.defaultRecord) continue;
        if (!anyDefault) printText("\n");
        anyDefault = true;
        printDefault(p);
    }
    if (anyDefault) printText("\n");
    char* end = endOf(function);
    // Each printFunctionLine call returns the next position; the loop ends at endOfBody or the
    // record end.
    for (char* line = functionBody(function); line < end && *line != endOfBody;)
        line = printFunctionLine(line, 0);
    printText("endfunction\n");
}

// Values of these kinds print on the same line as "name = ".
bool isPlainValue(int kind) {
    return kind == kindReal || kind == kindComplex || kind == kindString || kind == kindInterval;
}

void reportNoSuchName() { fail(errorNoSuchName, "No such function or variable!\n"); }

// "name = value" for each variable of a comma list. Returns false when the
// first name is no variable; a later name that is none is reported.
bool describeVariables(const char* first, bool printedBefore) {
    char name[32];
    std::snprintf(name, sizeof name, "%s", first);
    for (bool isFirst = true;; isFirst = false) {
        header* variable = findVariable(name);
        if (!variable) {
            if (isFirst) return false;
            reportNoSuchName();
            return true;
        }
        char* top = newram;
        header* value = resolveValue(variable);
        // True is returned because the error is already reported.
        if (errorCode) return true;
        if (printedBefore) printText("\n");
        printFormatted("%s = ", nameText(name));
        if (!isPlainValue(value->kind)) printText("\n");
        printValue(value);
        newram = top;
        printedBefore = true;
        skipBlanks();
        if (*scanPointer != ',') return true;
        scanPointer++;
        skipBlanks();
        scanName(name);
        if (errorCode) return true;
    }
}

}  // namespace

// A name can be a builtin, a user function and a variable at once, and each is shown. "No such" is
// reported only when nothing was printed and no error arose.
void describeName(const char* name) {
    bool printed = false;
    if (const BuiltinRecord* row = findBuiltin(name, -1)) {
        if (row->nargs < 0)
            printFormatted("%s is a builtin function.\n", name);
        else
            printFormatted("%s is a builtin function with %d argument(s).\n", name, row->nargs);
        printed = true;
    }
    if (header* function = findFunction(name)) {
        describeFunction(function, printed);
        printed = true;
    }
    if (errorCode) return;
    if (describeVariables(name, printed) || errorCode || printed) return;
    reportNoSuchName();
}

// Reads one name and describes it; a scan error ends the command without output.
void typeCommand() {
    skipBlanks();
    char name[32];
    scanName(name);
    if (errorCode) return;
    describeName(name);
}

}  // namespace kalix
