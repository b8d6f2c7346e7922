/*
 * Runs the notebook's main window: it sizes fonts and the text area, paints the notebook into an
 * offscreen image, turns keys, mouse and scroll-bar events into notebook edits, and drives the
 * timers that keep it current. Most steps take the notebook lock with a try-lock, and when the
 * lock is busy the work is only marked (redrawPending, sizePending, waitingKeys). The 100 ms short
 * timer retries the marked work later. Calls from other threads go to the GUI thread through
 * postedToGui or postToWindow, and textsMutex guards the path and status texts that several
 * threads read. The constructor publishes this window and its editor through the globals, and the
 * destructor withdraws them after the recovery copying has stopped.
 */
#include "gui/text_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/settings.h"
#include "base/text.h"
#include "graphics/crop_area.h"
#include "gui/dialogs.h"
#include "gui/file_menu_commands.h"
#include "gui/graphics_commands.h"
#include "gui/graphics_window.h"
#include "gui/gui_bridge.h"
#include "gui/kalix_menu.h"
#include "gui/notebook_painting.h"
#include "gui/notebook_picture_service.h"
#include "gui/notebook_recovery.h"
#include "interpreter/state.h"
#include "interpreter/state_snapshot.h"
#include "notebook/help.h"
#include "notebook/help_database.h"
#include "notebook/line_editor.h"
#include "platform/host.h"

