// The notebook's lines and editor: construction, clearing, the lock, the
// small queries, folding and row heights.
#include "notebook/notebook_model.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "base/file_reading.h"
#include "base/settings.h"
#include "base/text.h"
#include "graphics/antialias.h"
#include "graphics/pixel_device.h"
#include "graphics/png_file.h"

namespace kalix {

// Starts at 1, the column just after the ">" that begins every command line.
IntCell inputWaiting{0};
IntCell userWaitFlag{0};
IntCell functionEntryState{0};
IntCell inputStartColumn{1};
IntCell keyWaitFlag{0};
int noBreakSpaceChar = 0xA0;

NotebookEditor* notebookEditor = nullptr;

// --- pictures ---------------------------------------------------------------

NotebookPicture::NotebookPicture(int width, int height, std::string png)
    : width(width), height(height), png(std::move(png)) {}

// Changes only the shown size; the kept PNG bytes stay at their original size, and writePng
// reduces them when the two differ.
void NotebookPicture::scaleTo(int newWidth, int newHeight) {
    width = newWidth;
    height = newHeight;
}

// Four bytes, most significant first: 00 00 01 00 gives 256.
static unsigned readBigEndian(const unsigned char* p) {
    return unsigned(p[0]) << 24 | unsigned(p[1]) << 16 | unsigned(p[2]) << 8 | unsigned(p[3]);
}

// The width and height in a PNG file's header; false when it has none.
static bool pngSize(const std::string& bytes, unsigned& width, unsigned& height) {
    // The header needs at least 24 bytes: the 8-byte signature, a 4-byte chunk length, "IHDR" at
    // offset 12, then the width at 16 and the height at 20.
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 24 || std::memcmp(bytes.data(), signature, 8) != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
        return false;
    auto header = reinterpret_cast<const unsigned char*>(bytes.data());
    width = readBigEndian(header + 16);
    height = readBigEndian(header + 20);
    return true;
}

// A picture scaled when it was shown is written at the size shown, so that
// it reads back (and exports) as it was seen.
int NotebookPicture::writePng(const char* path) const {
    // A picture that keeps no PNG bytes writes nothing and reports failure.
    if (png.empty()) return 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(png.data(), std::streamsize(png.size()));
    out.close();
    // Checked after close, so a failure while flushing the buffered bytes also gives 0.
    if (!out.good()) return 0;
    // When the header gives no size, or the size already matches the shown one, the bytes just
    // written are the final file.
    unsigned fileWidth = 0, fileHeight = 0;
    if (!pngSize(png, fileWidth, fileHeight) ||
        (fileWidth == unsigned(width) && fileHeight == unsigned(height)))
        return 1;
    PixelBackend* backend = pixelBackend();
    PixelImage image, shown;
    // Reads back the file it just wrote and makes a target at the shown size; any failure here
    // returns 0 with the full-size file still at `path`.
    if (!backend || !backend->loadImage(path, image) || !shown.allocate(width, height)) return 0;
    // Reduces the loaded pixels into the shown size, and the result overwrites the same path.
    reduceInto(image, shown, false, false);
    return writePngFile(shown, path) ? 1 : 0;
}

std::shared_ptr<NotebookPicture> loadPngPicture(const char* path) {
    std::string bytes;
    if (!readWholeFile(path, bytes)) return nullptr;
    unsigned width = 0, height = 0;
    if (!pngSize(bytes, width, height)) return nullptr;
    // A zero size is rejected, and the upper bound keeps both values within the int the picture
    // stores.
    if (width == 0 || height == 0 || width > 1000000 || height > 1000000) return nullptr;
    return std::make_shared<NotebookPicture>(int(width), int(height), std::move(bytes));
}

// --- host defaults ------------------------------------------------------------

NotebookOptions notebookOptionsFromSettings() {
    // Only these eight fields come from the settings; the rest, such as magnifyMode, keep their
    // defaults.
    NotebookOptions options;
    options.utf = intSetting("utf");
    options.imagesInDirectory = intSetting("imagesindirectory");
    options.saveImages = intSetting("saveimages");
    options.foldAllMultilines = intSetting("foldallmultilines");
    options.disableLatex = intSetting("disablelatex");
    options.displayMathjaxAsLatex = intSetting("displaymathjaxaslatex");
    options.latexAntialias = intSetting("latexantialias");
    options.latexKeepLarge = intSetting("latexkeeplarge");
    return options;
}

std::shared_ptr<NotebookPicture> NotebookHost::loadPicture(const char* path) {
    return loadPngPicture(path);
}

// --- the lock -----------------------------------------------------------------

// The editor whose options this thread read when it took the lock; the
// settings are not read again for every row height while it holds it.
static thread_local const NotebookEditor* optionsHolder = nullptr;

// The blocking form enters the re-entrant lock, so `held` keeps its default of true.
TextLockHold::TextLockHold(NotebookEditor& editor, const char* place)
    : editor(editor), place(place) {
    textLock.enter(place);
    taken();
}

// Here `held` is true only when tryEnter succeeded, and the options are read only then.
TextLockHold::TextLockHold(NotebookEditor& editor, const char* place, std::try_to_lock_t)
    : editor(editor), place(place), held(textLock.tryEnter() != 0) {
    if (held) taken();
}

// Depth 1 means this is the thread's outermost hold: the options are read once here, and nested
// holds reuse that copy.
void TextLockHold::taken() {
    if (textLock.getDepth() == 1) {
        editor.heldOptions = editor.host->options();
        optionsHolder = &editor;
    }
}

// A hold that never got the lock must neither leave it nor show messages.
TextLockHold::~TextLockHold() {
    if (!held) return;
    std::vector<std::string> messages;
    // Only the outermost hold takes the queued messages and ends the options copy; nested holds
    // leave both for it.
    if (textLock.getDepth() == 1) {
        messages.swap(editor.pendingMessages);
        optionsHolder = nullptr;
    }
    // The lock is left before the messages are shown, so the host's showMessage runs without the
    // text lock held.
    textLock.leave(place);
    for (const std::string& message : messages) editor.host->showMessage(message.c_str());
}

NotebookOptions NotebookEditor::options() {
    // Outside this thread's hold for this editor, the host's options are read each time.
    return optionsHolder == this ? heldOptions : host->options();
}

// The change lives only in the held copy and ends with the outermost hold; the next hold reads the
// host's value again. The returned old value lets the caller restore it.
int NotebookEditor::setHeldFolding(int foldAll) {
    KALIX_CHECK_HELD(textLock);
    int old = options().foldAllMultilines;
    if (optionsHolder == this) heldOptions.foldAllMultilines = foldAll;
    return old;
}

void NotebookEditor::queueMessage(const std::string& text) {
    // Taking the lock here means a message queued outside any hold is shown as soon as this hold
    // ends.
    TextLockHold hold(*this, "message");
    pendingMessages.push_back(text);
}

// --- lines ----------------------------------------------------------------------

NotebookLine::NotebookLine(NotebookEditor* editor, NotebookLine* previous, NotebookLine* next,
                           const char* text)
    : text(text, 16), previous(previous), next(next), editor(editor), id(0) {
    // Links both neighbours to this line; a null neighbour marks an end of the list.
    if (previous) previous->next = this;
    if (next) next->previous = this;
}

NotebookLine::~NotebookLine() {
    // Joins the two neighbours to each other, so the list stays whole after the line is freed.
    if (previous) previous->next = next;
    if (next) next->previous = previous;
}

void NotebookLine::addMisspelt(int start, int length) {
    // Marks past the sixteenth are dropped silently; start and length are narrowed to 16 bits.
    if (misspeltCount >= misspeltMarkLimit) return;
    misspeltStart[misspeltCount] = int16_t(start);
    misspeltLength[misspeltCount] = int16_t(length);
    misspeltCount++;
}

bool isUtf8Text(const char* text) { return codePageIsUtf8() || NotebookEditor::hasUtf8Bom(text); }

int isLetterCode(int code) {
    // The `code != 0` test keeps code 0 from counting as a letter while noBreakSpaceChar is 0.
    return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') || code >= 0xC2 ||
           (code == noBreakSpaceChar && code != 0);
}

std::string characterText(int code) {
    // In a single-byte code page, or for ASCII, the code is the single byte; otherwise appendUtf8
    // writes up to four bytes and returns how many it wrote.
    if (!codePageIsUtf8() || code < 0x80) return std::string(1, char(code));
    char bytes[4];
    return std::string(bytes, appendUtf8(code, bytes));
}

std::string withNoBreakSpaces(const std::string& text) {
    const std::string space = characterText(noBreakSpaceChar);
    std::string out;
    // Only the ASCII blank byte is replaced; in UTF-8 each blank grows to the bytes of the
    // no-break space.
    for (char c : text) {
        if (c == ' ')
            out += space;
        else
            out += c;
    }
    return out;
}

int FixedMetrics::textWidth(const char* text, int length) {
    // The three marker bytes are skipped and count for no width; "abc" with a characterWidth of 8
    // measures 24.
    int from = NotebookEditor::hasUtf8Bom(text) ? std::min(length, 3) : 0;
    if (length <= from) return 0;
    return int(characterCount(text + from, size_t(length - from), isUtf8Text(text))) *
           characterWidth;
}

int NotebookLine::nextColumn(int column) const {
    int length = text.length();
    // Positions at or past the end clamp to the length, and negative ones clamp to 0.
    if (column >= length) return length;
    if (column < 0) return 0;
    return column + characterLength(text.getText() + column, holdsUtf8());
}

int NotebookLine::previousColumn(int column) const {
    int length = text.length();
    // A column past the end is taken as the end, so the step back lands on the last character.
    if (column > length) column = length;
    if (column <= 0) return 0;
    return int(previousCharacter(text.getText(), size_t(column), holdsUtf8()));
}

int NotebookLine::characterStart(int column) const {
    int length = text.length();
    if (column >= length) return length;
    if (column <= 0) return 0;
    return int(characterPrefix(text.getText(), size_t(column), holdsUtf8()));
}

int NotebookLine::characterAt(int column) const {
    // Out-of-range columns, including the end, give 0.
    if (column < 0 || column >= text.length()) return 0;
    return characterCode(text.getText() + column, holdsUtf8());
}

void NotebookLine::setOriginalText(const char* value) {
    // A null value drops the kept undecoded text.
    if (value)
        originalText = std::make_unique<String>(value);
    else
        originalText.reset();
}

// Command lines get the narrow margin; every other kind gets 20.
int NotebookLine::getLeftMargin() const { return kind == lineCommand ? 5 : 20; }

// A command line that ends in "..." continues on the next command line.
static int endsWithDots(const NotebookLine* line) { return line->text.endsWith("..."); }

// The first line of the multi-line command holding `line`; `cursor` set
// when the walk meets the cursor line.
static const NotebookLine* walkToCommandStart(const NotebookLine* line, const NotebookLine* c,
                                              bool& metCursor) {
    // Climbs while the line above is a command line that continues onto this one; `c` is the
    // cursor line.
    while (line->previous && line->previous->kind == lineCommand && endsWithDots(line->previous)) {
        line = line->previous;
        if (line == c) metCursor = true;
    }
    return line;
}

// Walks down over the rest of the command; true when it meets the cursor.
static bool restOfCommandMeets(const NotebookLine* line, const NotebookLine* c) {
    // Walks down only while the current line continues and the next line is a command line.
    while (endsWithDots(line) && line->next && line->next->kind == lineCommand) {
        line = line->next;
        if (line == c) return true;
    }
    return false;
}

static bool startsWithAny(const String& text, const char* const* prefixes) {
    // The prefix list ends with a null pointer.
    for (; *prefixes; prefixes++)
        if (text.matchesAt(0, *prefixes)) return true;
    return false;
}

int NotebookLine::isFolded() const {
    KALIX_CHECK_HELD(textLock);
    const NotebookLine* c = editor->cursor().getLine();
    // A ">//" command directly under a comment is hidden, unless the cursor is on it.
    if (kind == lineCommand && this != c && (text.equals(">//") || text.equals("> //")) &&
        previous && previous->kind == lineComment)
        return 1;
    if (kind == lineComment && text.matchesAt(0, "latexformat: ")) return 1;
    int foldAll = editor->options().foldAllMultilines;
    // With fold-all on, the first line of a multi-line command stays shown, and the lines after it
    // fold unless the cursor is on any line of the command. For ">a ...", "b ...", "c" with the
    // cursor elsewhere, "b ..." and "c" fold.
    if (foldAll && kind == lineCommand) {
        if (this == c) return 0;
        bool met = false;
        const NotebookLine* first = walkToCommandStart(this, c, met);
        if (met || first == this) return 0;
        return restOfCommandMeets(this, c) ? 0 : 1;
    }
    // Function body lines fold unless the cursor is on one of the body lines above or on the
    // header; they never fold while a body is edited in place (state 2).
    if (kind == lineFunctionBody && this != c && getIntCell(functionEntryState) != 2) {
        const NotebookLine* line = this;
        while (line->previous && line->previous->kind == lineFunctionBody) {
            line = line->previous;
            if (line == c) return 0;
        }
        const NotebookLine* header = line->previous;
        if (header == c) return 0;
        if (foldAll) return 1;
        if (header && header->kind == lineCommand &&
            (header->text.matchesAt(0, ">%+ ") || header->text.matchesAt(0, ">%% ")))
            return 1;
    }
    // When the command's first line begins ">%% " or ">%+ ", its lines fold, that first line
    // included, unless the cursor is on the command; a line that itself begins ">%+ " stays shown.
    if (kind == lineCommand && this != c && !text.matchesAt(0, ">%+ ")) {
        bool met = false;
        const NotebookLine* first = walkToCommandStart(this, c, met);
        if (met) return 0;
        if (first->text.matchesAt(0, ">%% ") || first->text.matchesAt(0, ">%+ "))
            return restOfCommandMeets(this, c) ? 0 : 1;
    }
    static const char* const formulaMarkers[] = {
        "image: ", "latex: ", "&latex: ", "maxima: ", "mathjax: ", "&mathjax: ", nullptr};
    // A formula or image marker comment folds when the line below it is a picture row.
    if (kind == lineComment && next && next->image && startsWithAny(text, formulaMarkers)) return 1;
    return 0;
}

// Rounds half up for the non-negative heights it is used on.
static int rounded(double value) { return int(value + 0.5); }

int NotebookLine::getRowHeight() const {
    KALIX_CHECK_HELD(textLock);
    int h = editor->getTextLineHeight();
    if (isFolded()) {
        // A folded command keeps only its last line, at half height (10 for h = 20), and its
        // continuation lines take no height.
        if (kind == lineCommand) return endsWithDots(this) ? 0 : rounded(h * 0.5);
        return 0;
    }
    if (kind == lineComment && !image) {
        if (heading) return 2 * h;
        if (text.matchesAt(0, "** ")) return rounded(h * 1.5);
        if (text.matchesAt(0, "%% ")) return 0;
    }
    bool nextDiffers = next && next->kind != kind;
    // Only the last row of a picture carries its height, less the rows above it. For h = 20, a
    // picture 100 high, imageRow 4 and a different kind below: 100 + 10 - 80 = 30.
    bool lastRowOfPicture = image && !(next && next->image == image && next->imageRow > 0);
    if (lastRowOfPicture) {
        double factor = editor->options().magnifyMode ? 1.2 : 1.0;
        return rounded(image->getHeight() * factor) + (nextDiffers ? h / 2 : h / 3) - h * imageRow;
    }
    // A change of kind below adds half a row: 30 for h = 20.
    return nextDiffers ? h * 3 / 2 : h;
}

// --- the editor ---------------------------------------------------------------------

NotebookEditor::NotebookEditor(NotebookHost* host, NotebookMetrics* metrics)
    : host(host), metrics(metrics), doc(this) {
    // A missing host or metrics object is replaced by a default one that this editor owns for its
    // lifetime.
    if (!this->host) {
        ownHost = std::make_unique<NotebookHost>();
        this->host = ownHost.get();
    }
    if (!this->metrics) {
        ownMetrics = std::make_unique<FixedMetrics>();
        this->metrics = ownMetrics.get();
    }
    // The cursor and the top of the view both start on the document's first line.
    cur.setLine(doc.getFirstLine());
    shown.setTopLine(doc.getFirstLine());
}

NotebookEditor::~NotebookEditor() {
    // Clears the global so it no longer points at a destroyed editor.
    if (notebookEditor == this) notebookEditor = nullptr;
}

NotebookLine* NotebookEditor::newLineAfter(NotebookLine* after, const char* text, int kind) {
    return doc.newLineAfter(after, text, kind);
}

NotebookLine* NotebookEditor::newLineBefore(NotebookLine* before, const char* text, int kind) {
    return doc.newLineBefore(before, text, kind);
}

void NotebookEditor::deleteNotebookLine(NotebookLine* line) {
    TextLockHold hold(*this, "delete line");
    // The next line is preferred; the neighbour is null when this was the only line.
    NotebookLine* neighbour = line->next ? line->next : line->previous;
    // The view and the cursor move off the line before the document frees it.
    shown.lineDeleted(line, neighbour);
    cur.lineDeleted(line, neighbour);
    doc.deleteLine(line);
    if (!doc.getFirstLine()) {
        // Clearing always leaves one empty line.
        NotebookLine* empty = doc.restart();
        shown.setTopLine(empty);
        cur.setLine(empty);
        cur.setColumn(0);
    }
}

void NotebookEditor::setFilePath(const char* path) {
    doc.setFilePath(path);
    host->filePathChanged(doc.getFilePath().c_str());
}

// After findFileName, any remaining directory part and the last extension are dropped:
// "notes.v1.txt" gives "notes.v1", while ".profile" stays whole because its dot is at position 0.
std::string NotebookEditor::notebookNameOf(const std::string& filePath) {
    if (filePath.empty()) return "New Notebook";
    String name(filePath.c_str());
    std::string base = name.findFileName();
    size_t slash = base.rfind('/');
    if (slash != std::string::npos) base.erase(0, slash + 1);
    size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0) base.erase(dot);
    return base;
}

