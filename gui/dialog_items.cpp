// Dialog items and the toolkit-free part of a dialog: the item list, the
// routing of notifications and the closing steps.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "gui/dialog.h"
#include "gui/dialogs.h"

namespace kalix {

// --- the base item -------------------------------------------------------------------------

Dialogitem::Dialogitem(int id, Dialog& dialog) : dialog(dialog), id(id) { dialog.addItem(this); }

// Takes the item out of the dialog's list, so the dialog never routes a command to a destroyed
// item; the dialog reference must still be valid here.
Dialogitem::~Dialogitem() { dialog.removeItem(this); }

// The base item only applies its own font; subclasses that override this also send their text and
// states.
void Dialogitem::initItem() { applyFont(); }

// A nonzero return tells Dialog::command the notification is handled; zero makes it run the
// closing steps with this item's id.
int Dialogitem::onItemCommand(int) {
    onChanged();
    return 1;
}

// The item keeps its own copy of the font and applies it now, and again whenever initItem calls
// applyFont.
void Dialogitem::setItemFont(const WindowFont& value) {
    font = std::make_unique<WindowFont>(value);
    applyFont();
}

// The flag lets initItem make the control read-only again when the control is set up later.
void Dialogitem::setReadOnly() {
    readOnly = 1;
    dialog.setControlReadOnly(id);
}

// With no font set nothing is sent, so the control keeps the font the dialog gave it.
void Dialogitem::applyFont() {
    if (font) dialog.setControlFont(id, *font);
}

// --- texts ------------------------------------------------------------------------------

StringItem::StringItem(int id, Dialog& dialog, const std::string& text)
    : Dialogitem(id, dialog), text(text) {}

// Sends the stored text, then the read-only and disabled states, so a control set up after
// setReadOnly still ends read-only.
void StringItem::initItem() {
    dialog.setControlText(id, text);
    if (readOnly) dialog.setControlReadOnly(id);
    if (disabled) dialog.setControlEnabled(id, 0);
}

// While the dialog is closed the stored text stays as it was, the last value read back or set.
void StringItem::readBack() {
    if (dialog.isOpen()) text = dialog.getControlText(id);
}

void StringItem::setItemString(const std::string& value) {
    text = value;
    dialog.setControlText(id, text);
}

namespace {

// "\r\n" (and a lone "\r") become "\n" for the control, and back.
std::string toControlLines(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\r') {
            out += '\n';
            // A '\n' right after '\r' is skipped, so "a\r\nb\rc" becomes "a\nb\nc" with one break
            // each.
            if (i + 1 < text.size() && text[i + 1] == '\n') i++;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Puts '\r' before each '\n', so "a\nb" becomes "a\r\nb"; the reserve adds room for one '\r' per
// sixteen characters.
std::string fromControlLines(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

// A limit of zero or less sets no limit on the control.
MultilineItem::MultilineItem(int id, Dialog& dialog, const std::string& text, int limit)
    : StringItem(id, dialog, text), limit(limit) {}

// Sets the font before the text, then the limit, the hard-space key and the states, all from
// values stored before the control existed.
void MultilineItem::initItem() {
    applyFont();
    dialog.setControlText(id, toControlLines(text));
    if (limit > 0) dialog.setControlLimit(id, limit);
    if (hardSpaceKey) dialog.setControlHardSpaceKey(id);
    if (readOnly) dialog.setControlReadOnly(id);
    if (disabled) dialog.setControlEnabled(id, 0);
}

void MultilineItem::readBack() {
    if (dialog.isOpen()) text = fromControlLines(dialog.getControlText(id));
}

void MultilineItem::setItemString(const std::string& value) {
    text = value;
    dialog.setControlText(id, toControlLines(text));
}

TextItem::TextItem(int id, Dialog& dialog, const std::string& text)
    : Dialogitem(id, dialog), text(text) {}

// A fixed text with the same line-end conversion as MultilineItem, but with no readBack, so
// nothing is read from the control.
void TextItem::initItem() {
    applyFont();
    dialog.setControlText(id, toControlLines(text));
}

// --- numbers -----------------------------------------------------------------------------

DoubleItem::DoubleItem(int id, Dialog& dialog, double value)
    : Dialogitem(id, dialog), value(value) {}

// Up to ten significant digits, in fixed or exponent form: 1.0/3 gives "0.3333333333", 1e20 gives
// "1e+20".
static std::string formatDouble(double x) {
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", x);
    return text;
}

void DoubleItem::initItem() {
    applyFont();
    dialog.setControlText(id, formatDouble(value));
    if (readOnly) dialog.setControlReadOnly(id);
    if (disabled) dialog.setControlEnabled(id, 0);
}

// "2.5kg" reads 2.5; a text without a leading number leaves value unchanged, as does a closed
// dialog.
void DoubleItem::readBack() {
    if (!dialog.isOpen()) return;
    std::string text = dialog.getControlText(id);
    char* end = nullptr;
    double x = std::strtod(text.c_str(), &end);
    if (end != text.c_str()) value = x;
}

// Only the control's text changes here; value follows at the next readBack.
void DoubleItem::setValue(double x) { dialog.setControlText(id, formatDouble(x)); }

LongItem::LongItem(int id, Dialog& dialog, int value) : Dialogitem(id, dialog), value(value) {}

void LongItem::initItem() {
    applyFont();
    dialog.setControlText(id, std::to_string(value));
    if (readOnly) dialog.setControlReadOnly(id);
    if (disabled) dialog.setControlEnabled(id, 0);
}

// The leading number of the text ("12abc" reads 12); none keeps the value.
// Numbers beyond the int range are clamped to it.
void LongItem::readBack() {
    if (!dialog.isOpen()) return;
    std::string text = dialog.getControlText(id);
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str()) return;
    // With a 64-bit long, "99999999999" reads as 99999999999 and is stored as 2147483647.
    value = int(std::clamp<long>(n, INT_MIN, INT_MAX));
}

void LongItem::setValue(int n) {
    value = n;
    dialog.setControlText(id, std::to_string(n));
}

// --- check boxes and lists ----------------------------------------------------------------

CheckItem::CheckItem(int id, Dialog& dialog, int value)
    : Dialogitem(id, dialog), value(value ? 1 : 0) {}

// The constructor stored value as 0 or 1, so the control gets a plain checked or unchecked state.
void CheckItem::initItem() {
    applyFont();
    dialog.setControlChecked(id, value);
    if (disabled) dialog.setControlEnabled(id, 0);
}

void CheckItem::readBack() {
    if (dialog.isOpen()) value = dialog.isControlChecked(id) ? 1 : 0;
}

// Calls onChanged only when the control's state differs from the stored one, storing it first, so
// a second notification with the same state does nothing.
int CheckItem::onItemCommand(int) {
    int state = dialog.isControlChecked(id) ? 1 : 0;
    if (state != value) {
        value = state;
        onChanged();
    }
    return 1;
}

void CheckItem::setChecked(int on) {
    value = on ? 1 : 0;
    dialog.setControlChecked(id, value);
}

ListItem::ListItem(int id, Dialog& dialog) : Dialogitem(id, dialog) {}

// Fills the control in the order of entries, then selects the stored index.
void ListItem::initItem() {
    applyFont();
    for (const std::string& entry : entries) dialog.addListEntry(id, entry);
    dialog.selectListEntry(id, selected);
}

// The entry text comes from the control at the selection just read, not from entries.
void ListItem::readBack() {
    if (!dialog.isOpen()) return;
    selected = dialog.getListSelection(id);
    selectedText = dialog.getListEntry(id, selected);
}

// A double click that acceptOnDoubleClick accepts returns 0, so Dialog::command runs the closing
// steps with this list's id; onChanged runs first either way.
int ListItem::onItemCommand(int code) {
    onChanged();
    if (code == notifyDoubleClicked && acceptOnDoubleClick()) return 0;
    return 1;
}

// Entries are kept even while the dialog is closed, so initItem adds them to the control later;
// the return is always 1.
int ListItem::addString(const std::string& text) {
    entries.push_back(text);
    if (dialog.isOpen()) dialog.addListEntry(id, text);
    return 1;
}

// An index outside entries still goes to the control but leaves selectedText as it was.
void ListItem::select(int index) {
    selected = index;
    if (index >= 0 && index < int(entries.size())) selectedText = entries[size_t(index)];
    dialog.selectListEntry(id, index);
}

const char* const printToPdfEntry = "Print to PDF file";

PrinterItem::PrinterItem(int id, Dialog& dialog, const std::string& printer)
    : ListItem(id, dialog), printer(printer) {}

// The list is rebuilt from printerNames on every setup; with none, the PDF entry is the only one.
// The last entry equal to the printer is chosen, entry 0 when none matches.
void PrinterItem::initItem() {
    if (printer.empty()) printer = defaultPrinterName();
    entries = printerNames();
    if (entries.empty()) entries.push_back(printToPdfEntry);
    int chosen = 0;
    for (size_t i = 0; i < entries.size(); i++)
        if (entries[i] == printer) chosen = int(i);
    ListItem::initItem();
    // Selects after the control is filled, which also sets selectedText from entries.
    select(chosen);
}

// Compares the selected text with the PDF entry's text, so a printer of that very name also
// counts.
bool PrinterItem::printsToPdf() const { return getSelectedText() == printToPdfEntry; }

// --- colours and buttons -----------------------------------------------------------------

ColorItem::ColorItem(int id, Dialog& dialog, int index, Rgb colour)
    : UserItem(id, dialog), index(index), colour(colour) {}

// Fills the whole surface with the stored colour, so the repaint asked for by setColor shows the
// new colour.
void ColorItem::drawItem(WindowSurface& surface) {
    surface.fill(0, 0, surface.width(), surface.height(), colour);
}

void ColorItem::setColor(Rgb value) {
    colour = value;
    dialog.repaintControl(id);
}

// Counts every notification, whatever its code, after onChanged.
int ButtonItem::onItemCommand(int) {
    onChanged();
    clickCount++;
    return 1;
}

// --- the dialog's list and closing steps --------------------------------------------------

void Dialog::addItem(Dialogitem* item) { items.insert(items.begin(), item); }

// Removes every entry equal to the pointer.
void Dialog::removeItem(Dialogitem* item) { std::erase(items, item); }

// addItem puts new items in front, so with two items of one id the one added last is found.
Dialogitem* Dialog::findItem(int id) const {
    for (Dialogitem* item : items)
        if (item->getId() == id) return item;
    return nullptr;
}

// An item returning nonzero keeps the dialog open; zero closes it with the item's id. An id no
// item has closes the dialog only when it is dialogOk or dialogCancel; lastCommandId is set only
// when the list holds an item.
void Dialog::command(int id, int code) {
    if (!isOpen()) return;
    for (Dialogitem* item : items) {
        lastCommandId = id;
        if (item->getId() != id) continue;
        if (item->onItemCommand(code)) return;
        closingSteps(id);
        return;
    }
    if (id == dialogOk || id == dialogCancel) closingSteps(id);
}

// The rectangle is remembered before onDialogClose is asked; a true answer closes as if Cancel
// were pressed.
void Dialog::closeRequested() {
    if (!isOpen()) return;
    rememberRect();
    if (onDialogClose()) closingSteps(dialogCancel);
}

// Sizes are raised to the minimum, then the origin is moved back onto the screen. Example: screen
// 1000 by 800, x 900, width 300, minimum width 400 gives width 400 and x 600. A width of 1200
// gives x -200, then 0, and a remembered width of 1000, the screen's.
void Dialog::fitToScreen(int screenWidth, int screenHeight, int x, int y, int width, int height,
                         int minWidth, int minHeight) {
    width = std::max(width, minWidth);
    height = std::max(height, minHeight);
    if (x + width > screenWidth) x = screenWidth - width;
    if (y + height > screenHeight) y = screenHeight - height;
    x = std::max(x, 0);
    y = std::max(y, 0);
    rememberedX = x;
    rememberedY = y;
    positionRemembered = 1;
    rememberedWidth = x + width > screenWidth ? screenWidth : width;
    rememberedHeight = y + height > screenHeight ? screenHeight : height;
    sizeRemembered = 1;
    minimumWidth = minWidth;
    minimumHeight = minHeight;
}

// Returns the stored values without reading positionRemembered or sizeRemembered.
void Dialog::getRememberedRect(int& x, int& y, int& width, int& height) const {
    x = rememberedX;
    y = rememberedY;
    width = rememberedWidth;
    height = rememberedHeight;
}

}  // namespace kalix