namespace kalix {

// The one live text window; set by the constructor, and cleared by the destructor only while it
// still points at that window.
TextWindow* textWindow = nullptr;

namespace {

// Colour painted around a second instance's text area, under the offscreen image.
const Rgb secondInstanceBorder{200, 200, 200};
const char computingHint[] = ">>> Computing. Press ESC to abort.";

int rounded(double value) { return int(value + 0.5); }

// Compares only the first strlen(prefix) characters; a text shorter than the prefix never matches.
bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Characters of a name for the status-line help, by code.
bool isHelpNameChar(int code) {
    // Letters, digits and underscore make up a name that the status-line help looks up.
    return isLetterCode(code) || (code >= '0' && code <= '9') || code == '_';
}

}  // namespace

// The initial client size comes from the wtext and htext settings; the globals are set before any
// sizing or title call.
TextWindow::TextWindow(InterpreterLink& link)
    : StandardWindow("", intSetting("wtext"), intSetting("htext"), WindowStyle{true, true, true}),
      link(link),
      statusLine(*this),
      editor(this, this) {
    notebookEditor = &editor;
    textWindow = this;
    setCaretWanted(1);
    // Set here as well because applySizes returns without touching anything when the notebook lock
    // is busy.
    textAreaWidth = getClientWidth() - 2 * textOffset();
    textAreaHeight = getClientHeight() - 2 * textOffset();
    applySizes();
    updateWindowTitle();
    startShortTimer();
    // Repeating timer for the recovery copy; its ticks go to keepRecoveryCopy in onTimer.
    recoveryTimer = std::make_unique<WindowTimer>(*this, recoveryCopyInterval(), recoveryTimerId);
}

TextWindow::~TextWindow() {
    // No copy starts any more, and the one being written ends before the
    // notebook goes.
    recoveryTimer.reset();
    endWindowSaveWorker(editor);
    // Each global is cleared only if it still points here, so a newer window's pointers stay.
    if (textWindow == this) textWindow = nullptr;
    if (notebookEditor == &editor) notebookEditor = nullptr;
}

// A second instance draws its text area 10 pixels in, inside a border.
int TextWindow::textOffset() const { return secondInstance ? 10 : 0; }

// --- sizes and fonts -------------------------------------------------------------------------

void TextWindow::onSized() {
    // Marked before trying, so that when applySizes cannot get the lock, the short tick,
    // redrawText or the next key applies the sizes later.
    sizePending = 1;
    applySizes();
    // The picture inside follows the window once the resizing pauses.
    if (graphicsInTextWindow && graphicsWindow) graphicsWindow->onSized();
}

// Minimised, the notebook takes its picture's window along; restored, it
// brings it back. A picture inside the notebook has no window to move.
void TextWindow::onSizeState(int state) {
    if (graphicsInTextWindow || !graphicsWindow) return;
    if (state == sizeMinimized)
        graphicsWindow->hideWindow();
    else if (state == sizeRestored)
        graphicsWindow->showWindow();
}

// Returns false and leaves sizePending set when another thread holds the notebook. With textfont
// 12 in magnify mode: normal 14, bold round(13 * 1.2) = 16, heading round(12 * 1.2 * 4 / 3) =
// round(19.2) = 19.
bool TextWindow::applySizes() {
    TextLockHold hold(editor, "sized", std::try_to_lock);
    if (!hold.owns()) return false;
    sizePending = 0;
    double scale = magnifyMode ? 1.2 : 1.0;
    // A setting outside the allowed range is pulled to the nearest bound.
    int size = std::clamp(intSetting("textfont"), smallestTextFont, largestTextFont);
    std::string face = textSetting("textfontname");
    fonts.normal = {face, rounded(size * scale), 400};
    fonts.bold = {face, rounded((size + 1) * scale), 700};
    fonts.heading = {face, rounded(size * scale * 4 / 3), 700};
    measure = measureFont(fonts.normal);
    // At least 1 pixel each way, so a tiny client still gets a valid offscreen size.
    textAreaWidth = std::max(1, getClientWidth() - 2 * textOffset());
    textAreaHeight = std::max(1, getClientHeight() - 2 * textOffset());
    // The width of 'x' is the divisor below, kept at 1 or more.
    int average = std::max(1, measure.widths['x']);
    // Characters per line: 70 with fixlinelength, else the area less 20 pixels on each side
    // divided by the width of 'x', at least 10. An 800-pixel area with 8-pixel 'x' gives (800 -
    // 40) / 8 = 95.
    int length =
        intSetting("fixlinelength") ? 70 : std::max(10, (textAreaWidth - 2 * 20) / average);
    if (length != lineLength) lineLength = length;
    // Measured with 'm' rather than 'x', so it can exceed the area: 95 lines of 12-pixel 'm' give
    // 1140 pixels.
    pixelWidth = measure.widths['m'] * lineLength;
    // Lines are laid out again for the new fonts and line length.
    editor.relayout();
    return true;
}

// --- repainting ----------------------------------------------------------------------------------

void TextWindow::invalidate() {
    redrawPending = 1;
    // Other threads only mark the notebook; the short tick paints it for them.
    if (isGuiThread()) repaintSoon();
}

// Edits made on the GUI thread are shown at once (after the event that made
// them); the computation thread's changes wait for the 100 ms tick.
void TextWindow::repaintSoon() {
    // At most one repaint is queued at a time; the flag is cleared before drawing, so a change
    // made during the redraw queues a new one.
    if (repaintQueued.exchange(1)) return;
    postToWindow([this] {
        repaintQueued = 0;
        if (redrawPending) redrawText();
    });
}

// Paints the visible lines into the offscreen image, then places the caret and the scroll bars and
// asks the window to repaint. When the lock is busy it keeps redrawPending set and returns false,
// for the short tick to retry.
bool TextWindow::redrawText() {
    TextLockHold hold(editor, "redraw", std::try_to_lock);
    if (!hold.owns()) {
        redrawPending = 1;
        return false;
    }
    redrawPending = 0;
    // Sizes deferred by a busy lock are applied before painting.
    if (sizePending) applySizes();
    // The offscreen image is rebuilt only when the text area's size has changed.
    if (!offscreen || offscreen->width() != textAreaWidth || offscreen->height() != textAreaHeight)
        offscreen = OffscreenImage::make(textAreaWidth, textAreaHeight);
    // Decoded pictures are cached by the picture's address; the weak pointer must still lock to
    // the same picture, so a new picture at a freed address is not shown with old pixels. In
    // magnify mode a row's large image is used when it has one.
    auto pictureSource = [this](const NotebookLine& row, int width,
                                int height) -> std::shared_ptr<WindowImage> {
        const std::shared_ptr<NotebookPicture>& shown =
            magnifyMode && row.largeImage ? row.largeImage : row.image;
        auto found = pictures.find(shown.get());
        if (found != pictures.end() && found->second.first.lock() == shown) {
            const std::shared_ptr<WindowImage>& kept = found->second.second;
            // A cached null (a decode that failed) is returned as well, so it is not decoded again
            // on each redraw.
            if (!kept || (kept->width() == width && kept->height() == height)) return kept;
        }
        // Entries for pictures that are gone are dropped only on a cache miss, just before the new
        // decode.
        std::erase_if(pictures, [](const auto& entry) { return entry.second.first.expired(); });
        std::shared_ptr<WindowImage> pixels = decodeImage(shown->pngBytes(), width, height);
        pictures[shown.get()] = {shown, pixels};
        return pixels;
    };
    // At most two passes: the second repaints after the view has scrolled sideways to the caret.
    for (int pass = 0; pass < 2; pass++) {
        {
            auto surface = offscreen->paint();
            NotebookPainter painter(editor, *surface, fonts, pixelWidth, pictureSource);
            painter.drawVisibleLines(nullptr);
        }
        editor.setCaret();
        // The view follows the caret sideways.
        int x = editor.view().getCaretX(), width = textAreaWidth;
        // With an 800-pixel area, the caret is outside beyond x = 720, or before x = 80 while
        // scrolled. At x = 760 and scroll 0 the new scroll is 0 + 760 - 400 = 360, which puts the
        // caret mid-area.
        bool outside =
            x > width * 9 / 10 || (x < width / 10 && editor.view().getHorizontalScroll() > 0);
        // Stops after the second pass, when the view does not follow the cursor, or when the caret
        // is already in view.
        if (pass > 0 || !editor.view().getFollowCursor() || !outside) break;
        editor.view().setHorizontalScroll(
            std::max(0, editor.view().getHorizontalScroll() + x - width / 2));
    }
    // The caret is shifted by the border width so it lands on the text of a second instance.
    placeCaret(textOffset());
    updateScrollBars();
    // Counts every redraw that finished.
    repaintCount++;
    invalidateWindow();
    return true;
}

void TextWindow::placeCaret(int offset) {
    // The caret's place and size both come from the editor's view, moved by the given border
    // offset.
    moveCaret(editor.view().getCaretX() + offset, editor.view().getCaretY() + offset);
    resizeCaret(editor.view().getCaretWidth(), editor.view().getCaretHeight());
}

void TextWindow::updateScrollBars() {
    setScrollPosition(scrollVertical, editor.verticalBarPosition());
    setScrollPosition(scrollHorizontal, editor.horizontalBarPosition());
}

// Only copies the offscreen image onto the window; the notebook itself is painted in redrawText.
void TextWindow::onRedraw(WindowSurface& surface) {
    // The picture over the notebook: without the caret, the whole client
    // area.
    if (graphicsWindow && graphicsWindow->coversText()) {
        if (isCaretShown()) {
            hideCaret();
            caretHiddenForPicture = 1;
        }
        graphicsWindow->onRedraw(surface);
        return;
    }
    if (caretHiddenForPicture) {
        caretHiddenForPicture = 0;
        // The caret returns only while keys are waited for.
        if (getIntCell(keyWaitFlag)) showCaret();
    }
    // A missing or stale image is painted now; if the lock is busy the old image, or the plain
    // background, is shown.
    if (!offscreen || offscreen->width() != textAreaWidth || offscreen->height() != textAreaHeight)
        redrawText();
    int offset = textOffset();
    // The border colour fills the whole surface first, and the image then covers all but the
    // border.
    if (offset) surface.fill(0, 0, surface.width(), surface.height(), secondInstanceBorder);
    if (offscreen) {
        surface.drawImage(*offscreen, offset, offset, offscreen->width(), offscreen->height());
        // A window grown before the next repaint shows the background.
        int right = offset + offscreen->width(), bottom = offset + offscreen->height();
        surface.fill(right, 0, surface.width() - right, surface.height(), notebookTextColour(4));
        surface.fill(0, bottom, surface.width(), surface.height() - bottom, notebookTextColour(4));
    } else {
        surface.fill(0, 0, surface.width(), surface.height(), notebookTextColour(4));
    }
}

// --- keys
// ------------------------------------------------------------------------------------------

int TextWindow::takeEscape() {
    // Takes a pending Escape atomically: keyCode is cleared and editEscape returned only when it
    // held Escape; any other code is left untouched.
    int expected = editEscape;
    return keyCode.compare_exchange_strong(expected, 0) ? editEscape : 0;
}

int TextWindow::translateKey(int character) const {
    // Only codes 32 to 127 are mapped, and a zero entry, or no table at all, leaves the character
    // as it is.
    if (!keyTable || character < 32 || character > 127) return character;
    return keyTable[size_t(character)] ? keyTable[size_t(character)] : character;
}

// The table is allocated and zeroed before the file is opened, so a missing file leaves an
// all-identity table and returns 0. Each line maps its first byte to the character that follows
// it.
int TextWindow::loadKeyTable(const char* fileName) {
    keyTable = std::make_unique<int[]>(128);
    std::fill(keyTable.get(), keyTable.get() + 128, 0);
    FILE* file = std::fopen(fileName, "r");
    if (!file) return 0;
    char line[16];
    // Reads at most 14 characters of each line into the 16-byte buffer.
    while (std::fgets(line, 15, file)) {
        auto first = static_cast<unsigned char>(line[0]);
        // Reading stops at the first line that starts with a control or non-ASCII byte, an empty
        // line ('\n') among them.
        if (first < 32 || first > 127) break;
        // The second character of the line, in the code page.
        int second = characterCode(line + 1, codePageIsUtf8());
        // A line with no second character gives a code below 32 and maps nothing.
        if (second >= 32) keyTable[first] = second;
    }
    std::fclose(file);
    return 1;
}

void TextWindow::onKey(int event, int character, int key) {
    // Deferred sizes are applied so that the key acts on the current layout.
    if (sizePending) applySizes();
    bool escape = (event == keyEventCharacter && character == 27) ||
                  (event == keyEventPressed && key == windowKeyCancel);
    // While LaTeX renders a comment's formula the keys wait; Escape ends it.
    if (formulaRendering()) {
        if (escape) storeEscape();
        return;
    }
    // While a crop area is chosen a key ends the choice: Return keeps the
    // area, another character drops it; other keys raise the graphics.
    if (cropMode && (event & 2)) {
        keyTranslateArmed = 0;
        if (event != keyEventCharacter) {
            if (graphicsWindow && !graphicsInTextWindow) graphicsWindow->raiseWindow();
        } else if (character == 13) {
            finishCropMode();
        } else {
            cancelCropMode();
        }
        return;
    }
    TextLockHold hold(editor, "key", std::try_to_lock);
    if (!hold.owns()) {
        // Escape is never dropped: it stops the computation without the lock.
        // Another key that finds the notebook busy (a save or the recovery
        // copy reading it) waits for the next tick, behind the keys before it.
        if (escape)
            storeEscape();
        else if (waitingKeys.size() < maxWaitingKeys)
            waitingKeys.push_back({event, character, key});
        return;
    }
    // Keys queued earlier go first, so the order of typing is kept.
    typeWaitingKeys();
    handleKey(event, character, key);
}

void TextWindow::typeWaitingKeys() {
    // Replays the queue in arrival order; when the lock is busy the keys stay queued for the next
    // tick.
    TextLockHold hold(editor, "key", std::try_to_lock);
    if (!hold.owns()) return;
    while (!waitingKeys.empty()) {
        WaitingKey next = waitingKeys.front();
        waitingKeys.pop_front();
        handleKey(next.event, next.character, next.key);
    }
}

void TextWindow::handleKey(int event, int character, int key) {
    // A released Control toggles keyTranslateArmed, so tapping Control and then typing a character
    // translates that one character through the key table.
    if (event == keyEventReleased && key == windowKeyControl)
        keyTranslateArmed = !keyTranslateArmed;
    // Only events with bit 2 set go on to act.
    if (!(event & 2)) return;
    if (key == windowKeyControl) return;
    // Shift drops a pending translation without acting.
    if (key == windowKeyShift) {
        keyTranslateArmed = 0;
        return;
    }
    int code = 0;
    bool replaced = false;
    bool cursorKey = false;
    if (event == keyEventCharacter) {
        if (keyTranslateArmed) {
            character = translateKey(character);
            keyTranslateArmed = 0;
        }
        // Tab and Return get edit codes, Ctrl+Space becomes a no-break space with code 0, and
        // other characters keep code 0.
        if (character == 9) {
            code = editTab;
        } else if (character == 13) {
            code = editReturn;
        } else if (character == ' ' && isControlDown()) {
            character = noBreakSpaceChar;
        } else if (character == 27) {
            escapeTyped(character, code);
            if (code < 0) return;  // Escape in a function body sends nothing
        }
        // For a virtual key the character passed on is the typedChar that virtualKey set: 1 for
        // Up, 2 for Down, else 0.
        typedChar = character;
        storeKeyCode(code);
    } else {
        virtualKey(key, code, replaced);
        cursorKey = key == windowKeyUp || key == windowKeyDown || key == windowKeyLeft ||
                    key == windowKeyRight || key == windowKeyHome || key == windowKeyEnd ||
                    key == windowKeyPageUp || key == windowKeyPageDown;
        storeKeyCode(code);
        character = typedChar;
    }
    // A replaced key has already acted on the notebook. Otherwise it goes to the line editor while
    // a line is waited for, or ends a user wait.
    if (!replaced) {
        if (getIntCell(inputWaiting)) {
            // Shift extends the selection only with a cursor key.
            editor.setShiftAnchor(cursorKey && isShiftDown());
            lineEditor.handleKey(editor, character, code);
            startStatusHelpTimer();
        } else if (getIntCell(userWaitFlag)) {
            link.resumeInterpreter();
        }
    }
    // Any key that gets this far cancels a running wait timer.
    waitTimer.reset();
}

// An Escape not yet seen by a computation stays: a key typed after it must
// not take it away.
void TextWindow::storeKeyCode(int code) {
    // While a line is waited for, the Escape code may be overwritten.
    if (keyCode.load() == editEscape && !getIntCell(inputWaiting)) return;
    keyCode = code;
}

// Escape: leaves a function edited in place, ends a body read line by line
// on an empty body line, and else stops the computation.
void TextWindow::escapeTyped(int& character, int& code) {
    // State 2 with a line waited for sends Escape on to the line editor. State 1 turns Escape into
    // Return when endFunctionLine succeeds. Inside a function body code -1 makes handleKey drop
    // the key.
    int entry = getIntCell(functionEntryState);
    bool waiting = getIntCell(inputWaiting);
    if (entry == 2 && waiting) {
        code = editEscape;
        character = 27;
    } else if (entry == 1 && waiting && editor.endFunctionLine()) {
        code = editReturn;
    } else if (waiting && editor.isCursorInFunctionBody()) {
        code = -1;
    } else {
        code = editEscape;
        character = 27;
    }
}

// The code of a virtual key; while the interpreter waits for a line some
// keys act on the notebook themselves (`replaced`).
void TextWindow::virtualKey(int key, int& code, bool& replaced) {
    bool ctrl = isControlDown(), shift = isShiftDown();
    bool waiting = getIntCell(inputWaiting);
    // Reset for every virtual key, and only Up and Down set it again.
    typedChar = 0;
    switch (key) {
        case windowKeyUp:
        case windowKeyDown:
            typedChar = key == windowKeyUp ? 1 : 2;
            code = key == windowKeyUp ? editUp : editDown;
            // With Control, Up and Down only send their codes and do not move the cursor.
            if (waiting && !ctrl) {
                editor.setShiftAnchor(shift);
                if (key == windowKeyUp)
                    editor.moveLineUp();
                else
                    editor.moveLineDown();
                // The bracket highlight is refreshed only without Shift.
                if (!shift) editor.highlightMatchingBracket();
                replaced = true;
            }
            break;
        case windowKeyLeft:
            code = ctrl ? editWordLeft : editLeft;
            break;
        case windowKeyRight:
            code = ctrl ? editWordRight : editRight;
            break;
        case windowKeyCancel:
            code = editEscape;
            break;
        case windowKeyDelete:
        case windowKeyBackspace:
            code = key == windowKeyDelete ? editDelete : editBackspace;
            // The selection is deleted here only when it exists, lies on the cursor's line and no
            // bracket match is shown; otherwise the key goes through as a code.
            if (waiting && editor.cursor().getSelectionFirst() &&
                editor.isSelectionOnCursorLine() && !editor.isBracketMatchShown()) {
                editor.deleteSelection();
                replaced = true;
            }
            break;
        case windowKeyEnd:
            code = editEnd;
            // Ctrl+End and Ctrl+Home jump whether or not a line is waited for.
            if (ctrl) {
                editor.gotoTextEnd();
                replaced = true;
            } else if (waiting && getIntCell(functionEntryState) == 1) {
                // An empty body line ends the function; End then shows it.
                editor.endFunctionLine();
            }
            break;
        case windowKeyHome:
            code = editHome;
            if (ctrl) {
                editor.gotoTextStart();
                replaced = true;
            }
            break;
        case windowKeyInsert:
            code = editInsert;
            break;
        case windowKeyPageUp:
        case windowKeyPageDown:
            code = key == windowKeyPageUp ? editPageUp : editPageDown;
            if (waiting) {
                editor.setShiftAnchor(shift);
                if (key == windowKeyPageUp)
                    editor.pageUp(ctrl);
                else
                    editor.pageDown(ctrl);
                replaced = true;
            }
            break;
        default:
            // F1 to F10 map to consecutive codes, so F3 gives editF1 + 2; any other key leaves
            // code 0.
            if (key >= windowKeyF1 && key < windowKeyF1 + 10) code = editF1 + (key - windowKeyF1);
            break;
    }
}

// --- the mouse
// ----------------------------------------------------------------------------------------

void TextWindow::onMouse(int x, int y, int event) {
    // Over the picture the mouse is the picture's (mouse waits, crop).
    if (graphicsInTextWindow && graphicsOverText && graphicsWindow)
        return graphicsWindow->onMouse(x, y, event);
    // The notebook takes the mouse only while a line is waited for and no formula is rendering.
    if (!getIntCell(inputWaiting) || formulaRendering()) return;
    TextLockHold hold(editor, "mouse", std::try_to_lock);
    if (!hold.owns()) return;
    // Window coordinates become text-area coordinates past a second instance's border.
    x -= textOffset();
    y -= textOffset();
    switch (event) {
        case mouseLeftDown: {
            editor.unmarkAll();
            LinePosition point = editor.lineAtPoint(x, y);
            editor.startDrag(x, y);
            // A drag starts only on a text line, not on a picture line or empty space.
            dragging = point.line && !point.line->image ? 1 : 0;
            editor.getHost().invalidate();
            break;
        }
        case mouseMove:
            if (!dragging) break;
            lastDragX = x;
            lastDragY = y;
            // Above or below the text area a 20 ms timer scrolls instead (dragScroll), created
            // once for the whole time outside; coming back inside stops it.
            if (y < 0 || y > textAreaHeight) {
                if (!dragScrollTimer)
                    dragScrollTimer = std::make_unique<WindowTimer>(*this, 20, dragScrollTimerId);
                dragDirection = y < 0 ? -1 : 1;
            } else {
                dragScrollTimer.reset();
                dragDirection = 0;
                editor.dragTo(x, y);
            }
            break;
        case mouseLeftUp:
            // A release stops the scroll timer even when no drag is running.
            dragScrollTimer.reset();
            dragDirection = 0;
            if (dragging) {
                editor.endDrag(x, y);
                dragging = 0;
                editor.showCursorLine();
                invalidate();
            }
            break;
        case mouseLeftDouble:
            selectWordAt(x, y);
            break;
        default:
            break;
    }
}

// A double click selects the word under the point: a whole link line, the
// file of a ">load " command, a number, a name, or the run between names.
void TextWindow::selectWordAt(int x, int y) {
    LinePosition point = editor.lineAtPoint(x, y);
    NotebookLine* line = point.line;
    if (!line || line->image) return;
    const std::string text = line->text.getText();
    int length = int(text.size());
    int start = 0, end = length;
    // Link comment lines select from column 0, and ">load " commands from column 1, to the end of
    // the line.
    if (line->kind == lineComment &&
        (startsWith(text, "http") || startsWith(text, "See:") || startsWith(text, "see:"))) {
        start = 0;
    } else if (line->kind == lineCommand && startsWith(text, ">load ")) {
        start = 1;
    } else {
        // Whole characters, classed by their codes.
        int column = line->characterStart(std::min(point.column, length > 0 ? length - 1 : 0));
        auto kindAt = [line](int i) {
            int c = line->characterAt(i);
            // Class 1 is a number character, 2 a word character, 0 anything else.
            return isNumberChar(c) ? 1 : NotebookEditor::isWordChar(c) ? 2 : 0;
        };
        int kind = length ? kindAt(column) : 0;
        auto same = [&](int i) {
            int k = kindAt(i);
            // A number run stops at letters, but a word run also takes digits: in "x12" clicking
            // '1' selects "12", while clicking 'x' selects "x12".
            return kind == 1 ? k == 1 : kind == 2 ? k != 0 : k == 0;
        };
        start = column;
        end = line->nextColumn(column);
        while (start > 0 && same(line->previousColumn(start))) start = line->previousColumn(start);
        while (end < length && same(end)) end = line->nextColumn(end);
    }
    // An empty span selects nothing.
    if (end <= start) return;
    // Anchoring, marking and clearing the anchor in this order leave the span marked without a
    // drag anchor.
    editor.cursor().setAnchor(line, start);
    editor.markTo(line, end);
    editor.cursor().clearAnchor();
}

// --- timers --------------------------------------------------------------------------------

// Other threads have the GUI thread run it; true when posted.
bool TextWindow::postedToGui(std::function<void()> job) {
    // The timer methods post a call of themselves, so each method's body runs only on the GUI
    // thread.
    if (isGuiThread()) return false;
    postToWindow(std::move(job));
    return true;
}

void TextWindow::startWaitTimer(int milliseconds) {
    if (postedToGui([this, milliseconds] { startWaitTimer(milliseconds); })) return;
    // A new timer replaces any running wait timer.
    waitTimer = std::make_unique<WindowTimer>(*this, milliseconds, waitTimerId);
}

void TextWindow::startStatusHelpTimer() {
    // The setting is checked before posting, so with status help off nothing is posted.
    if (!intSetting("statushelp")) return;
    if (postedToGui([this] { startStatusHelpTimer(); })) return;
    statusHelpTimer = std::make_unique<WindowTimer>(*this, 500, statusHelpTimerId);
}

void TextWindow::stopStatusHelpTimer() {
    if (postedToGui([this] { stopStatusHelpTimer(); })) return;
    statusHelpTimer.reset();
}

void TextWindow::startShortTimer() {
    if (postedToGui([this] { startShortTimer(); })) return;
    // Created only once, so calling it again does not restart the 100 ms tick.
    if (!shortTimer) shortTimer = std::make_unique<WindowTimer>(*this, 100, shortTimerId);
}

void TextWindow::stopShortTimer() {
    if (postedToGui([this] { stopShortTimer(); })) return;
    shortTimer.reset();
}

void TextWindow::startBusyTimer() {
    if (postedToGui([this] { startBusyTimer(); })) return;
    busyTimer = std::make_unique<WindowTimer>(*this, 500, busyTimerId);
}

void TextWindow::stopBusyTimer() {
    if (postedToGui([this] { stopBusyTimer(); })) return;
    busyTimer.reset();
}

void TextWindow::onTimer(int id) {
    switch (id) {
        case waitTimerId:
            // The wait timer is one-shot: when it ends, it drops the keys and ends a user wait.
            waitTimer.reset();
            clearKeys();
            if (getIntCell(userWaitFlag)) link.resumeInterpreter();
            break;
        case dragScrollTimerId:
            dragScroll();
            break;
        case statusHelpTimerId:
            // One-shot, 500 ms after a key typed at the input line.
            statusHelpTimer.reset();
            statusHelp();
            break;
        case busyTimerId:
            busyTimer.reset();
            // The hint shows only if the computation still runs after 500 ms.
            if (!getIntCell(inputWaiting)) setStatusText(computingHint);
            break;
        case recoveryTimerId:
            keepRecoveryCopy(editor);
            break;
        case shortTimerId: {
            // The short tick retries the work a busy lock put off: sizes, queued keys, redraws.
            if (sizePending) applySizes();
            if (!waitingKeys.empty()) typeWaitingKeys();
            int running = getIntCell(commandsToRun);
            // Under the picture the notebook waits, unless a wait may end.
            bool covered = graphicsOverText && !getIntCell(userWaitFlag);
            // Redraws are held off while commandsToRun is between 1 and 19, and while the picture
            // covers the notebook.
            if (redrawPending && !(running >= 1 && running <= 19) && !covered) redrawText();
            break;
        }
    }
}

void TextWindow::dragScroll() {
    TextLockHold hold(editor, "drag scroll", std::try_to_lock);
    // Does nothing once the drag has ended and dragDirection is 0.
    if (!hold.owns() || !dragDirection) return;
    if (dragDirection > 0) {
        editor.scrollDown();
        // One line per tick, with the selection carried to the bottom or top row.
        editor.dragTo(lastDragX, textAreaHeight - 1);
    } else {
        editor.scrollUp();
        editor.dragTo(lastDragX, 0);
    }
}

// The help for the name before the cursor, in the status line.
void TextWindow::statusHelp() {
    // The lock is held only to copy the line, column and mode; the help lookup runs without it.
    if (!getIntCell(inputWaiting)) return;
    std::string line;
    int column;
    bool symbolic;
    {
        TextLockHold hold(editor, "status help", std::try_to_lock);
        // Lines of 32766 or more characters get no help.
        if (!hold.owns() || editor.cursor().getLine()->text.length() >= 32766) return;
        line = editor.cursor().getLine()->text.getText();
        column = std::min(editor.cursor().getColumn(), int(line.size()));
        symbolic = editor.isSymbolicAtCursor();
    }
    bool command = startsWith(line, ">");
    // On command lines the leading '>' is never part of the name.
    int first = command ? 1 : 0;
    const char* text = line.c_str();
    bool utf8 = isUtf8Text(text);
    auto before = [text, utf8](int column) {
        return int(previousCharacter(text, size_t(column), utf8));
    };
    int start = column;
    // One '(' right before the cursor is included: in "y:=sin(" with the cursor at 7, start goes
    // to 6, back over "sin" to 3, and stops at '=', giving "sin(".
    if (start > first && line[size_t(start - 1)] == '(') start--;
    while (start > first) {
        int previous = before(start);
        if (isHelpNameChar(characterCode(text + previous, utf8))) {
            start = previous;
        } else if (command && previous - 1 >= first && line[size_t(previous - 1)] == '\\') {
            // An escaped character.
            start = previous - 1;
        } else {
            break;
        }
    }
    std::string name = line.substr(size_t(start), size_t(column - start));
    std::string help;
    // Fixed hints take precedence: any ">>" line, and ">function" lines with the cursor in the
    // first 10 columns.
    if (startsWith(line, ">>")) {
        help = ">>> Enter a Yacas command!";
    } else if (startsWith(line, ">function") && column < 10) {
        help = ">>> Press F9 to edit the function";
    } else if (!name.empty() && name != "(") {
        // Symbolic input or Maxima mode looks the name up among Maxima names, else in the
        // published interpreter state.
        if (symbolic || currentMaximaMode)
            help = completeMaximaName(name, lineEditor.maximaEntryFor(name)).help;
        else
            help = completeName(name, *publishedStateSnapshot()).hint;
    }
    // Kept so the last help shown can be read back.
    lastHelpText = help;
    kalix::showStatus(*this, help.c_str());
}

// --- scrolling
// ----------------------------------------------------------------------------------------

void TextWindow::onScroll(int bar, int code, int position) {
    // Scroll bars act only while a line or a user wait is waited for.
    if (!getIntCell(inputWaiting) && !getIntCell(userWaitFlag)) return;
    TextLockHold hold(editor, "scroll", std::try_to_lock);
    if (!hold.owns()) return;
    if (bar == scrollVertical) {
        switch (code) {
            case scrollLineUp:
                editor.scrollUp();
                break;
            case scrollLineDown:
                editor.scrollDown();
                break;
            case scrollPageUp:
                editor.pageUp(0);
                break;
            case scrollPageDown:
                editor.pageDown(0);
                break;
            case scrollThumb:
                editor.setScrollFromBar(position);
                break;
        }
    } else {
        int offset = editor.getHorizontalScroll();
        // A line step moves 10 pixels and a page step 100, and a left step at offset 0 does
        // nothing: from offset 5 a line left gives max(0, -5) = 0.
        static const int steps[4] = {-10, 10, -100, 100};
        if (code >= scrollLineUp && code <= scrollPageDown) {
            if (offset == 0 && steps[code] < 0) return;
            editor.setHorizontalScroll(std::max(0, offset + steps[code]));
        } else if (code == scrollThumb) {
            editor.setHorizontalFromBar(position);
        }
        // The horizontal bar is set at once; the vertical one follows at the next redraw through
        // updateScrollBars.
        setScrollPosition(scrollHorizontal, editor.horizontalBarPosition());
    }
    invalidate();
}

// --- closing and messages
// ---------------------------------------------------------------------------------

int TextWindow::onClose() {
    // Once a quit is agreed, later close requests pass without asking again; a refusal asks again
    // next time.
    if (quitAnswer) return 1;
    quitAnswer = link.requestQuit();
    return quitAnswer;
}

void TextWindow::onUserMessage(int code, const char*) {
    switch (code) {
        case messageInterpreterEnded:
            link.exitFromMenu();
            break;
        case messageInputWaitChanged:
            // The caret follows keyWaitFlag only during a user wait.
            if (!getIntCell(userWaitFlag)) break;
            if (getIntCell(keyWaitFlag))
                showCaret();
            else
                hideCaret();
            break;
        case messageRelayout:
            onSized();
            break;
        default:
            break;
    }
}

// --- the notebook's requests
// --------------------------------------------------------------------------------

NotebookOptions TextWindow::options() {
    // The stored settings, with the window's current magnify mode.
    NotebookOptions o = notebookOptionsFromSettings();
    o.magnifyMode = magnifyMode;
    return o;
}

void TextWindow::changedFlagShown(int flag) {
    changedShown = flag;
    updateWindowTitle();
}

void TextWindow::filePathChanged(const char* path) {
    std::string previous;
    {
        // notebookPath and statusText are shared between threads under textsMutex.
        std::lock_guard<std::mutex> lock(textsMutex);
        previous = notebookPath;
        notebookPath = path ? path : "";
    }
    // A notebook read or saved under a new name joins the recent list.
    if (path && *path && previous != path && mainMenu) mainMenu->addRecentFile(path);
    updateWindowTitle();
}

void TextWindow::updateWindowTitle() {
    // From another thread the update is posted; the path is copied under the lock.
    if (postedToGui([this] { updateWindowTitle(); })) return;
    std::string path;
    {
        std::lock_guard<std::mutex> lock(textsMutex);
        path = notebookPath;
    }
    std::string name = NotebookEditor::notebookNameOf(path);
    char title[512];
    // snprintf cuts a longer title to the 512-byte buffer.
    std::snprintf(title, sizeof title,
                  secondInstance ? "*** KXW Window x64 **** (%s)" : "KXW x64 (%s)", name.c_str());
    std::string text = title;
    if (changedShown) text += " (changed)";
    setTitle(text.c_str());
}

void TextWindow::scrollChanged() { invalidate(); }

void TextWindow::showStatus(const char* text) { kalix::showStatus(*this, text); }

void TextWindow::setStatusText(const char* text) {
    {
        std::lock_guard<std::mutex> lock(textsMutex);
        // Stored so that getStatusText can return it; showStatus only displays a text.
        statusText = text ? text : "";
    }
    kalix::showStatus(*this, text);
}

std::string TextWindow::getStatusText() {
    std::lock_guard<std::mutex> lock(textsMutex);
    return statusText;
}

void TextWindow::showMessage(const char* text) { kalix::showMessage(text, "Kalix"); }

void TextWindow::setClipboardText(const char* text) {
    // Converted on the calling thread; the posted job owns its copy of the string and sets the
    // clipboard on the GUI thread.
    std::string utf8 = notebookTextUtf8(text ? text : "");
    postToWindow([utf8] { putClipboardText(utf8); });
}

void TextWindow::setClipboardPicture(const NotebookPicture& picture) {
    std::shared_ptr<WindowImage> pixels = decodeImage(picture.pngBytes());
    // A picture that fails to decode leaves the clipboard unchanged.
    if (pixels) postToWindow([pixels] { putClipboardImage(*pixels); });
}

void TextWindow::resumeInterpreter() { link.resumeInterpreter(); }

void TextWindow::showTextWindow() { link.showTextWindow(); }

void TextWindow::toggleGraphicsWindow() { link.toggleFrontWindow(); }

}  // namespace kalix