void NotebookEditor::clearNotebook() {
    {
        // The block ends the hold before invalidate and the changed flag, so the queued messages
        // are shown first and those calls run outside this hold.
        TextLockHold hold(*this, "clear");
        shown.setFollowCursor(1);
        // The anchor and the selection go with the lines.
        cur = NotebookCursor();
        NotebookLine* empty = doc.restart();
        shown.setTopLine(empty);
        cur.setLine(empty);
        unmarkAll();
        utf8WithoutMark = false;
    }
    invalidate();
    setNotebookChanged(0);
}

void NotebookEditor::setNotebookChanged(int flag) {
    // The host is told only when setChanged reports that the flag changed.
    if (doc.setChanged(flag)) host->changedFlagShown(doc.isChanged());
}

void NotebookEditor::measureLineHeight() { shown.measure(*metrics); }

int NotebookEditor::getTextLineHeight() {
    // A height of 0 means not yet measured; the first query measures it.
    if (shown.getLineHeight() == 0) measureLineHeight();
    return shown.getLineHeight();
}

int NotebookEditor::countCommandLines() {
    TextLockHold hold(*this, "count lines");
    int count = 0;
    for (NotebookLine* line = doc.getFirstLine(); line; line = line->next)
        if (line->kind == lineCommand) count++;
    return count;
}

