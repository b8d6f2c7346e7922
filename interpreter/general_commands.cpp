// The general commands: removing and protecting variables, globals seen from
// functions, listings, the dump file, hex dumps, switches and modes, and
// aliases. Commands whose facilities are not built yet answer so.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/file_names.h"
#include "base/text.h"
#include "interpreter/builtin_table.h"
#include "interpreter/commands.h"
#include "interpreter/engine_services.h"
#include "interpreter/evaluator.h"
#include "interpreter/function_calls.h"
#include "interpreter/function_index.h"
#include "interpreter/functions.h"
#include "interpreter/globals.h"
#include "interpreter/main_loop.h"
#include "interpreter/maxima_services.h"
#include "interpreter/notebook_services.h"
#include "interpreter/output.h"
#include "interpreter/printing.h"
#include "interpreter/program_files.h"
#include "interpreter/scanner.h"
#include "interpreter/tracing.h"
#include "interpreter/value_helpers.h"
#include "interpreter/values.h"
#include "interpreter/variables.h"
#include "platform/host.h"

namespace kalix {

// Implements the interpreter's general commands and registers them as one table-driven command
// family. Every command parses its own arguments from the shared scanPointer, reports problems
// through fail, and checks errorCode after each step so that the first failure stops it.
// Comma-separated names go through forEachName, and stack areas bounded by two pointers are walked
// record by record with forEachRecord. Commands that evaluate an expression save newram first and
// restore it afterwards, giving back the stack space the evaluation used. The rows table at the
// end links each command word to its handler and to a usage class.
void requireSemicolon(const char* command) {
    skipBlanks();
    // At the end of the input a missing semicolon is accepted without an error.
    if (*scanPointer == 0) return;
    if (*scanPointer == ';') {
        scanPointer++;
        return;
    }
    fail(errorFailed, "Command \"%s\" needs a semicolon!\n", command);
}

namespace {

// Starts on; the prompt command switches it and prints a newline when it is turned on.
int promptOn = 1;  // command `prompt`; nothing else reads it

// Compares only the first seven characters, so both "default" and "defaultx" match, but "Default"
// does not.
bool startsWithDefault(const char* name) { return std::strncmp(nameText(name), "default", 7) == 0; }

bool atStatementEnd() {
    char c = *scanPointer;
    // A comma or the end of the input also ends a statement, not only a semicolon.
    return c == 0 || c == ';' || c == ',';
}

// Reads names separated by "," and hands each to `each`; stops at the
// first error.
template <typename Each>
void forEachName(Each each) {
    for (;;) {
        skipBlanks();
        char name[32];
        // Each name is read into a 32-byte buffer; a trailing comma leads to one more scanName,
        // which must then find a name.
        scanName(name);
        if (errorCode) return;
        each(name);
        if (errorCode) return;
        skipBlanks();
        if (*scanPointer != ',') return;
        scanPointer++;
    }
}

// The records of a stack area, each handed to `each`; the area must not
// change meanwhile.
template <typename Each>
void forEachRecord(char* from, char* to, Each each) {
    for (char* p = from; p + headerSize <= to;) {
        header* record = recordAt(p);
        // A size smaller than a header or reaching past `to` ends the walk, so a zero size cannot
        // loop forever and a broken size cannot read beyond the area.
        if (record->size < headerSize || record->size > to - p) return;
        // The pointer moves on before `each` runs, so `each` may change a record's flags but not
        // its size.
        p += record->size;
        each(record);
    }
}

// --- removing variables and functions -------------------------------------

// clear and remvalue: [ ( ] a, b, ... [ ) ]
void removeNamedVariables(const char* command, bool inMaxima) {
    skipBlanks();
    // The round brackets are optional, but an opening bracket must be matched after the last name.
    bool bracket = *scanPointer == '(';
    if (bracket) scanPointer++;
    forEachName([inMaxima](const char* name) {
        removeVariable(name);
        if (!inMaxima) return;
        // In Maxima mode each removed name is also sent to Maxima as remvalue(name)$; the "$"
        // keeps Maxima from echoing a result.
        sendMaximaLine((std::string("remvalue(") + nameText(name) + ")$").c_str(), 0);
    });
    // After a failed name the bracket and semicolon checks are skipped, so only the first error is
    // reported.
    if (errorCode) return;
    if (bracket) {
        skipBlanks();
        if (*scanPointer != ')') {
            fail(errorFailed, "Closing bracket missing\n");
            return;
        }
        scanPointer++;
    }
    requireSemicolon(command);
}

void clearCommand() { removeNamedVariables("clear", false); }

void remvalueCommand() { removeNamedVariables("remvalue", true); }

// Keeps protected records, names starting with "default", and names starting with '%'; these are
// the same records that protect marks.
bool clearedByClearall(const header* record) {
    return !(record->flags & flagProtected) && !startsWithDefault(record->name) &&
           nameText(record->name)[0] != '%';
}

void clearallCommand() {
    for (char* p = startlocal; p + headerSize <= endlocal;) {
        header* record = recordAt(p);
        if (record->size < headerSize || record->size > endlocal - p) break;
        // A removed record is closed over and the following records move down to p, so p only
        // advances past a record that is kept.
        if (clearedByClearall(record))
            closeStackGap(p, record->size);
        else
            p += record->size;
    }
    clearUnprotectedGlobals();
    requireSemicolon("clearall");
}

void forgetCommand() {
    // Forgetting is refused while a function is running.
    if (functionState != functionTopLevel) {
        fail(errorForgetInFunction, "Cannot forget functions in a function!\n");
        return;
    }
    forEachName([](const char* name) {
        header* function = findFunction(name);
        // A symbolic function lives in Maxima too.
        if (function && (function->flags & userFunctionSymbolic) && isMaximaRunning()) {
            std::string command = std::string("remfunction(") + nameText(name) + ")";
            askMaxima(command.c_str(), 5, 0);
        }
        // The function is removed locally whether or not Maxima was told about it.
        removeFunction(name);
    });
}

void clsCommand() {
    showTextWindow();
    clearTextWindow();
    requireSemicolon("cls");
}

// --- variables seen from functions ----------------------------------------

bool assignmentFollows() {
    skipBlanks();
    // Blanks are skipped first, so scanPointer is left on the "=" or ":" that storeGlobalValue
    // steps over.
    return scanPointer[0] == '=' || (scanPointer[0] == ':' && scanPointer[1] == '=');
}

// The value after "=" or ":=" stored as the global `name`; null on error.
header* storeGlobalValue(const char* name) {
    // Steps over one character for "=" and two for ":=".
    scanPointer += scanPointer[0] == '=' ? 1 : 2;
    // newram is restored after putGlobal, so the stack space used to evaluate the expression is
    // given back.
    char* top = newram;
    header* value = resolveValue(evaluateExpression());
    if (errorCode) return nullptr;
    header* stored = putGlobal(name, value, 0);
    newram = top;
    // A null result without an error code is reported as a failed allocation.
    if (!stored && !errorCode) {
        fail(errorFailed, "Could not allocate the global variable %s\n", nameText(name));
    }
    return stored;
}

// One name of `global`: a reference to the global (or top-level variable)
// becomes the last variable of the running frame.
void declareGlobal(const char* name) {
    header* target = findGlobal(name);
    // Globals are searched first; only after that the variables of the top-level frame.
    if (!target) target = findNamedRecord(topStartLocal, topEndLocal, name);
    if (!target) {
        // An unknown name is accepted only if a value follows, and that value creates the global.
        if (!assignmentFollows()) {
            fail(errorGlobalNotFound, "Global variable %s not found in \"global\" command.\n",
                 nameText(name));
            return;
        }
        target = storeGlobalValue(name);
        if (!target) return;
    }
    // The reference is built at endlocal and endlocal is then moved past it, making it the last
    // variable of the running frame.
    newram = endlocal;
    header* reference = pushReference(target, name);
    if (!reference) return;
    // Besides the two global markers, the reference also takes over every flag of its target.
    reference->flags |= flagGlobalCommand | flagGlobalReference | target->flags;
    endlocal = newram;
    // The reference is found again later as the record ending at endlocal. Example: for "global x
    // := 5" where x already exists, the value 5 is stored and the reference at endlocal -
    // referenceSize is set to point at the new record.
    int64_t referenceSize = reference->size;
    // When the global was created here, its expression has already been read, so no second
    // assignment is found.
    if (!assignmentFollows()) return;
    header* stored = storeGlobalValue(name);
    if (stored) referenceTarget(recordAt(endlocal - referenceSize)) = stored;
}

void globalCommand() {
    // Outside functions "global" is refused, since there is no frame for the reference.
    if (functionState == functionTopLevel) {
        fail(errorGlobalOutside, "It makes no sense to use \"global\" outside of functions.\n");
        return;
    }
    forEachName(declareGlobal);
    if (!errorCode) requireSemicolon("global");
}

void useglobalCommand() {
    useGlobalMode = 1;
    requireSemicolon("useglobal");
}

void setglobalCommand() {
    forEachName([](const char* name) {
        header* record = findGlobal(name);
        // Searches the range from functionsEnd to topEndLocal, so top-level variables can be
        // marked as well as globals.
        if (!record) record = findNamedRecord(functionsEnd, topEndLocal, name);
        if (!record) {
            fail(errorGlobalNotFound, "Global variable %s not found in \"setglobal\" command.\n",
                 nameText(name));
            return;
        }
        record->flags |= flagSetGlobal;
    });
}

void zerobaseCommand() {
    forEachName([](const char* name) {
        // Only a variable found by findVariable is marked; an unknown name stops the list with an
        // error.
        header* record = findVariable(name);
        if (!record) {
            fail(errorFailed, "Variable %s not found.\n", nameText(name));
            return;
        }
        record->flags |= flagZeroBased;
    });
    if (!errorCode) requireSemicolon("zerobase");
}

void protectCommand() {
    // Functions between ramstart and functionsEnd are protected unless their names start with
    // "default".
    forEachRecord(ramstart, functionsEnd, [](header* function) {
        if (!startsWithDefault(function->name)) function->flags |= flagProtected;
    });
    // Top-level variables get the same rule, with '%' names also left out, matching what clearall
    // removes.
    forEachRecord(functionsEnd, topEndLocal, [](header* variable) {
        if (!startsWithDefault(variable->name) && nameText(variable->name)[0] != '%')
            variable->flags |= flagProtected;
    });
    protectGlobals();
}

// --- listings -------------------------------------------------------------

// The text after a listing command: up to a blank or the end of the line,
// at most `limit` characters kept.
void readListText(char* text, int limit) {
    skipBlanks();
    // The span ends at the first blank or tab; the copy is cut to the n bytes that characterPrefix
    // returns for the capped span, but scanPointer skips the whole span, so a 300-character word
    // keeps at most 255 and nothing is left for the next read.
    size_t span = std::strcspn(scanPointer, " \t");
    size_t n = characterPrefix(scanPointer, std::min(span, size_t(limit)), systemCodePageIsUtf8);
    std::memcpy(text, scanPointer, n);
    text[n] = 0;
    scanPointer += span;
}

void listCommand() {
    char text[nameTextSize];
    // One byte is kept free for the terminating zero.
    readListText(text, int(nameTextSize) - 1);
    listNames(text);
}

void listvarCommand() {
    char text[256];
    readListText(text, 255);
    listVariables(text);
}

void listlistsCommand() {
    char text[256];
    readListText(text, 255);
    // listGlobalLists returns how many lists it showed; when it shows none, the message depends on
    // whether a filter was given.
    if (listGlobalLists(text) > 0) return;
    if (text[0])
        printFormatted("No lists containing %s found.\n", text);
    else
        printText("No lists defined.\n");
}

// --- dump and hexdump -----------------------------------------------------

void dumpCommand() {
    // An open dump file is always closed first, and the pointer is cleared before fclose, so
    // "dump" with no name only closes.
    if (dumpFile) {
        FILE* file = dumpFile;
        dumpFile = nullptr;
        if (std::fclose(file) != 0) printText("Error while closing dumpfile.\n");
    }
    skipBlanks();
    if (atStatementEnd()) {
        skipSeparator();
        return;
    }
    char* top = newram;
    header* name = resolveValue(evaluateExpression());
    if (errorCode) return;
    // The argument must evaluate to a string that is not the none marker.
    if (name->kind != kindString || isNoneMarker(name)) {
        fail(errorDumpName, "Dump needs a filename!\n");
        return;
    }
    // The file is opened for appending, so earlier dumps in it are kept.
    dumpFile = std::fopen(fileSystemName(stringOf(name)).c_str(), "a");
    if (!dumpFile) {
        fail(errorFailed, "Could not open %s!\n", stringOf(name));
    }
    newram = top;
}

void printHexLine(const unsigned char* bytes, int64_t offset, int n) {
    printFormatted("\n%4lx  ", static_cast<unsigned long>(offset));
    for (int k = 0; k < n; k++) printHexByte(bytes[k]);
    // Three spaces for each missing byte keep the character column aligned; a last line of 5 bytes
    // gets 11 such paddings.
    for (int k = n; k < 16; k++) printText("   ");
    printByteChars(bytes, n);
}

void hexdumpCommand() {
    skipBlanks();
    char name[32];
    scanName(name);
    if (errorCode) return;
    header* record = findVariable(name);
    if (!record) record = findFunction(name);
    // An unknown name returns without any message.
    if (!record) return;
    // Records outside the stack (globals) are shown at their address.
    const char* start = reinterpret_cast<const char*>(record);
    // Records on the stack are shown as an offset from ramstart.
    bool onStack = recordOnStack(record);
    unsigned long place = onStack ? static_cast<unsigned long>(start - ramstart)
                                  : static_cast<unsigned long>(reinterpret_cast<uintptr_t>(start));
    printFormatted("\n%s at %8lx\n", nameText(name), place);
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    for (int64_t offset = 0; offset < record->size; offset += 16) {
        // For a 40-byte record the lines hold 16, 16 and 8 bytes.
        int n = record->size - offset < 16 ? int(record->size - offset) : 16;
        printHexLine(bytes + offset, offset, n);
        // checkEscape lets the user stop a long dump between lines.
        if (checkEscape()) break;
    }
    printText("\n");
}

// --- switches and modes ---------------------------------------------------

// "off", "on" (consumed) or nothing (toggles).
void switchFlag(int* flag, int onValue, bool newlineWhenOn) {
    skipBlanks();
    // Matching uses strncmp on a prefix, so any word beginning with "off" or "on" is taken as that
    // switch.
    if (std::strncmp(scanPointer, "off", 3) == 0) {
        scanPointer += 3;
        *flag = !onValue;
    } else if (std::strncmp(scanPointer, "on", 2) == 0) {
        scanPointer += 2;
        *flag = onValue;
        if (newlineWhenOn) printText("\n");
    } else {
        *flag = !*flag;
    }
}

void outputCommand() { switchFlag(&outputOn, 1, true); }
// errors uses onValue 0, so "errors on" sets errorsOff to 0 and "errors off" sets it to 1.
void errorsCommand() { switchFlag(&errorsOff, 0, false); }
void easyunitsCommand() { switchFlag(&easyUnitsMode, 1, false); }
void underflowsCommand() { switchFlag(&underflowsOn, 1, false); }
void largematricesCommand() { switchFlag(&largeMatricesOn, 1, false); }
void promptCommand() { switchFlag(&promptOn, 1, true); }
void commentsCommand() { switchFlag(&commentsOn, 1, true); }

// "on", "off", another name (no change) or nothing (toggles); the state
// is shown unless ";" follows.
void switchMode(int* flag, const char* label) {
    skipBlanks();
    if (!atStatementEnd()) {
        char word[32];
        scanName(word);
        if (errorCode) return;
        // A word other than on or off is read and leaves the flag unchanged.
        if (std::strcmp(word, "on") == 0) *flag = 1;
        if (std::strcmp(word, "off") == 0) *flag = 0;
    } else {
        *flag = !*flag;
    }
    skipBlanks();
    // The state is printed unless a semicolon follows, so "matlab on;" is silent.
    if (*scanPointer != ';') printFormatted("%s mode is %s\n", label, *flag ? "on" : "off");
    skipSeparator();
}

void yacasmodeCommand() { switchMode(&yacasMode, "Yacas"); }
void matlabCommand() { switchMode(&matlabModeSetting, "Matlab"); }

void aliasCommand() {
    char alias[32], text[32];
    skipBlanks();
    scanName(alias);
    if (errorCode) return;
    skipBlanks();
    scanName(text);
    if (errorCode) return;
    // Both names are read as 32-byte names and passed on unchecked.
    addAlias(alias, text);
}

void helpCommand() { showHelp(0); }

// The rest of the line (at most 255 characters), or `empty` when nothing
// follows; the statement ends there.
std::string restOfLine(const char* empty) {
    skipSpaces();
    std::string text(scanPointer, characterPrefix(scanPointer, 255, systemCodePageIsUtf8));
    // scanPointer moves to the end of the string, so the whole remaining line is used up even
    // beyond the 255 characters kept.
    scanPointer += std::strlen(scanPointer);
    return text.empty() ? std::string(empty) : text;
}

void addmenuCommand() { addUserMenuItem(restOfLine("addmenu").c_str()); }
void submenuCommand() { setAddmenuSubmenu(restOfLine("submenu")); }

// The second column sets where each command is accepted, and the third is 0 in every row; listvar
// and listvars share one handler.
const CommandRecord rows[] = {
    {"clear", commandTopLevel, 0, clearCommand},
    {"clearall", commandTopLevel, 0, clearallCommand},
    {"remvalue", commandAssignable, 0, remvalueCommand},
    {"cls", commandAssignable, 0, clsCommand},
    {"forget", commandTopLevel, 0, forgetCommand},
    {"global", commandEverywhere, 0, globalCommand},
    {"useglobal", commandEverywhere, 0, useglobalCommand},
    {"zerobase", commandEverywhere, 0, zerobaseCommand},
    {"list", commandAssignable, 0, listCommand},
    {"listvar", commandAssignable, 0, listvarCommand},
    {"listvars", commandAssignable, 0, listvarCommand},
    {"listlists", commandAssignable, 0, listlistsCommand},
    {"type", commandAssignable, 0, typeCommand},
    {"dump", commandAssignable, 0, dumpCommand},
    {"help", commandAssignable, 0, helpCommand},
    {"mxmhelp", commandAssignable, 0, mxmhelpCommand},
    {"hexdump", commandAssignable, 0, hexdumpCommand},
    {"output", commandAssignable, 0, outputCommand},
    {"errors", commandAssignable, 0, errorsCommand},
    {"underflows", commandAssignable, 0, underflowsCommand},
    {"comments", commandTopLevel, 0, commentsCommand},
    {"prompt", commandEverywhere, 0, promptCommand},
    {"protect", commandAssignable, 0, protectCommand},
    {"maximamode", commandAssignable, 0, maximamodeCommand},
    {"pythonmode", commandAssignable, 0, pythonmodeCommand},
    {"yacasmode", commandAssignable, 0, yacasmodeCommand},
    {"addmenu", commandTopLevel, 0, addmenuCommand},
    {"submenu", commandTopLevel, 0, submenuCommand},
    {"easyunits", commandAssignable, 0, easyunitsCommand},
    {"setglobal", commandTopLevel, 0, setglobalCommand},
    {"matlab", commandAssignable, 0, matlabCommand},
    {"largematrices", commandAssignable, 0, largematricesCommand},
    {"alias", commandTopLevel, 0, aliasCommand},
};

}  // namespace

// Registers the rows under the family name generalCommands.
KALIX_COMMAND_FAMILY(generalCommands, rows);

}  // namespace kalix
