// Printing values, variable descriptions, name listings and hex-dump helpers.
#include "interpreter/printing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/text.h"
#include "interpreter/builtin_table.h"
#include "interpreter/commands.h"
#include "interpreter/engine_services.h"
#include "interpreter/formats.h"
#include "interpreter/globals.h"
#include "interpreter/main_loop.h"
#include "interpreter/notebook_services.h"
#include "interpreter/output.h"
#include "interpreter/value_helpers.h"
#include "platform/host.h"

namespace kalix {

// When nonzero, matrices print in full: printMatrix never chooses a summary, and printDenseRow
// keeps breaking lines instead of stopping after denseLineBreaks breaks.
int largeMatricesOn = 0;

// printPlainString puts these bytes before UTF-8 text when the system code page is not UTF-8, and
// printStringVector puts them before every line of a UTF-8 vector.
static const char utf8Mark[] = "\xEF\xBB\xBF";

// Strings sent to Maxima or rendered as formulas must be shorter than this.
constexpr size_t maximaTextLimit = 32766;

// Rows a summary shows, and line breaks of a dense row, while large
// matrices are not printed in full.
constexpr int summaryRows = 20;
constexpr int denseLineBreaks = 20;

// Size of the buffer that collects one output line of a dense row. The line is flushed before its
// needed length would reach this size.
constexpr int denseLineSize = 32768;

// --- matrix layouts ---------------------------------------------------------

// What distinguishes real, complex and interval output.
struct Layout {
    int stride;  // doubles per element
    // Prints one element from `stride` doubles at the pointer. Summaries and column blocks use it.
    void (*printEntry)(const double* element);
    // Writes one element's text into a buffer that printDenseRow sizes at numberTextSize + 2
    // characters. The extra room takes the appended comma.
    void (*formatText)(char* text, const double* element);
    const char* heading;     // summary heading with rows and columns
    int perLine;             // entries per line of a column block
    int summaryEntries;      // entries of a row shown in a summary
    const char* denseOpen;   // before a dense row of more than one element
    const char* denseClose;  // after it
    // Of the three layouts, only the real one sets this.
    bool scalarFormat;       // a 1 x 1 dense value uses the scalar format
};

// These adapters unpack the doubles at an element pointer for the entry and text printers. The
// real adapter reads one double; the complex and interval adapters read two.
static void printRealElement(const double* x) { printRealEntry(x[0]); }
static void formatRealElement(char* text, const double* x) { formatRealText(text, x[0]); }
static void printComplexElement(const double* z) { printComplexEntry(z[0], z[1]); }
static void formatComplexElement(char* text, const double* z) {
    formatComplexText(z[0], z[1], text);
}
static void printIntervalElement(const double* i) { printIntervalEntry(i[0], i[1]); }
static void formatIntervalElement(char* text, const double* i) {
    formatIntervalText(i[0], i[1], text);
}

// Keeps per-line and summary counts positive so column blocks advance. For example, realColumns 1
// gives 1 / 2 = 0 for complex, which becomes 1.
static int atLeastOne(int n) { return n < 1 ? 1 : n; }

// A real summary shows one entry fewer than a block line holds. For example, realColumns 5 gives
// blocks of 5 columns and summaries of 4 entries.
static Layout realLayout() {
    return {1,
            printRealElement,
            formatRealElement,
            "Real %d x %d matrix\n\n",
            formatState.realColumns,
            formatState.realColumns - 1,
            "[",
            "]\n",
            true};
}

// A complex entry takes the room of two real ones, so a line holds half of realColumns. For
// example, realColumns 5 gives 2 per line, and summaries also show 2.
static Layout complexLayout() {
    int perLine = atLeastOne(formatState.realColumns / 2);
    return {2,
            printComplexElement,
            formatComplexElement,
            "Complex %d x %d matrix\n\n",
            perLine,
            perLine,
            "[ ",
            " ]\n",
            false};
}

static Layout intervalLayout() {
    return {2,
            printIntervalElement,
            formatIntervalElement,
            "Interval %d x %d matrix\n\n",
            formatState.intervalColumns,
            atLeastOne(formatState.intervalColumns - 1),
            "[ ",
            " ]\n",
            false};
}

// The patterns and limits a dense scalar replaces for its own output.
struct SavedPatterns {
    char normal[16], extreme[16];
    double small, large;
};

// Copies the four formatState settings that useScalarFormat overwrites, so printDenseRow can put
// them back on every exit.
static SavedPatterns savePatterns() {
    SavedPatterns saved;
    memcpy(saved.normal, formatState.normalFormat, sizeof saved.normal);
    memcpy(saved.extreme, formatState.extremeFormat, sizeof saved.extreme);
    saved.small = formatState.smallLimit;
    saved.large = formatState.largeLimit;
    return saved;
}

static void restorePatterns(const SavedPatterns& saved) {
    memcpy(formatState.normalFormat, saved.normal, sizeof saved.normal);
    memcpy(formatState.extremeFormat, saved.extreme, sizeof saved.extreme);
    formatState.smallLimit = saved.small;
    formatState.largeLimit = saved.large;
}

// Points both the normal and the extreme pattern at the scalar pattern, and takes the scalar
// limits. As a result, a lone real value is formatted the same way regardless of its size.
static void useScalarFormat() {
    memcpy(formatState.normalFormat, formatState.scalarFormat, sizeof formatState.normalFormat);
    memcpy(formatState.extremeFormat, formatState.scalarFormat, sizeof formatState.extremeFormat);
    formatState.smallLimit = formatState.scalarSmallLimit;
    formatState.largeLimit = formatState.scalarLargeLimit;
}

// One row as texts separated by "," and `formatState.denseOutput` blanks, broken into
// lines of at most `lineLength` characters.
static void printDenseRow(const Layout& layout, int columns, const double* data) {
    // The settings are saved before any change, so both the error return and the normal end
    // restore them.
    SavedPatterns saved = savePatterns();
    // The scalar format applies only to a one-element row of a layout that allows it, and only
    // while the scalar format is switched on.
    if (columns == 1 && layout.scalarFormat && formatState.scalarFormatOn) useScalarFormat();
    if (columns > 1) printText(layout.denseOpen);
    char line[denseLineSize];
    char text[numberTextSize + 2];
    int length = 0, breaks = 0;
    line[0] = 0;
    for (int j = 0; j < columns; j++) {
        layout.formatText(text, data + j * layout.stride);
        // A formatting error ends the row at once. The pending line and the closing bracket are
        // not printed.
        if (errorCode) {
            restorePatterns(saved);
            return;
        }
        // Every text except the last gets its comma before it is measured, so the comma counts
        // toward the line width.
        if (j < columns - 1) strcat(text, ",");
        int textLength = int(strlen(text));
        // Separator blanks go only between texts on the same line, never at the start of a line.
        int gap = length > 0 ? formatState.denseOutput : 0;
        int needed = textLength + length + gap;
        // For example, with lineLength 80, a line of 70 characters, denseOutput 2 and a
        // 10-character text, needed is 82. The line is printed, and the text starts a new line.
        if (lineLength < needed || needed >= denseLineSize) {
            printText(line);
            printText("\n");
            length = 0;
            line[0] = 0;
            // After 20 breaks, unless largeMatricesOn is set, " ... " becomes the last line and
            // the rest of the row is skipped. That line is still printed before the closing text.
            if (++breaks >= denseLineBreaks && !largeMatricesOn) {
                strcpy(line, " ... ");
                length = int(strlen(line));
                break;
            }
        }
        if (length > 0) {
            memset(line + length, ' ', formatState.denseOutput);
            length += formatState.denseOutput;
        }
        // The copy includes the terminating zero, so `line` is always a valid string for
        // printText.
        memcpy(line + length, text, textLength + 1);
        length += textLength;
        // An escape stops the row early, but the pending line and the closing text are still
        // printed.
        if (checkEscape()) break;
    }
    restorePatterns(saved);
    if (length > 0) printText(line);
    // A row of several elements ends with denseClose, which carries its own newline. A single
    // element ends with a plain newline.
    printText(columns > 1 ? layout.denseClose : "\n");
}

// The first rows and columns, each cut row ended by "    ...".
static void printSummary(const Layout& layout, int rows, int columns, const double* data) {
    printFormattedMessage(layout.heading, rows, columns);
    // Each shown row prints at most summaryEntries elements.
    int shown = std::min(columns, layout.summaryEntries);
    for (int i = 0; i < rows && i < summaryRows; i++) {
        for (int j = 0; j < shown; j++) {
            // The element offset is computed in 64 bits, so rows times columns times stride does
            // not overflow int for large matrices.
            layout.printEntry(data + (int64_t(i) * columns + j) * layout.stride);
            if (errorCode) return;
        }
        // "    ..." marks a row that was cut.
        printText(columns <= layout.summaryEntries ? "\n" : "    ...\n");
    }
    // A final "    ..." marks rows beyond summaryRows.
    if (rows > summaryRows) printText("    ...\n");
}

// Blocks of `perLine` columns, headed when there is more than one block.
static void printColumnBlocks(const Layout& layout, int rows, int columns, const double* data) {
    int perLine = atLeastOne(layout.perLine);
    for (int start = 0; start < columns; start += perLine) {
        int end = std::min(columns, start + perLine);
        // Headings appear only when there is more than one block. For example, 7 columns with 3
        // per line give "Column 1 to 3:", "Column 4 to 6:" and "Column 7:".
        if (columns > perLine) {
            if (end - start == 1)
                printFormattedMessage("Column %d:\n", start + 1);
            else
                printFormattedMessage("Column %d to %d:\n", start + 1, end);
        }
        for (int i = 0; i < rows; i++) {
            for (int j = start; j < end; j++) {
                layout.printEntry(data + (int64_t(i) * columns + j) * layout.stride);
                if (errorCode) return;
            }
            printText("\n");
            // The escape is checked once per printed row, so a long listing can be stopped.
            if (checkEscape()) return;
        }
    }
}

// The cases are tested in order: empty sizes first, then a dense single row (even a large one),
// then a summary, then column blocks.
static void printMatrix(const Layout& layout, int rows, int columns, const double* data) {
    // A 1x0 matrix prints as []. Every other size with a zero is described by its dimensions.
    if (rows == 1 && columns == 0) {
        printText("[]\n");
    } else if (rows == 0 || columns == 0) {
        printFormattedMessage("Empty matrix of size %dx%d\n", rows, columns);
    } else if (rows == 1 && formatState.denseOutput) {
        printDenseRow(layout, columns, data);
    } else if (!largeMatricesOn && (columns > layout.perLine || rows > summaryRows)) {
        printSummary(layout, rows, columns, data);
    } else {
        printColumnBlocks(layout, rows, columns, data);
    }
}

// --- other kinds ------------------------------------------------------------

static void printPlainString(const char* text, bool utf8) {
    // On a UTF-8 system, UTF-8 text goes through utf8ToAnsi. The original text is printed when the
    // conversion returns null.
    if (utf8 && systemCodePageIsUtf8) {
        const char* converted = utf8ToAnsi(text);
        printText(converted ? converted : text);
    } else if (utf8) {
        printText((std::string(utf8Mark) + text).c_str());
    } else {
        printText(text);
    }
    printText("\n");
}

static void printString(header* value) {
    const char* text = stringOf(value);
    size_t length = strlen(text);
    // A value marked as none, with at most one character, prints nothing.
    if (length <= 1 && isNoneMarker(value)) return;
    // A short formula is converted to TeX by Maxima and inserted as an image. When the conversion
    // returns null, nothing is printed.
    if ((value->flags & flagFormula) && length < maximaTextLimit) {
        const char* latex = getTexFromMaxima(text);
        if (latex) insertLatexImage(latex);
    } else if ((value->flags & flagSymbolic) && length < maximaTextLimit) {
        // A short symbolic string is sent to Maxima as one statement, with ";" appended.
        sendMaximaLine((std::string(text) + ";").c_str(), 4);
    } else {
        printPlainString(text, value->flags & flagUtf8);
    }
}

// The strings of the vector lie back to back, each zero-terminated. The walk ends at the record's
// end or at a string whose first byte is 1.
static void printStringVector(header* value) {
    const char* end = endOf(value);
    bool utf8 = value->flags & flagUtf8;
    for (const char* p = stringOf(value); p < end && *p != 1; p += strlen(p) + 1) {
        printText(utf8 ? (std::string(utf8Mark) + p).c_str() : p);
        printText("\n");
        if (checkEscape()) return;
    }
}

// Each stored entry is 16 bytes: a column int32, a row int32, then a double. Entries are printed
// one-based as row, column and value.
static void printSparse(header* value) {
    printFormattedMessage("Compressed %dx%d matrix\n", sparseRows(value), sparseColumns(value));
    const char* entry = sparseEntries(value);
    for (int k = 0; k < sparseEntryCount(value); k++, entry += 16) {
        int32_t column, row;
        double x;
        memcpy(&column, entry, 4);
        memcpy(&row, entry + 4, 4);
        memcpy(&x, entry + 8, 8);
        printFormatted("%5d %5d %20g\n", row + 1, column + 1, x);
        if (checkEscape()) return;
    }
}

// Nested records are walked by their own sizes. The walk stops at a record smaller than a header
// or one that runs past the end, so a zero size cannot loop forever.
static void printCollection(header* value) {
    char* end = endOf(value);
    for (char* p = dataOf(value); p + headerSize <= end; p += recordAt(p)->size) {
        header* item = recordAt(p);
        if (item->size < headerSize || p + item->size > end) return;
        // Items are printed recursively, so collections inside collections print all their
        // contents.
        printValue(item);
        if (errorCode) return;
    }
}

// A user format runs Kalix code for every entry, and that code may replace
// or remove a global variable. A value held outside the stack (a global's
// stored record) is therefore printed from a copy at the stack top; null
// with error 2 when there is no room.
static header* copyOffStackValue(header* value) {
    // No copy is made when no user format is set or when the value already lies on the stack.
    if (!formatState.userFormat[0] || recordOnStack(value)) return value;
    char* data = pushHeader(value->kind, value->size, "");
    if (!data) return nullptr;
    header* copy = recordAt(data - headerSize);
    // The whole record, header included, is copied over the space pushHeader reserved.
    memcpy(copy, value, value->size);
    return copy;
}

// Returns the errorsOff value in effect at entry, on every path. Restoring newram at the end
// releases the copy and any stack space used while printing.
int printValue(header* value) {
    int previous = errorsOff;
    char* savedTop = newram;
    value = copyOffStackValue(value);
    // When there is no room for the copy, nothing is printed and errorsOff is left unchanged.
    if (!value) return previous;
    errorsOff = 1;
    switch (value->kind) {
        case kindReal:
            // Scalars are printed as 1x1 matrices, so the dense and scalar-format rules apply to
            // them too.
            printMatrix(realLayout(), 1, 1, reinterpret_cast<double*>(dataOf(value)));
            break;
        case kindRealMatrix:
            printMatrix(realLayout(), matrixRows(value), matrixColumns(value), matrixData(value));
            break;
        case kindComplex:
            printMatrix(complexLayout(), 1, 1, complexOf(value));
            break;
        case kindComplexMatrix:
            printMatrix(complexLayout(), matrixRows(value), matrixColumns(value),
                        matrixData(value));
            break;
        case kindInterval:
            printMatrix(intervalLayout(), 1, 1, intervalOf(value));
            break;
        case kindIntervalMatrix:
            printMatrix(intervalLayout(), matrixRows(value), matrixColumns(value),
                        matrixData(value));
            break;
        case kindString:
            printString(value);
            break;
        case kindStringMatrix:
            printStringVector(value);
            break;
        case kindCompressedMatrix:
            printSparse(value);
            break;
        case kindCollection:
            printCollection(value);
            break;
        case kindBinary: {
            int32_t bytes;
            // The first four bytes of the data hold the byte count that is reported.
            memcpy(&bytes, dataOf(value), 4);
            printFormatted("Binary data of %d bytes\n", bytes);
            break;
        }
        default:
            printFormatted("Unknown type %d\n", value->kind);
            break;
    }
    newram = savedTop;
    errorsOff = previous;
    return previous;
}

// --- variable descriptions ----------------------------------------------------

static void describeType(const char* name, const char* type) {
    printFormatted("%sType: %s\n", name, type);
}

static void describeSized(const char* name, const char* type, int rows, int columns) {
    printFormatted("%sType: %s (%dx%d)\n", name, type, rows, columns);
}

// Pads a name to 20 characters, counting characters rather than bytes. For example, "x" gets 19
// blanks, and a name of 20 or more characters gets none, so its value follows it directly.
std::string nameColumn(const char* name) {
    size_t characters = characterCount(name, std::strlen(name), systemCodePageIsUtf8);
    return name + std::string(characters < 20 ? 20 - characters : 0, ' ');
}

// Writes one line per variable. Scalars show 15 significant digits, strings are cut at 32
// characters, matrices and views show their type and size, and other kinds show only their type.
void describeVariable(header* value) {
    std::string column = nameColumn(nameText(value->name));
    const char* name = column.c_str();
    double* x = reinterpret_cast<double*>(dataOf(value));
    switch (value->kind) {
        case kindReal:
            printFormatted("%s%0.15g\n", name, realOf(value));
            break;
        case kindComplex:
            printFormatted("%s%0.15g+%0.15gi\n", name, x[0], x[1]);
            break;
        case kindInterval:
            printFormatted("%s~%0.15g,%0.15g~\n", name, x[0], x[1]);
            break;
        case kindString: {
            // Long texts are cut after 32 characters, never inside one.
            const char* text = stringOf(value);
            // The text is treated as UTF-8 when it is flagged so or when the code page is UTF-8.
            const bool utf8 = (value->flags & flagUtf8) || codePageIsUtf8();
            // cut is the byte offset of the 33rd character, or the end of the text. A nonzero byte
            // there means more text follows, so " ..." is added.
            const size_t cut = characterOffset(text, 32, utf8);
            if (text[cut])
                printFormatted("%s%.*s ...\n", name, int(cut), text);
            else
                printFormatted("%s%s\n", name, text);
            break;
        }
        case kindRealMatrix:
            describeSized(name, "Real Matrix", matrixRows(value), matrixColumns(value));
            break;
        case kindComplexMatrix:
            describeSized(name, "Complex Matrix", matrixRows(value), matrixColumns(value));
            break;
        case kindIntervalMatrix:
            describeSized(name, "Interval Matrix", matrixRows(value), matrixColumns(value));
            break;
        case kindCompressedMatrix:
            describeSized(name, "Compressed Matrix", sparseRows(value), sparseColumns(value));
            break;
        case kindSubmatrix:
            describeSized(name, "Real Submatrix", viewRows(value), viewColumns(value));
            break;
        case kindComplexSubmatrix:
            describeSized(name, "Complex Submatrix", viewRows(value), viewColumns(value));
            break;
        case kindIntervalSubmatrix:
            describeSized(name, "Interval Submatrix", viewRows(value), viewColumns(value));
            break;
        case kindReference:
            describeType(name, "Reference");
            break;
        case kindStringMatrix:
            describeType(name, "String Vector");
            break;
        case kindCollection:
            describeType(name, "Collection");
            break;
        case kindBinary:
            describeType(name, "Binary Data");
            break;
        default:
            describeType(name, "Unknown Type");
            break;
    }
}

// --- listings -------------------------------------------------------------------

static bool hiddenByDefault(const header* value) {
    const char* name = nameText(value->name);
    // A record is hidden when it is protected, when its name matches "default" in the first six
    // characters, or when its name starts with %.
    return (value->flags & flagProtected) || strncmp(name, "default", 6) == 0 || name[0] == '%';
}

// With a search text, every local variable whose name contains it is listed, hidden ones included.
// With an empty text, only variables that are not hidden are listed. Returns the total count of
// variables listed.
int listVariables(const char* text) {
    int count = 0;
    for (char* p = startlocal; p < endlocal; p += recordAt(p)->size) {
        header* value = recordAt(p);
        bool shown =
            text[0] ? strstr(nameText(value->name), text) != nullptr : !hiddenByDefault(value);
        if (shown) {
            describeVariable(value);
            count++;
        }
        if (checkEscape()) break;
    }
    // Globals and global lists are added only at top level, not while a function runs.
    if (functionState == functionTopLevel) {
        count += listGlobals(text);
        count += listGlobalLists(text);
    }
    if (count == 0) {
        if (text[0])
            printFormatted("No variable containing %s found.\n", text);
        else
            printText("No user variables defined.\n");
    }
    return count;
}

// Caps the names collected from records. Builtin names in functionNames are added without this
// cap.
constexpr size_t maxListedNames = 10000;

// The text of a stored name when the listing shows it, else null.
static const char* listedName(const char* stored, const char* text) {
    const char* name = nameText(stored);
    return name[0] && name[0] != '%' && strstr(name, text) != nullptr ? name : nullptr;
}

static bool nameLess(const char* a, const char* b) { return compareStrings(a, b) < 0; }

// Names in running lines under the heading; equal neighbours shown once.
// A new line starts when the next name would reach the line length (with
// `strict`, exceed it). Returns the number of names shown.
static int printNameSection(const char* heading, const std::vector<const char*>& names,
                            bool strict) {
    // An empty list prints nothing, not even its heading.
    if (names.empty()) return 0;
    printText(heading);
    int count = 0, shown = 0;
    const char* previous = nullptr;
    for (const char* name : names) {
        // Only adjacent repeats are skipped, so sorted input loses all duplicates. The unsorted
        // command list loses only neighbouring repeats.
        if (previous && strcmp(previous, name) == 0) continue;
        previous = name;
        int length = int(strlen(name));
        // For example, with lineLength 80, count 70 and a 7-letter name, needed is 80. The
        // non-strict test (>=) breaks the line, while the strict test (>) keeps the name on it.
        int needed = count + length + 3;
        if (strict ? needed > lineLength : needed >= lineLength) {
            printText("\n");
            count = 0;
        }
        printFormatted("%s ", name);
        count += length + 2;
        shown++;
    }
    printText("\n");
    return shown;
}

static std::vector<const char*> functionNames(const char* text) {
    std::vector<const char*> names;
    // Function records lie from ramstart to functionsEnd. Only records of kind kindFunction are
    // named.
    for (char* p = ramstart; p < functionsEnd && names.size() < maxListedNames;
         p += recordAt(p)->size) {
        header* function = recordAt(p);
        const char* name =
            function->kind == kindFunction ? listedName(function->name, text) : nullptr;
        if (name) names.push_back(name);
    }
    for (int k = 0; k < builtinCount; k++)
        if (strstr(builtinTable[k].name, text)) names.push_back(builtinTable[k].name);
    // Sorting with compareStrings puts equal user and builtin names next to each other, so
    // printNameSection shows them once.
    std::sort(names.begin(), names.end(), nameLess);
    return names;
}

static std::vector<const char*> variableNames(const char* text) {
    std::vector<const char*> names;
    // Local records run from startlocal to newram. Function records among them are skipped.
    for (char* p = startlocal; p < newram && names.size() < maxListedNames;
         p += recordAt(p)->size) {
        header* value = recordAt(p);
        const char* name = value->kind != kindFunction ? listedName(value->name, text) : nullptr;
        if (name) names.push_back(name);
    }
    // Top-level variables live in the global store.
    for (header* value : globalRecords())
        if (const char* name = listedName(value->name, text); name && names.size() < maxListedNames)
            names.push_back(name);
    std::sort(names.begin(), names.end(), nameLess);
    return names;
}

static std::vector<const char*> commandNames(const char* text) {
    std::vector<const char*> names;
    // Commands keep their table order and are not sorted.
    for (int k = 0; k < commandCount; k++)
        if (strstr(commandTable[k].name, text)) names.push_back(commandTable[k].name);
    return names;
}

// The Maxima names in lines broken at the first blank after `lineLength` - 16
// characters; returns the number of names.
static int printMaximaNames(const char* list) {
    // For example, lineLength 80 gives 64: each line takes at least 64 characters and then runs on
    // to the next blank.
    size_t minimum = lineLength > 16 ? size_t(lineLength - 16) : 0;
    int count = 0;
    for (const char* p = list; *p; p++)
        if (*p != ' ' && (p == list || p[-1] == ' ')) count++;
    if (count == 0) return 0;
    printText("\n  *** Maxima:\n\n");
    const char* p = list + strspn(list, " ");
    while (*p) {
        const char* end = p + std::min(minimum, strlen(p));
        // The cut point moves forward to the next blank, so no name is split across lines.
        end += strcspn(end, " ");
        printText((std::string(p, end) + "\n").c_str());
        p = end + strspn(end, " ");
    }
    return count;
}

// Prints functions, variables, commands and Maxima names in that order. Returns the sum of the
// names shown in each section.
int listNames(const char* text) {
    int count = printNameSection("\n  *** Functions:\n", functionNames(text), false);
    count += printNameSection("\n  *** Variables :\n", variableNames(text), false);
    count += printNameSection("\n  *** Commands:\n", commandNames(text), true);
    std::vector<char> maxima(32768), help(32768);
    findMaximaFunctions(text, maxima.data(), help.data(), 0);
    // The last byte is zeroed so the Maxima list is always terminated, whatever
    // findMaximaFunctions wrote.
    maxima.back() = 0;
    return count + printMaximaNames(maxima.data());
}

// --- hex-dump helpers -----------------------------------------------------------

void printHexDigit(int d) { printFormatted("%c", "0123456789ABCDEF"[d & 15]); }

// Prints two upper-case digits and a blank. For example, 0x3A prints "3A ".
void printHexByte(int b) {
    printHexDigit((b >> 4) & 15);
    printHexDigit(b & 15);
    printText(" ");
}

// Shows up to 16 bytes as text and returns n as passed, even when n is larger than 16.
int printByteChars(const unsigned char* bytes, int n) {
    // In UTF-8 a byte beyond ASCII shows only within a whole character of
    // these bytes: a sequence cut by the end of the line would be no text.
    char line[17] = {};
    // The bytes go into a 17-byte buffer whose last byte stays zero, so they form a terminated
    // string of at most 16 bytes.
    std::memcpy(line, bytes, size_t(std::clamp(n, 0, 16)));
    std::string text;
    for (int k = 0; k < n && k < 16;) {
        int length = characterLength(line + k, systemCodePageIsUtf8);
        // On a UTF-8 system, a byte of 0x80 or more that does not start a whole character gets
        // length 0 and shows as '_'.
        if (length == 1 && systemCodePageIsUtf8 && bytes[k] >= 0x80) length = 0;
        if (length <= 1) {
            // Control bytes and unusable bytes both print as '_', so the dump keeps one character
            // per byte.
            text += bytes[k] < 32 || length == 0 ? '_' : char(bytes[k]);
            k++;
        } else {
            // A whole multi-byte character is copied as is, and the walk moves past all of its
            // bytes.
            text.append(line + k, size_t(length));
            k += length;
        }
    }
    printText(text.c_str());
    return n;
}

}  // namespace kalix