void NotebookEditor::resumeInterpreter() {
    host->resumeInterpreter();
    setNotebookChanged(1);
}

int NotebookEditor::startsSection(const NotebookLine* line) const {
    if (line->kind != lineCommand) return 0;
    // A command that is empty or only ">" always starts a section.
    if (line->text.length() <= 1) return 1;
    const NotebookLine* comment = nullptr;
    // Finds the topmost line of the comment block directly above; that line decides: empty, a
    // heading or a "---" rule.
    for (const NotebookLine* p = line->previous; p && p->kind == lineComment; p = p->previous)
        comment = p;
    if (!comment) return 0;
    return comment->text.isStringEmpty() || comment->heading || comment->text.matchesAt(0, "---");
}

int NotebookEditor::isBlankCommand(const char* text) {
    // Null or at most one character counts as blank, as does any text that begins with a character
    // followed by "//", such as ">//".
    if (!text || std::strlen(text) <= 1) return 1;
    return text[1] == '/' && text[2] == '/';
}

int NotebookEditor::isSymbolicAtCursor() const {
    const char* text = cur.getLine()->text.getText();
    int length = cur.getLine()->text.length();
    int start = getIntCell(inputStartColumn);
    // A ":" right where the typed command starts makes the line symbolic.
    if (start < length && text[start] == ':') return 1;
    bool afterBlank = false;
    // Scans back from the cursor, or from the last character when the cursor is at the end. Before
    // the first blank any "&" counts; past a blank only "&=" does. For ">a &= b" with the cursor
    // at the end, the scan passes " " and finds "&" followed by "=".
    for (int i = cur.getColumn() < length ? cur.getColumn() : length - 1; i >= start && i >= 0;
         i--) {
        if (!afterBlank) {
            if (text[i] == '&') return 1;
            if (text[i] == ' ') afterBlank = true;
        } else if (text[i] == '&' && text[i + 1] == '=') {
            return 1;
        }
    }
    return 0;
}

