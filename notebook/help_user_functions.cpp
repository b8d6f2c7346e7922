/*
 * Builds help text for user-defined functions and lists the function records in the interpreter's
 * memory. The text has three parts: the lines kept with a function's text, a header with its flag
 * words and parameter list, and the printed defaults of its parameters. All output goes through a
 * HelpWriter, which either prints into the notebook or gathers captured text for an answer.
 * writeFunctionDefaults pushes each default onto the interpreter stack at newram and sets newram
 * back after printing it.
 */
#include "notebook/help_user_functions.h"

#include <cstring>

#include "base/text.h"
#include "interpreter/function_calls.h"
#include "interpreter/functions.h"
#include "interpreter/printing.h"
#include "interpreter/state_hand_over.h"
#include "notebook/help_writer.h"
#include "platform/host.h"

namespace kalix {

namespace {

// Bytes of a default value's printed form shown in a help answer.
constexpr size_t defaultCaptureLimit = 1024;

// Header words come out in this table's order, and each word carries its own trailing space.
const struct {
    int32_t flag;
    const char* word;
} flagWords[] = {
    {userFunctionHidden, "comment "},  {userFunctionMap, "map "},
    {userFunctionArgs, "args "},       {userFunctionStrong, "strong "},
    {userFunctionPrefix, "prefix "},   {userFunctionOperator, "operator "},
    {userFunctionPostfix, "postfix "}, {userFunctionMatlab, "matlab "},
    {userFunctionPython, "python "},
};

// Values of these kinds print on several lines, so writeFunctionDefaults starts them on a fresh
// line after "Default for x : ".
bool isBlockKind(int kind) {
    return kind == kindRealMatrix || kind == kindComplexMatrix || kind == kindIntervalMatrix ||
           kind == kindStringMatrix || kind == kindCompressedMatrix;
}

// The value as the interpreter prints it: into the notebook, or captured
// for an answer.
void writeValue(HelpWriter& out, header* value) {
    if (out.intoNotebook()) {
        printValue(value);
        return;
    }
    // The interpreter's capture globals are pointed at a local buffer and then restored, so any
    // capture already running carries on afterwards; the spare byte past captureLimit is left for
    // the terminator, and buffer[0]=0 yields empty text if nothing prints.
    char buffer[defaultCaptureLimit + 1];
    buffer[0] = 0;
    char* savedDestination = captureDestination;
    char* savedLimit = captureLimit;
    int savedOverflow = captureOverflow;
    captureDestination = buffer;
    captureLimit = buffer + defaultCaptureLimit;
    captureOverflow = 0;
    printValue(value);
    captureDestination = savedDestination;
    captureLimit = savedLimit;
    captureOverflow = savedOverflow;
    out.text(buffer);
}

// Widths count characters, whatever bytes they take.
int characters(const std::string& text) {
    // Counted as UTF-8 only when the system code page is UTF-8.
    return int(characterCount(text.data(), text.size(), systemCodePageIsUtf8));
}

}  // namespace

// Walks the NUL-separated lines between the function's text lines and its body and skips the first
// two. strnlen is bounded by body so a line can't be read past it. Each kept line loses leading
// blanks, then two characters, then one space, e.g. "\t## sum" becomes "sum".
std::vector<std::string> functionHelpLines(header* function) {
    std::vector<std::string> lines;
    char* p = functionTextLines(function);
    char* body = functionBody(function);
    for (int index = 0; p < body; index++) {
        size_t length = strnlen(p, size_t(body - p));
        if (index >= 2) {
            std::string line(p, length);
            size_t start = line.find_first_not_of(" \t");
            line.erase(0, start == std::string::npos ? line.size() : start);
            line.erase(0, std::min<size_t>(2, line.size()));
            if (!line.empty() && line[0] == ' ') line.erase(0, 1);
            lines.push_back(line);
        }
        p += length + 1;
    }
    return lines;
}

// Without allFlags only the map flag is named. width tracks characters since the last line start,
// and the group brackets are not counted.
void writeFunctionHeader(HelpWriter& out, header* function, bool allFlags) {
    std::string head = "function ";
    for (const auto& w : flagWords)
        if ((function->flags & w.flag) && (allFlags || w.flag == userFunctionMap)) head += w.word;
    head += nameText(function->name);
    head += " (";
    out.text(head);
    int width = characters(head);
    char* entry = functionParameters(function);
    int count = functionParameterCount(function);
    for (int i = 0; i < count; i++) {
        Parameter p = readParameter(entry);
        entry = p.next;
        if (i > 0) {
            // A long list goes on in the next line after " ..".
            width += 2;
            out.text(width > lineLength - 15 ? ", ..\n" : ", ");
            if (width > lineLength - 15) width = 0;
        }
        std::string name = nameText(p.name);
        width += characters(name);
        // Grouped parameters print as "[a, b]".
        if (p.flags & parameterGroupStart) name = "[" + name;
        if (p.flags & parameterGroupEnd) name += "]";
        out.text(name);
    }
    out.text(")\n");
}

// Returns whether any default was written; a blank line goes before the first one. The loop stops
// on an interpreter error or when the copy can't be pushed.
bool writeFunctionDefaults(HelpWriter& out, header* function) {
    bool any = false;
    char* entry = functionParameters(function);
    int count = functionParameterCount(function);
    for (int i = 0; i < count && !errorCode; i++) {
        Parameter p = readParameter(entry);
        entry = p.next;
        if (!p.defaultRecord) continue;
        if (!any) out.text("\n");
        any = true;
        out.text(std::string("Default for ") + nameText(p.name) + " : ");
        // Each copy lives on the stack only while it prints; newram is set back to this mark
        // afterwards.
        char* top = newram;
        header* copy = pushRecordCopy(p.defaultRecord, p.defaultSize);
        if (!copy) break;
        if (isNoneMarker(copy)) {
            out.text("none\n");
        } else {
            if (isBlockKind(copy->kind)) out.text("\n");
            writeValue(out, copy);
        }
        newram = top;
    }
    return any;
}

// Records lie back to back from ramstart, and each size field leads to the next one. Only records
// of kind function before functionsEnd are listed.
std::vector<header*> userFunctions() {
    KALIX_CHECK(stateReadableByCaller());
    std::vector<header*> list;
    for (char* p = ramstart; p && p < functionsEnd; p += recordAt(p)->size)
        if (recordAt(p)->kind == kindFunction) list.push_back(recordAt(p));
    return list;
}

}  // namespace kalix
