/*
 * Paints a notebook's lines onto a window surface. drawVisibleLines clears the surface and walks
 * down from the view's top line, handing each line that fits to drawNotebookLine. drawNotebookLine
 * picks the colour and font from the line's kind, then draws a picture, a selection, a section
 * rule, or plain text with misspelling underlines. The painter holds the editor, surface and fonts
 * by reference. lastDrawnImage is reset on each full pass, so a picture spanning several rows is
 * drawn only once.
 */
#include "gui/notebook_painting.h"

#include <algorithm>
#include <cstring>

#include "base/text.h"
#include "gui/text_window.h"

namespace kalix {

namespace {

// Background of the selected span when the cursor shows a bracket match, in place of colour 5.
const Rgb bracketMatchGrey{200, 200, 200};

bool startsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Comment lines beginning "http", "See: " or "see: " count as links and take colour 3, like
// function bodies.
bool isLink(const NotebookLine* line) {
    const char* text = line->text.getText();
    return startsWith(text, "http") || startsWith(text, "See: ") || startsWith(text, "see: ");
}

}  // namespace

Rgb notebookTextColour(int index) {
    // Repacks entry index of textColors into an Rgb; callers here pass 0 through 5.
    const RgbColor& c = textColors[index];
    return Rgb{c.redOf(), c.greenOf(), c.blueOf()};
}

int lineColourIndex(const NotebookLine* line, bool useColours) {
    if (!useColours) return 0;
    switch (line->kind) {
        case lineCommand:
            return 1;
        case lineFunctionBody:
            return 3;
        case lineComment:
            return isLink(line) ? 3 : 2;
        default:
            return 0;
    }
}

std::string notebookTextUtf8(const std::string& text) {
    std::string out;
    programTextToUtf8(text.c_str(), out);
    return out;
}

NotebookPainter::NotebookPainter(NotebookEditor& editor, WindowSurface& surface,
                                 const NotebookFonts& fonts, int textPixelWidth,
                                 PictureSource pictures)
    : editor(editor),
      surface(surface),
      fonts(fonts),
      textPixelWidth(textPixelWidth),
      pictures(std::move(pictures)) {}

// Lines above `from` are still walked so that y moves past their rows. A null `from` draws every
// line.
void NotebookPainter::drawVisibleLines(const NotebookLine* from) {
    TextLockHold hold(editor, "drawbelow");
    // With no top line, the surface is not even cleared.
    if (!editor.view().getTopLine()) return;
    surface.setFont(fonts.normal);
    surface.fill(0, 0, surface.width(), surface.height(), notebookTextColour(4));
    // Cleared so that each pass draws its pictures again.
    lastDrawnImage = nullptr;
    bool reached = false;
    int y = editor.view().getTopMargin();
    for (const NotebookLine* line = editor.view().getTopLine(); line; line = line->next) {
        int height = line->getRowHeight();
        // Only lines that fit completely are drawn. For example, with height 600, top margin 4 and
        // rows of 20, the last line drawn sits at y=564, and the next one (584+20>600) stops the
        // walk.
        if (y + height > surface.height()) break;
        if (line == from) reached = true;
        if (reached || !from) drawNotebookLine(y, line);
        y += height;
    }
}

void NotebookPainter::drawNotebookLine(int y, const NotebookLine* line) {
    // A folded line paints nothing, but drawVisibleLines still advances y by its row height.
    if (line->isFolded()) return;
    TextLockHold hold(editor, "drawline");
    if (line->image) {
        drawPicture(y, line);
        return;
    }
    const bool useColours = colorsEnabled();
    const Rgb colour = notebookTextColour(lineColourIndex(line, useColours));
    const int rowHeight = line->getRowHeight();
    const bool heading = line->kind == lineComment && line->heading;
    const bool subheading = line->isSubheading();
    if (heading || subheading) {
        surface.setFont(heading ? fonts.heading : fonts.bold);
        // Headings drop by an eighth of the row. With a row of 40, text starts 5 lower and the
        // rule falls at the original y plus 35.
        y += rowHeight / 8;
    }
    const int margin = line->getLeftMargin();
    const int scroll = editor.getHorizontalScroll();
    const std::string shown = NotebookEditor::drawnText(line, 0);
    const std::string drawn = notebookTextUtf8(shown);
    // Headings end at the right edge of the text width, or of the visible
    // area when a large font makes the fixed line width wider than that; a
    // heading longer than the room starts at the margin.
    const int headingWidth = std::min(textPixelWidth, surface.width() - 2 * margin);
    int x = margin;
    // Right-aligns headings. For example, margin 10, textPixelWidth 600 and surface width 500 give
    // headingWidth 480; a 200-pixel title then starts at x=290.
    if (heading || subheading) x += std::max(0, headingWidth - surface.textWidth(drawn));
    // Selected lines are drawn in pieces by drawSelected and get no misspelling marks.
    if (line->selected) {
        drawSelected(x - scroll, y, line, colour);
    } else if (line->isSectionRule()) {
        // Section rule across the text width, at mid-row, in colour 0.
        int middle = y + rowHeight / 2;
        surface.drawLine(margin - scroll, middle, margin + textPixelWidth - scroll, middle,
                         notebookTextColour(0));
    } else {
        surface.drawText(x - scroll, y, drawn, colour);
        if (line->misspeltCount > 0) drawMisspelt(x - scroll, y, line, drawn);
    }
    if (heading || subheading) {
        int rule = y + rowHeight * 6 / 8;
        surface.drawLine(margin - scroll, rule, margin + headingWidth - scroll, rule,
                         notebookTextColour(0));
    }
    // Restores the normal font after a heading font, since the next line assumes it.
    surface.setFont(fonts.normal);
}

// A picture, drawn by the first of its visible rows from its true top.
void NotebookPainter::drawPicture(int y, const NotebookLine* line) {
    // Unclipped, so a picture taller than its row can cover the rows below.
    surface.resetClip();
    const NotebookPicture* picture = line->image.get();
    // Every row of a picture shares one NotebookPicture, so only the first visible row draws it.
    // imageRow moves the top up: row 2 with line height 20 starts 40 pixels above y.
    if (picture == lastDrawnImage) return;
    lastDrawnImage = picture;
    int width = picture->getWidth();
    int height = picture->getHeight();
    // Pictures narrower than the text width are centred in it; wider ones start at 20.
    int x = width < textPixelWidth ? (textPixelWidth - width) / 2 : 20;
    if (editor.options().magnifyMode) {
        // Magnify scales by 1.2 and rounds, for example 101 becomes 121.
        width = int(width * 1.2 + 0.5);
        height = int(height * 1.2 + 0.5);
    }
    int top = y - editor.view().getLineHeight() * line->imageRow;
    int left = x - editor.getHorizontalScroll();
    // A 5-pixel border in colour 5 is painted under the image.
    if (line->imageMarked)
        surface.fill(left - 5, top - 5, width + 10, height + 10, notebookTextColour(5));
    // With no source or no pixels, only an outline frame is drawn.
    std::shared_ptr<WindowImage> pixels = pictures ? pictures(*line, width, height) : nullptr;
    if (pixels) {
        surface.drawImage(*pixels, left, top, width, height);
    } else {
        Rgb frame = notebookTextColour(0);
        surface.drawLine(left, top, left + width - 1, top, frame);
        surface.drawLine(left + width - 1, top, left + width - 1, top + height - 1, frame);
        surface.drawLine(left + width - 1, top + height - 1, left, top + height - 1, frame);
        surface.drawLine(left, top + height - 1, left, top, frame);
    }
}

// The pieces of a selected line: before the selection, the selection (or
// the bracket match), after it.
void NotebookPainter::drawSelected(int x, int y, const NotebookLine* line, Rgb colour) {
    bool prompt = line->kind == lineCommand || line->kind == lineFunctionBody;
    // Prompt lines show their drawn text, as drawNotebookLine does; others show their original
    // text when one is kept.
    std::string text = prompt ? NotebookEditor::drawnText(line, 0)
                              : std::string(line->originalText ? line->originalText->getText()
                                                               : line->text.getText());
    int length = int(text.size());
    // Only the first and last selected lines use cursor columns; lines between are selected whole.
    int start =
        line == editor.cursor().getSelectionFirst() ? editor.cursor().getSelectionStartColumn() : 0;
    int end = line == editor.cursor().getSelectionLast() ? editor.cursor().getSelectionEndColumn()
                                                         : length;
    // The pieces hold whole characters.
    bool utf8 = isUtf8Text(text.c_str());
    // Start is clamped into [0, length] and end into [start, length]. For example, -3 and 15 on a
    // 10-byte text become 0 and 10.
    start = int(characterPrefix(text.c_str(), size_t(std::min(std::max(start, 0), length)), utf8));
    end = int(characterPrefix(text.c_str(), size_t(std::min(std::max(end, start), length)), utf8));
    Rgb background = notebookTextColour(4);
    Rgb marked = editor.cursor().isBracketMatchShown() ? bracketMatchGrey : notebookTextColour(5);
    const std::string pieces[3] = {text.substr(0, size_t(start)),
                                   text.substr(size_t(start), size_t(end - start)),
                                   text.substr(size_t(end))};
    const Rgb backgrounds[3] = {background, marked, background};
    // Empty pieces are skipped, and x advances by each piece's measured width so the pieces abut.
    for (int i = 0; i < 3; i++) {
        if (pieces[i].empty()) continue;
        std::string utf8 = notebookTextUtf8(pieces[i]);
        surface.drawTextOpaque(x, y, utf8, colour, backgrounds[i]);
        x += surface.textWidth(utf8);
    }
}

// Marks count the characters of the text as drawn.
void NotebookPainter::drawMisspelt(int x, int y, const NotebookLine* line,
                                   const std::string& drawn) {
    // Underlines use colour 1 with colours on, else colour 0.
    Rgb colour = notebookTextColour(colorsEnabled() ? 1 : 0);
    // Underline two pixels above the bottom of the line.
    int bottom = y + editor.view().getLineHeight() - 2;
    const char* text = drawn.c_str();
    for (int i = 0; i < line->misspeltCount; i++) {
        // Negative starts or lengths become zero. characterOffset turns the character counts into
        // positions in the drawn text before measuring.
        size_t start = size_t(std::max<int>(line->misspeltStart[i], 0));
        size_t end = start + size_t(std::max<int>(line->misspeltLength[i], 0));
        int from = surface.textWidth(drawn.substr(0, characterOffset(text, start, true)));
        int to = surface.textWidth(drawn.substr(0, characterOffset(text, end, true)));
        surface.drawLine(x + from, bottom, x + to, bottom, colour);
    }
}

}  // namespace kalix