int NotebookEditor::isWordChar(int character) {
    return isLetterCode(character) || (character >= '0' && character <= '9') || character == '%' ||
           character == '$';
}

int NotebookEditor::hasUtf8Bom(const char* text) {
    return text && std::strncmp(text, "\xEF\xBB\xBF", 3) == 0;
}

void NotebookEditor::startNewNotebook() {
    host->stopStatusHelpTimer();
    clearNotebook();
    makeNewPrompt();
    // A new notebook has no file: a plain save must not overwrite the last.
    setFilePath("");
    doc.setSavedImageFiles({});
    // The changed flag is cleared last, after the prompt is made.
    setNotebookChanged(0);
}

void NotebookEditor::clearTextWindow() {
    clearNotebook();
    host->stopStatusHelpTimer();
}

// --- small helpers --------------------------------------------------------------

std::string expandTabs(const char* text, int length) {
    std::string out;
    out.reserve(size_t(length));
    const bool utf8 = codePageIsUtf8();
    // Counts characters rather than bytes, so a tab after a UTF-8 character lines up by what is
    // seen.
    size_t column = 0;  // characters written
    for (int i = 0; i < length;) {
        if (text[i] == '\t') {
            // Pads to the next multiple of 4: at column 2 two blanks, at column 4 four.
            out.append(4 - column % 4, ' ');
            column += 4 - column % 4;
            i++;
            continue;
        }
        // At least one byte per step, so the loop always advances; the min below keeps a sequence
        // cut short at the end from reading past `length`.
        int bytes = std::max(1, characterLength(text + i, utf8));
        out.append(text + i, size_t(std::min(bytes, length - i)));
        column++;
        i += bytes;
    }
    return out;
}

int isNumberChar(int character) {
    return (character >= '0' && character <= '9') || character == '.';
}

}  // namespace kalix
