/*
 * Lets the user edit the cursor's notebook command, a function definition or a program file in a
 * modal multiline dialog, writes the result back, and starts an outside editor on a file.
 * collectSource reads the cursor line under the notebook lock and fills an EditSource, whose mode
 * decides where the text comes from. Files go through textForField, which turns their bytes into
 * "\r\n" lines in the code page and records their FileForm. When the dialog closes with OK,
 * writeBack either writes the file in that same form or, under the lock again, rewrites the
 * notebook lines with writeFunction or writeCommandLines. The Save and Load buttons move the
 * field's text to and from other files.
 */
#include "gui/internal_editor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/file_reading.h"
#include "base/settings.h"
#include "base/text.h"
#include "gui/dialogs.h"
#include "gui/notebook_commands.h"
#include "gui/option_dialogs.h"
#include "gui/program_launch.h"
#include "gui/quit_request.h"
#include "gui/text_window.h"
#include "interpreter/program_files.h"
#include "interpreter/state_hand_over.h"
#include "platform/child_process.h"
#include "platform/host.h"
#include "platform/processes.h"

namespace kalix {

namespace {

// Lines of 32,768 characters and more do not go back into the notebook.
constexpr size_t notebookLineLimit = 32768;

// compare clips the count to the text's length, so a text shorter than the prefix is simply
// unequal.
bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool endsWith(const std::string& text, const char* suffix) {
    size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// Any occurrence counts, wherever it stands in the line.
bool hasAssignment(const std::string& text) {
    return text.find(":=") != std::string::npos || text.find("&=") != std::string::npos ||
           text.find("&&=") != std::string::npos;
}

// Only a dot after the last slash counts: "a/b.k" has one, "dir.v/prog" has none.
bool hasExtension(const std::string& name) {
    size_t slash = name.rfind('/');
    size_t dot = name.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// How a file's text is written: UTF-8 (with the byte-order mark or without)
// or the code page's bytes. The editor writes a file back as it read it.
struct FileForm {
    bool utf8 = false;
    bool marked = false;
};

// A file's lines in the code page, each ended by "\r\n" (as the edit field
// keeps them). Its text is read by the rule for text from outside; with
// characters the code page cannot hold (shown as "?"), the user is told.
std::string textForField(const std::string& bytes, FileForm* form = nullptr) {
    // The byte-order mark is stripped before the text is judged and converted; a text shorter than
    // three bytes compares unequal.
    const bool marked = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    const char* start = bytes.data() + (marked ? 3 : 0);
    const size_t size = bytes.size() - (marked ? 3 : 0);
    const bool utf8 = readsAsUtf8(start, size, marked);
    if (form) *form = {utf8, marked};
    std::string read;
    // UTF-8 read into a code page that is not UTF-8 goes through characters first, and a positive
    // count of lost characters brings the message.
    if (utf8 && !codePageIsUtf8()) {
        std::string characters;
        outsideTextToUtf8(start, size, characters);
        if (utf8ToCodePageLosing(characters.c_str(), read) > 0)
            showMessage(
                "Characters of this file that the code page cannot hold show as \"?\",\n"
                "and saving the file writes them so.",
                "Editor");
    } else {
        outsideTextToCodePage(start, size, utf8, read);
    }
    std::string text;
    // Splits on '\n', drops a '\r' before it and ends every line with "\r\n": "a\nb\r\n" and
    // "a\r\nb" both give "a\r\nb\r\n"; an empty read gives an empty text.
    for (size_t begin = 0; begin < read.size();) {
        size_t end = read.find('\n', begin);
        if (end == std::string::npos) end = read.size();
        size_t stop = end > begin && read[end - 1] == '\r' ? end - 1 : end;
        text.append(read, begin, stop - begin).append("\r\n");
        begin = end + 1;
    }
    return text;
}

// The field's text with the line ends of this system, in the file's form.
bool writeFromField(const std::string& path, const std::string& text, FileForm form = {}) {
    // Binary mode writes the bytes exactly as built; a file that cannot be opened returns false
    // before anything else.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++) {
        // Only the '\r' of a "\r\n" pair is dropped; a lone '\r' stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    if (form.utf8 && !codePageIsUtf8()) {
        std::string utf8;
        codePageToUtf8(out.c_str(), utf8);
        out.swap(utf8);
    }
    // The mark goes in after the conversion, so it is never converted itself.
    if (form.marked) out.insert(0, "\xEF\xBB\xBF");
    bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // The fclose result is checked too, since buffered bytes may fail to reach the file only then.
    return std::fclose(file) == 0 && written;
}

// The lines of an edited text: a run of line breaks is one break, so empty
// lines are dropped.
std::vector<std::string> editedLines(const std::string& text) {
    // Example: "a\r\n\r\n  b" gives "a" and "  b"; spaces are kept, and a text of only breaks
    // gives no lines.
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            if (!line.empty()) lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Drops the first character, the line's prompt; an empty text gives an empty string.
std::string afterPrompt(const NotebookLine* line) {
    const char* text = line->text.getText();
    return text[0] ? text + 1 : "";
}

enum EditMode { editTemporaryFile, editLoadedFile, editFunction, editCommandLines };

// What the editor was opened on.
struct EditSource {
    EditMode mode = editCommandLines;
    std::string text;
    std::string file;
    FileForm form;                       // of the file
    uint64_t firstLine = 0;              // the command (first line of it)
    std::vector<uint64_t> commandLines;  // the lines of a continued command
    // Whether the original cursor line held an assignment; writeBack then keeps the edit as a
    // command even if it starts with "function ".
    bool hadAssignment = false;
};

// 32,767 characters still fit; longer lines bring the message, and the callers stop writing there.
bool tooLong(const std::string& line) {
    if (line.size() < notebookLineLimit) return false;
    showMessage("Line too long!", "Editor");
    return true;
}

// The edited text as a function: the header in the command line, the body
// as "$" lines below it (the old body goes).
void writeFunction(NotebookEditor& editor, NotebookLine* header,
                   const std::vector<std::string>& lines) {
    // Nothing changes unless the first line starts a function; the notebook keeps its old lines.
    if (lines.empty() ||
        !(startsWith(lines[0], "function ") || startsWith(lines[0], "%+ function "))) {
        showMessage("Function definition missing!", "Editor");
        return;
    }
    if (tooLong(lines[0])) return;
    header->text.assign((">" + lines[0]).c_str());
    header->kind = lineCommand;
    // The cursor moves to the header before the old body lines are deleted.
    editor.setCursorLine(header, 1);
    while (header->next && header->next->kind == lineFunctionBody)
        editor.deleteNotebookLine(header->next);
    NotebookLine* last = header;
    for (size_t i = 1; i < lines.size(); i++) {
        // A line too long ends the body there; lines written before it stay.
        if (tooLong(lines[i])) break;
        last = editor.newLineAfter(last, ("$" + lines[i]).c_str(), lineFunctionBody);
    }
    // A header with a body is marked as continued, and an "$endfunction" line is added unless the
    // last body line contains that word anywhere.
    if (last != header) {
        if (!header->text.endsWith("...")) header->text.append(" ...");
        if (!std::strstr(last->text.getText(), "endfunction"))
            editor.newLineAfter(last, "$endfunction", lineFunctionBody);
    }
}

// The edited lines over the old lines of a continued command; more lines
// than before go into new command lines, fewer leave the rest as it was.
void writeCommandLines(NotebookEditor& editor, NotebookLine* first, const EditSource& source,
                       const std::vector<std::string>& lines) {
    // An empty edit still writes one empty command, so the first line becomes a bare prompt.
    std::vector<std::string> texts = lines.empty() ? std::vector<std::string>{""} : lines;
    NotebookLine* last = nullptr;
    std::vector<NotebookLine*> written;
    for (size_t i = 0; i < texts.size(); i++) {
        if (tooLong(texts[i])) break;
        NotebookLine* line = nullptr;
        // Old lines are reused by id in order; a line no longer found, or one beyond the old
        // count, is added after the last line written.
        if (i == 0)
            line = first;
        else if (i < source.commandLines.size())
            line = editor.findLine(source.commandLines[i]);
        std::string text = ">" + texts[i];
        if (line) {
            line->text.assign(text.c_str());
            line->kind = lineCommand;
        } else {
            line = editor.newLineAfter(last, text.c_str(), lineCommand);
        }
        written.push_back(line);
        last = line;
    }
    // Every written line but the last gets " ..." unless it already ends with "...", so the lines
    // read as one continued command.
    for (size_t i = 0; i + 1 < written.size(); i++)
        if (!written[i]->text.endsWith("...")) written[i]->text.append(" ...");
}

// Looks at the cursor line and collects what the editor shows. False
// when there is nothing to edit (a message was shown).
bool collectSource(NotebookEditor& editor, EditSource& source) {
    std::string line;
    {
        // The lock is only tried: when the notebook is busy the editor does not open and the
        // caller gets false.
        TextLockHold hold(editor, "edit", std::try_to_lock);
        if (!hold.owns()) return false;
        line = editor.cursor().getLine()->text.getText();
    }
    std::string after = line.empty() ? "" : line.substr(1);
    // A cursor line holding only its prompt, or nothing, edits the temporary program file.
    if (after.empty()) {
        source.mode = editTemporaryFile;
        source.file = temporaryProgramFile();
    } else if (startsWith(line, ">load ")) {
        source.mode = editLoadedFile;
        // The offset 6 skips ">load "; an empty name ends here, and a name without extension gets
        // ".k".
        source.file = parseLoadName(line.c_str() + 6);
        if (source.file.empty()) return false;
        if (!hasExtension(source.file)) source.file += ".k";
    }
    if (source.mode == editTemporaryFile || source.mode == editLoadedFile) {
        std::string bytes;
        // A file that cannot be read opens the editor empty with the default form, so it is
        // written back as code-page text without mark.
        if (readWholeFile(source.file.c_str(), bytes))
            source.text = textForField(bytes, &source.form);
        return true;
    }
    // This time the lock is waited for; the line read earlier is judged under it.
    TextLockHold hold(editor, "edit");
    NotebookLine* cursor = editor.cursor().getLine();
    source.hadAssignment = hasAssignment(line);
    if (!NotebookEditor::isFunctionStart(line.c_str())) {
        source.mode = editCommandLines;
        NotebookLine* first = cursor;
        // Walks back over command lines ending in "..." to the first line of the continued
        // command, and moves the cursor there.
        while (first->previous && first->previous->kind == lineCommand &&
               first->previous->text.endsWith("..."))
            first = first->previous;
        editor.setCursorLine(first, 1);
        source.firstLine = first->id;
        source.text = afterPrompt(first);
        source.commandLines.push_back(first->id);
        // Collects following command lines while the one before ends in "...", stopping at a
        // function start; each line's id is kept so writeBack can reuse the line.
        for (NotebookLine* at = first;
             at->text.endsWith("...") && at->next && at->next->kind == lineCommand &&
             !NotebookEditor::isFunctionStart(at->next->text.getText());) {
            at = at->next;
            source.text += "\r\n" + afterPrompt(at);
            source.commandLines.push_back(at->id);
        }
    } else {
        source.mode = editFunction;
        editor.removeOutput();
        source.firstLine = cursor->id;
        source.text = after;
        // The function body is the run of body lines after the header, joined with "\r\n" like the
        // field's text.
        for (NotebookLine* body = cursor->next; body && body->kind == lineFunctionBody;
             body = body->next)
            source.text += "\r\n" + afterPrompt(body);
    }
    return true;
}

void writeBack(NotebookEditor& editor, const EditSource& source, const std::string& text) {
    // Files are written back in the form they were read; a temporary file also becomes a load
    // command set as the cursor command.
    if (source.mode == editTemporaryFile || source.mode == editLoadedFile) {
        if (!writeFromField(source.file, text, source.form)) {
            showFormattedMessage("Interpret", "Could not open %s !", source.file.c_str());
            return;
        }
        if (source.mode == editTemporaryFile)
            editor.setCursorCommand(("load \"" + source.file + "\"").c_str(), 1);
        return;
    }
    std::vector<std::string> lines = editedLines(text);
    {
        TextLockHold hold(editor, "edit");
        NotebookLine* first = editor.findLine(source.firstLine);
        // The command may have been deleted while the dialog was open; then nothing is written.
        if (!first) return;
        // Function mode also follows an edit whose first line starts "function ", unless the old
        // or the new first line holds an assignment: ">x := 1" edited to "function f(x)" stays a
        // command.
        bool function =
            source.mode == editFunction || (!lines.empty() && startsWith(lines[0], "function ") &&
                                            !source.hadAssignment && !hasAssignment(lines[0]));
        if (function)
            writeFunction(editor, first, lines);
        else
            writeCommandLines(editor, first, source, lines);
        editor.setNotebookChanged(1);
        editor.showCursorLine();
    }
    // The repaint is asked for after the lock is released.
    editor.getHost().invalidate();
}

// The program ends on a signal while the editor is open: an edited
// command goes into the notebook (its recovery copy keeps it), an edited
// file into the temporary program file, never into the user's file.
void keepAtSignal(NotebookEditor& editor, const EditSource& source, const std::string& text) {
    if (source.mode == editTemporaryFile || source.mode == editLoadedFile) {
        writeFromField(temporaryProgramFile(), text, source.form);
        return;
    }
    writeBack(editor, source, text);
}

// Opens the editor on the cursor command and writes back on OK.
void editCursorCommand() {
    NotebookEditor& editor = textWindow->getEditor();
    EditSource source;
    if (!collectSource(editor, source)) return;
    Dialog dialog(textWindow, 6);
    // The field is item 12 and gets the notebook's normal font; Save and Load work on it.
    MultilineItem field(12, dialog, source.text);
    field.setItemFont(textWindow->getFonts().normal);
    field.setHardSpaceKey();
    SaveButton save(10, dialog, field);
    LoadButton load(13, dialog, field);
    HelpButton help(dialog, "documentation/gui.html#Internal_Editor");
    dialog.setFocusItem(12);
    placeDialogFromSettings(dialog, "edit", 400, 400);
    int result = dialog.runModal();
    storeDialogGeometry(dialog, "edit");
    // Results dialogOk and 11 both write back; any other result keeps the edit only while the
    // program ends on a signal and the text was changed.
    if (result == dialogOk || result == 11)
        writeBack(editor, source, field.getItemString());
    else if (endingOnSignal && field.getItemString() != source.text)
        keepAtSignal(editor, source, field.getItemString());
    editor.getHost().invalidate();
}

}  // namespace

std::string temporaryProgramFile() { return std::string(getUserWorkDir()) + "KalixTemp.k"; }

// A quoted name runs to the next quote or the end, an unquoted one to a space, comma or semicolon:
// "my prog.k", 2 in quotes gives my prog.k, and prog;x gives prog.
std::string parseLoadName(const char* text) {
    while (*text == ' ') text++;
    std::string name;
    if (*text == '"') {
        for (text++; *text && *text != '"'; text++) name += *text;
    } else {
        for (; *text && *text != ' ' && *text != ',' && *text != ';'; text++) name += *text;
    }
    if (name.empty()) {
        showMessage("Name expected!", "load");
        return name;
    }
    // Names over 499 characters are refused, returning empty like a missing name.
    if (name.size() > 499) {
        showMessage("Name too long!", "load");
        return std::string();
    }
    return name;
}

void runInternalEditor() {
    if (!readyOnCommandLine()) return;
    editCursorCommand();
}

void insertFunctionDefinition() {
    if (!readyForCommand()) return;
    NotebookEditor& editor = textWindow->getEditor();
    {
        TextLockHold hold(editor, "insertline", std::try_to_lock);
        if (!hold.owns()) return;
        // A line with more than its prompt gets a new line inserted for the header; the editor
        // then opens on it as a function.
        if (editor.cursor().getLine()->text.length() > 1) editor.insertLine();
        editor.cursor().getLine()->kind = lineCommand;
        editor.cursor().getLine()->text.assign(">function f(x)");
        editor.cursor().setColumn(1);
        editor.setNotebookChanged(1);
    }
    editCursorCommand();
    editor.getHost().invalidate();
}

// The externaleditor setting is taken as a single word; otherwise VISUAL, then EDITOR, split into
// words, and xdg-open last. The externalparameters words and the file follow: EDITOR "vim -p" and
// file a.k give vim, -p, a.k.
std::vector<std::string> externalEditorCommand(const std::string& file) {
    std::vector<std::string> words;
    std::string editor = textSetting("externaleditor");
    if (!editor.empty()) {
        words.push_back(editor);
    } else {
        for (const char* variable : {"VISUAL", "EDITOR"}) {
            const char* value = std::getenv(variable);
            if (value && *value) {
                words = splitCommandWords(value);
                break;
            }
        }
        if (words.empty()) words.push_back("xdg-open");
    }
    for (const std::string& word : splitCommandWords(textSetting("externalparameters")))
        words.push_back(word);
    words.push_back(file);
    return words;
}

void runExternalEditor() {
    if (!readyForCommand()) return;
    NotebookEditor& editor = textWindow->getEditor();
    std::string line;
    {
        TextLockHold hold(editor, "edit", std::try_to_lock);
        if (!hold.owns()) return;
        line = afterPrompt(editor.cursor().getLine());
    }
    std::string file;
    if (startsWith(line, "load ")) {
        file = parseLoadName(line.c_str() + 5);
        if (file.empty()) return;
        // ".k" is added only when the name has no extension and no file of that name exists; the
        // interpreter's path is searched only while its state can be read.
        if (!hasExtension(file) && !checkFileExists(file.c_str())) file += ".k";
        // The interpreter's path, read while it is handed over.
        StateHandOverHold state;
        const char* found =
            stateReadableByCaller() ? findFileInPath(file.c_str(), nullptr) : nullptr;
        if (found) file = found;
    } else if (startsWith(line, "tccompile ")) {
        // The offset 10 skips "tccompile "; ".c" is added unless the name ends so or the file
        // exists.
        file = parseLoadName(line.c_str() + 10);
        if (file.empty()) return;
        if (!endsWith(file, ".c") && !checkFileExists(file.c_str())) file += ".c";
    } else {
        // Otherwise the externalfile setting, else the temporary file, for which an empty command
        // line also gets a load command.
        file = textSetting("externalfile");
        if (file.empty()) {
            file = temporaryProgramFile();
            if (line.empty()) editor.setCursorCommand(("load \"" + file + "\"").c_str(), 1);
        }
    }
    std::string error;
    startProgram(externalEditorCommand(file), std::string(), error);
}

// --- the editor's buttons --------------------------------------------------------------------

int SaveButton::onItemCommand(int) {
    // readBack first, so the field's current text is saved; the default form writes code-page text
    // without a mark.
    field.readBack();
    std::string name = saveEditorSelector.chooseFile();
    if (!name.empty() && !writeFromField(name, field.getItemString()))
        showMessage("Could not open this file!", "Save");
    return 1;
}

int LoadButton::onItemCommand(int) {
    field.readBack();
    std::string name = loadEditorSelector.chooseFile();
    if (name.empty()) return 1;
    FILE* file = nullptr;
    {
        // The interpreter's path, read while it is handed over; else the
        // name as chosen.
        StateHandOverHold state;
        // The file is found through the interpreter's path only while its state can be read, else
        // opened by the chosen name.
        file = stateReadableByCaller() ? openFileInPath(name.c_str(), "rb", 1, 1)
                                       : std::fopen(name.c_str(), "rb");
    }
    std::string bytes;
    // A file that opened but could not be read whole counts as not opened.
    bool read = file && readWholeDescriptor(fileno(file), bytes);
    if (file) std::fclose(file);
    if (!read) {
        showMessage("Could not open this file!", "Load");
        return 1;
    }
    // Read as the editor's files are, but its form is not kept; the edited source keeps the form
    // it was read with for writeBack.
    field.setItemString(textForField(bytes));
    return 1;
}

}  // namespace kalix
