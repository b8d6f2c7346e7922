// The window layer on Qt Widgets: a frame with the client area, optional
// scroll bars and status line; Qt's events turned into the window's
// operations; surfaces over QPainter; images and off-screen images on
// QImage; timers; the application and its message loop.
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

#include <atomic>
#include <clocale>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>

#include "base/text.h"
#include "graphics/antialias.h"
#include "gui/gui_bridge.h"
#include "gui/qt_pixels.h"
#include "gui/qt_window_parts.h"
#include "platform/host.h"

namespace kalix {

// --- texts -------------------------------------------------------------------------------

QString fromCodePage(const char* text) {
    // A null pointer gives an empty QString; otherwise the program's text goes through
    // programTextToUtf8 before Qt decodes it as UTF-8.
    if (!text) return QString();
    std::string utf8;
    programTextToUtf8(text, utf8);
    return QString::fromUtf8(utf8.c_str());
}

std::string toCodePage(const QString& text) {
    std::string out;
    // The inverse of fromCodePage: Qt's UTF-8 bytes converted by utf8ToCodePage.
    utf8ToCodePage(text.toUtf8().constData(), out);
    return out;
}

// --- keyboard state -------------------------------------------------------------------

static Qt::KeyboardModifiers eventModifiers;

// isShiftDown and isControlDown report the modifiers of the last event the client area handled
// (key, mouse or wheel), not the live keyboard; queryShiftKey asks the toolkit for the state right
// now.
int isShiftDown() { return (eventModifiers & Qt::ShiftModifier) ? 1 : 0; }
int isControlDown() { return (eventModifiers & Qt::ControlModifier) ? 1 : 0; }
int queryShiftKey() {
    return (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) ? 1 : 0;
}

// --- fonts --------------------------------------------------------------------------------

// The largest pixel size whose cell (ascent plus descent) is at most the
// font's height; fonts are kept, as faces and heights repeat.
static const QFont& qtFont(const WindowFont& spec) {
    // Cache keyed by face, height and weight, guarded by the mutex; references handed out stay
    // valid because std::map nodes never move on insertion.
    static std::map<std::tuple<std::string, int, int>, QFont> made;
    static std::mutex guard;
    std::lock_guard<std::mutex> lock(guard);
    auto key = std::make_tuple(spec.face, spec.height, spec.weight);
    auto found = made.find(key);
    if (found != made.end()) return found->second;
    QFont font(QString::fromUtf8(spec.face.c_str()));
    // Weight collapses to two steps: 600 and above is bold, anything less normal.
    font.setWeight(spec.weight >= 600 ? QFont::Bold : QFont::Normal);
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferAntialias);
    // cellAt changes the font's pixel size as a side effect; the final setPixelSize puts the
    // chosen size back.
    auto cellAt = [&font](int pixels) {
        font.setPixelSize(pixels);
        return QFontMetrics(font).height();
    };
    int cell = std::max(1, spec.height);
    // First guess scales from the cell at 100 pixels. Example: a cell of 117 at 100 pixels and a
    // height of 14 give 1400/117 + 0.5 = 12.47, so 12.
    int size = std::max(1, int(double(cell) * 100 / std::max(1, cellAt(100)) + 0.5));
    while (size > 1 && cellAt(size) > cell) size--;
    while (cellAt(size + 1) <= cell) size++;
    font.setPixelSize(size);
    return made.emplace(key, font).first->second;
}

int FontMeasure::width(const char* text, int length) const {
    // An empty prefix, or one of at most three bytes beginning with the UTF-8 byte-order mark,
    // measures 0.
    if (length <= 0) return 0;
    if (std::strncmp(text, "\xEF\xBB\xBF", 3) == 0 && length <= 3) return 0;
    // The prefix is copied so conversion stops after length bytes rather than at the terminator.
    const std::string prefix(text, size_t(length));
    return QFontMetrics(qtFont(font)).horizontalAdvance(fromCodePage(prefix.c_str()));
}

// Height, ascent and the advance of each single byte 1 to 255 as the code page converts it;
// widths[0] is not set here.
FontMeasure measureFont(const WindowFont& spec) {
    FontMeasure measure;
    measure.font = spec;
    QFontMetrics metrics(qtFont(spec));
    measure.height = metrics.height();
    measure.ascent = metrics.ascent();
    for (int byte = 1; byte < 256; byte++) {
        char text[2] = {char(byte), 0};
        measure.widths[byte] = metrics.horizontalAdvance(fromCodePage(text));
    }
    return measure;
}

// --- images and surfaces ------------------------------------------------------------------

namespace {

// Each channel is masked to its low byte, so values out of range wrap instead of clamping: 256
// becomes 0.
QColor colourOf(Rgb c) { return QColor(c.red & 0xff, c.green & 0xff, c.blue & 0xff); }

class QtImage : public WindowImage {
  public:
    // A decoded image; pixelsOf reaches its QImage for drawing and the clipboard.
    explicit QtImage(QImage image) : image(std::move(image)) {}
    int width() const override { return image.width(); }
    int height() const override { return image.height(); }
    QImage image;
};

class QtOffscreen : public OffscreenImage {
  public:
    // A white RGB32 canvas of at least 1 by 1 pixels; paint() opens a surface on it.
    QtOffscreen(int width, int height)
        : image(std::max(1, width), std::max(1, height), QImage::Format_RGB32) {
        image.fill(Qt::white);
    }
    int width() const override { return image.width(); }
    int height() const override { return image.height(); }
    std::unique_ptr<WindowSurface> paint() override;
    Rgb pixel(int x, int y) const override {
        // QImage::pixel returns 0 and logs a warning for coordinates outside the image.
        QRgb p = image.pixel(x, y);
        return Rgb{qRed(p), qGreen(p), qBlue(p)};
    }
    bool savePng(const char* path) const override {
        // The path's bytes are read in the local 8-bit encoding.
        return image.save(QString::fromLocal8Bit(path), "PNG");
    }

    QImage image;
};

// Finds the QImage by concrete type; any other WindowImage gives nullptr, which drawImage and
// putClipboardImage treat as nothing to do.
const QImage* pixelsOf(const WindowImage& image) {
    if (auto* offscreen = dynamic_cast<const QtOffscreen*>(&image)) return &offscreen->image;
    if (auto* qt = dynamic_cast<const QtImage*>(&image)) return &qt->image;
    return nullptr;
}

class QtSurface : public WindowSurface {
  public:
    // Borrows a painter that must stay active while the surface is used; strings given to the text
    // methods are taken as UTF-8.
    QtSurface(QPainter& painter, int width, int height)
        : painter(painter), surfaceWidth(width), surfaceHeight(height) {
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    }
    int width() const override { return surfaceWidth; }
    int height() const override { return surfaceHeight; }
    void fill(int x, int y, int w, int h, Rgb colour) override {
        painter.fillRect(x, y, w, h, colourOf(colour));
    }
    void setFont(const WindowFont& font) override {
        // Setting the same font again is skipped, which saves a locked cache lookup on each
        // drawing call.
        if (hasFont && font == current) return;
        current = font;
        hasFont = true;
        painter.setFont(qtFont(font));
    }
    int textWidth(const std::string& text) override {
        return painter.fontMetrics().horizontalAdvance(QString::fromUtf8(text.c_str()));
    }
    void drawText(int x, int y, const std::string& text, Rgb colour) override {
        painter.setPen(colourOf(colour));
        // y is the top of the text; drawText wants the baseline, hence the ascent added.
        painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()),
                         QString::fromUtf8(text.c_str()));
    }
    void drawTextOpaque(int x, int y, const std::string& text, Rgb colour,
                        Rgb background) override {
        QString string = QString::fromUtf8(text.c_str());
        QFontMetrics metrics = painter.fontMetrics();
        // The background covers exactly the string's advance and the font's line height, starting
        // at (x, y).
        painter.fillRect(x, y, metrics.horizontalAdvance(string), metrics.height(),
                         colourOf(background));
        painter.setPen(colourOf(colour));
        painter.drawText(QPoint(x, y + metrics.ascent()), string);
    }
    void drawLine(int x1, int y1, int x2, int y2, Rgb colour) override {
        painter.setPen(QPen(colourOf(colour), 1));
        painter.drawLine(x1, y1, x2, y2);
    }
    void drawImage(const WindowImage& image, int x, int y, int w, int h) override {
        const QImage* pixels = pixelsOf(image);
        if (!pixels) return;
        // Drawn unscaled when the sizes match; otherwise scaled into the rectangle, smoothly
        // because of SmoothPixmapTransform.
        if (w == pixels->width() && h == pixels->height())
            painter.drawImage(QPoint(x, y), *pixels);
        else
            painter.drawImage(QRect(x, y, w, h), *pixels);
    }
    void drawPixels(const uint32_t* pixels, int width, int height, int x, int y, int w,
                    int h) override {
        // The QImage wraps the caller's buffer without copying it: rows of width 32-bit pixels,
        // width * 4 bytes apart; the buffer is only read while the draw calls below run.
        const QImage image(reinterpret_cast<const uchar*>(pixels), width, height,
                           qsizetype(width) * 4, QImage::Format_RGB32);
        if (w == width && h == height)
            painter.drawImage(QPoint(x, y), image);
        else
            painter.drawImage(QRect(x, y, w, h), image);
    }
    void setClip(int x, int y, int w, int h) override { painter.setClipRect(x, y, w, h); }
    // setClipping(false) removes clipping entirely, not only the rectangle setClip gave.
    void resetClip() override { painter.setClipping(false); }

  private:
    QPainter& painter;
    int surfaceWidth, surfaceHeight;
    WindowFont current;
    bool hasFont = false;
};

// A surface that owns its painter (painting into an off-screen image).
class ImageSurface : public QtSurface {
  public:
    // The base gets a reference to the painter and owned takes ownership of the same object,
    // created in QtOffscreen::paint.
    ImageSurface(QPainter* painter, int width, int height)
        : QtSurface(*painter, width, height), owned(painter) {}
    // end() finishes painting so the image's pixels are complete; the unique_ptr then deletes the
    // painter.
    ~ImageSurface() override { owned->end(); }

  private:
    std::unique_ptr<QPainter> owned;
};

std::unique_ptr<WindowSurface> QtOffscreen::paint() {
    // A QImage can have only one active painter at a time, so the previous surface from paint()
    // must be destroyed before another is opened.
    auto* painter = new QPainter(&image);
    return std::make_unique<ImageSurface>(painter, image.width(), image.height());
}

}  // namespace

// A surface on a painter the caller owns, as a SwatchWidget's paint event uses.
std::unique_ptr<WindowSurface> makePainterSurface(QPainter& painter, int width, int height) {
    return std::make_unique<QtSurface>(painter, width, height);
}

QFont qtFontOf(const WindowFont& font) { return qtFont(font); }

std::shared_ptr<WindowImage> decodeImage(const std::string& bytes) {
    QImage image;
    // Decoding failure returns nullptr; any format Qt's image readers handle is accepted.
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size())))
        return nullptr;
    // Images with alpha are painted over a white RGB32 canvas, so later code never sees
    // transparency.
    if (image.hasAlphaChannel()) {
        // Transparent parts show the notebook's white.
        QImage opaque(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
        painter.end();
        image = opaque;
    }
    // Every decoded image ends as RGB32, the only layout drawPixels and the scaled copy below
    // assume.
    return std::make_shared<QtImage>(image.convertToFormat(QImage::Format_RGB32));
}

std::shared_ptr<WindowImage> decodeImage(const std::string& bytes, int width, int height) {
    std::shared_ptr<WindowImage> decoded = decodeImage(bytes);
    // Returned unscaled when a size is not positive, when it already matches, or when a buffer
    // cannot be allocated below.
    if (!decoded || width <= 0 || height <= 0 ||
        (decoded->width() == width && decoded->height() == height))
        return decoded;
    const QImage& image = static_cast<const QtImage&>(*decoded).image;
    PixelImage source, target;
    if (!source.allocate(image.width(), image.height()) || !target.allocate(width, height))
        return decoded;
    // Rows are copied one by one between the QImage and PixelImage layouts, width * 4 bytes per
    // row.
    for (int y = 0; y < image.height(); y++)
        std::memcpy(source.row(y), image.constScanLine(y), size_t(image.width()) * 4);
    // resampleInto fills the target at the asked size; the result goes into a new RGB32 image.
    resampleInto(source, target);
    QImage shown(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; y++)
        std::memcpy(shown.scanLine(y), target.row(y), size_t(width) * 4);
    return std::make_shared<QtImage>(std::move(shown));
}

std::unique_ptr<OffscreenImage> OffscreenImage::make(int width, int height) {
    return std::make_unique<QtOffscreen>(width, height);
}

// --- the client area ------------------------------------------------------------------------

class SurfaceWidget : public QWidget {
  public:
    // The size given to the window becomes the hint; a width of 0 or less falls back to 640 by
    // 480.
    SurfaceWidget(StandardWindow& owner, int width, int height)
        : owner(owner), requested(width, height) {
        setFocusPolicy(Qt::StrongFocus);
        // Each paint covers the whole widget, so Qt skips erasing it first; without input methods,
        // typed characters arrive as key events with text.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_InputMethodEnabled, false);
        // Mouse tracking reports moves with no button held, so onMouse gets mouseMove for every
        // motion.
        setMouseTracking(true);
    }
    QSize sizeHint() const override { return requested.width() > 0 ? requested : QSize(640, 480); }

    // When set, the next paint only fills with this colour and clears it again, without calling
    // onRedraw.
    std::optional<Rgb> clearColour;

  protected:
    bool focusNextPrevChild(bool) override { return false; }  // Tab is a key here
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override { mouse(event, 0); }
    void mouseReleaseEvent(QMouseEvent* event) override { mouse(event, 1); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { mouse(event, 2); }
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

  private:
    void mouse(QMouseEvent* event, int kind);

    StandardWindow& owner;
    QSize requested;
    // Per button (left, right, middle), whether its press arrived in this widget.
    int buttonsDown[3] = {0, 0, 0};
    // Wheel delta short of a full notch, carried to the next event.
    int wheelRest = 0;
    // The first half of a character beyond U+FFFF typed in two events.
    QString pendingHalf;
};

// Both lookups accept a null window and give nullptr.
QWidget* frameOf(StandardWindow* window) { return window ? window->parts().frame : nullptr; }

QWidget* clientWidgetOf(StandardWindow* window) {
    return window ? window->parts().surface : nullptr;
}

void SurfaceWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (clearColour) {
        painter.fillRect(rect(), colourOf(*clearColour));
        clearColour.reset();
        return;
    }
    QtSurface surface(painter, width(), height());
    owner.onRedraw(surface);
    WindowParts& parts = owner.parts();
    // The caret is drawn by XOR over what onRedraw painted, only while wanted, shown, focused and
    // in the visible blink phase; XOR with white inverts the pixels under it.
    if (owner.caretWanted && owner.caretShown && hasFocus() && parts.caretPhase) {
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(owner.caretX, owner.caretY, owner.caretWidth, owner.caretHeight,
                         Qt::white);
    }
}

void SurfaceWidget::resizeEvent(QResizeEvent*) {
    // onSized runs only on a real change, and clientWidth and clientHeight are updated before it
    // so it reads the new size.
    if (width() == owner.clientWidth && height() == owner.clientHeight) return;
    owner.clientWidth = width();
    owner.clientHeight = height();
    owner.onSized();
    update();
}

// The virtual key of a key that types no character; 0 for one that does.
static int windowKeyOf(const QKeyEvent* event) {
    int key = event->key();
    // F1 to F12 map by offset from windowKeyF1: F5 gives windowKeyF1 + 4.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return windowKeyF1 + (key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Shift:
            return windowKeyShift;
        case Qt::Key_Control:
            return windowKeyControl;
        case Qt::Key_Up:
            return windowKeyUp;
        case Qt::Key_Down:
            return windowKeyDown;
        case Qt::Key_Left:
            return windowKeyLeft;
        case Qt::Key_Right:
            return windowKeyRight;
        case Qt::Key_Home:
            return windowKeyHome;
        case Qt::Key_End:
            return windowKeyEnd;
        case Qt::Key_PageUp:
            return windowKeyPageUp;
        case Qt::Key_PageDown:
            return windowKeyPageDown;
        case Qt::Key_Insert:
            return windowKeyInsert;
        case Qt::Key_Delete:
            return windowKeyDelete;
        case Qt::Key_Backspace:
            return windowKeyBackspace;
        case Qt::Key_Cancel:
            return windowKeyCancel;
        case Qt::Key_Pause:
            // Ctrl+Pause acts as Cancel; Pause alone is windowKeyOther.
            return (event->modifiers() & Qt::ControlModifier) ? windowKeyCancel : windowKeyOther;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Space:
            // These keys type characters, which keyPressEvent sends itself.
            return 0;
        default:
            // Any other key with text is a character (0); one without text is windowKeyOther.
            return event->text().isEmpty() ? windowKeyOther : 0;
    }
}

void SurfaceWidget::keyPressEvent(QKeyEvent* event) {
    eventModifiers = event->modifiers();
    int key = windowKeyOf(event);
    // Keys without characters go as pressed events with their virtual key; everything below goes
    // as character events with a code.
    if (key) {
        owner.onKey(keyEventPressed, 0, key);
        return;
    }
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Return and Enter send 13, Escape 27, and Tab and Shift+Tab both 9.
            owner.onKey(keyEventCharacter, 13, 0);
            return;
        case Qt::Key_Escape:
            owner.onKey(keyEventCharacter, 27, 0);
            return;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            owner.onKey(keyEventCharacter, 9, 0);
            return;
        case Qt::Key_Space:
            // X gives Ctrl+Space no text; the window makes it the hard space.
            owner.onKey(keyEventCharacter, ' ', 0);
            return;
    }
    // A character beyond U+FFFF may come as two events: a trailing high surrogate is held back and
    // put before the next event's text.
    QString typed = pendingHalf + event->text();
    pendingHalf.clear();
    if (!typed.isEmpty() && typed.back().isHighSurrogate()) {
        pendingHalf = typed.back();
        typed.chop(1);
    }
    std::string text = toCodePage(typed);
    const bool utf8 = codePageIsUtf8();
    // The typed text is converted to the program's code page and split by characterCode, one onKey
    // per character; length advances over a multi-byte sequence.
    for (const char* p = text.c_str(); *p;) {
        int length = 1;
        const int code = characterCode(p, utf8, &length);
        owner.onKey(keyEventCharacter, code, 0);
        p += length;
    }
}

void SurfaceWidget::keyReleaseEvent(QKeyEvent* event) {
    eventModifiers = event->modifiers();
    // Auto-repeat releases are dropped, so holding a key gives repeated presses but a single
    // release.
    if (event->isAutoRepeat()) return;
    int key = windowKeyOf(event);
    if (key) owner.onKey(keyEventReleased, 0, key);
}

void SurfaceWidget::mouse(QMouseEvent* event, int kind) {
    eventModifiers = event->modifiers();
    int button;
    switch (event->button()) {
        case Qt::LeftButton:
            button = 0;
            break;
        case Qt::RightButton:
            button = 1;
            break;
        case Qt::MiddleButton:
            button = 2;
            break;
        default:
            // Buttons other than left, right and middle are ignored.
            return;
    }
    static const int downs[3] = {mouseLeftDown, mouseRightDown, mouseMiddleDown};
    static const int ups[3] = {mouseLeftUp, mouseRightUp, mouseMiddleUp};
    static const int doubles[3] = {mouseLeftDouble, mouseRightDouble, mouseMiddleDouble};
    QPoint at = event->position().toPoint();
    int code;
    // kind is 0 for a press, 1 for a release and 2 for a double click, as the overrides pass it.
    if (kind == 0) {
        buttonsDown[button] = 1;
        code = downs[button];
    } else if (kind == 1) {
        // A release whose press happened elsewhere is dropped.
        if (!buttonsDown[button]) return;
        buttonsDown[button] = 0;
        code = ups[button];
    } else {
        // A double click only sends its code and leaves buttonsDown as it is, so the release after
        // it reaches onMouse only when a press set the flag before.
        code = doubles[button];
    }
    owner.onMouse(at.x(), at.y(), code);
}

void SurfaceWidget::mouseMoveEvent(QMouseEvent* event) {
    eventModifiers = event->modifiers();
    QPoint at = event->position().toPoint();
    owner.onMouse(at.x(), at.y(), mouseMove);
}

void SurfaceWidget::wheelEvent(QWheelEvent* event) {
    eventModifiers = event->modifiers();
    // angleDelta counts in eighths of a degree, 120 per standard notch. Each full notch becomes
    // six line scrolls and the remainder carries: two events of 60 make one notch; -240 gives two
    // rounds of six scrollLineDown.
    wheelRest += event->angleDelta().y();
    while (wheelRest >= 120 || wheelRest <= -120) {
        int code = wheelRest < 0 ? scrollLineDown : scrollLineUp;
        wheelRest += wheelRest < 0 ? 120 : -120;
        for (int i = 0; i < 6; i++) owner.onScroll(scrollVertical, code, 0);
    }
    // Accepting the event keeps it from going on to the parent widgets.
    event->accept();
}

void SurfaceWidget::focusInEvent(QFocusEvent*) {
    WindowParts& parts = owner.parts();
    // On focus the caret shows at once; the blink timer runs only when a caret is wanted.
    parts.caretPhase = true;
    if (owner.caretWanted) parts.caretBlink->start();
    update();
}

void SurfaceWidget::focusOutEvent(QFocusEvent*) {
    // The timer stops and the repaint leaves the caret out, since hasFocus is false now.
    owner.parts().caretBlink->stop();
    update();
}

// --- the frame ------------------------------------------------------------------------------

void FrameWidget::closeEvent(QCloseEvent* event) {
    // The window itself stays; a yes ends the message loop.
    event->ignore();
    // The frame is not destroyed here; it lives until StandardWindow's destructor deletes it.
    if (owner.onClose()) postQuitMessage(0);
}

void FrameWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        // Minimised wins over maximised when both are set.
        int state = isMinimized() ? sizeMinimized : isMaximized() ? sizeMaximized : sizeRestored;
        owner.onSizeState(state);
        // onMinimized comes in addition to onSizeState, after it.
        if (state == sizeMinimized) owner.onMinimized();
    }
    QWidget::changeEvent(event);
}

// The frame's margins around the window (zero until a window manager has
// framed it).
static QMargins frameMarginsOf(const QWidget* frame) {
    // frameGeometry includes the decorations and geometry does not; the difference on each side is
    // that side's margin.
    const QRect outer = frame->frameGeometry(), inner = frame->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

// The wanted placement fitted into the work area with the frame's margins.
static void fitPlacement(WindowParts& parts, const QMargins& margins) {
    // Example: wanted 100, 100, 800 by 600 with margins 4, 30, 4, 4 gives an outer 808 by 634 to
    // fit; fitToWorkArea also raises the height to at least 400.
    const QRect& wanted = parts.wantedPlacement;
    int x = wanted.x(), y = wanted.y();
    int width = wanted.width() + margins.left() + margins.right();
    int height = wanted.height() + margins.top() + margins.bottom();
    fitToWorkArea(x, y, width, height, screenWorkArea());
    // The margins used are stored so fitWhenFramed can tell when they change.
    parts.fittedMargins = margins;
    // move places the outer frame but resize sets the inner size, so the margins are taken back
    // off after fitting.
    parts.frame->move(x, y);
    parts.frame->resize(std::max(1, width - margins.left() - margins.right()),
                        std::max(1, height - margins.top() - margins.bottom()));
}

// A frame arrived or changed since the placement was fitted: fitted again
// (a window shown normally only; maximised or full screen it has its own
// rectangle). Done once the window manager's frame was taken into account;
// the user's moves and resizes change no margins and stay.
static void fitWhenFramed(WindowParts& parts) {
    QWidget* frame = parts.frame;
    // Only while a fit is pending and the frame is visible in its normal state.
    if (!parts.fitPending || !frame->isVisible() ||
        (frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QMargins margins = frameMarginsOf(frame);
    // Unchanged margins need no refit, which also ends the moves and resizes fitPlacement itself
    // causes.
    if (margins == parts.fittedMargins) return;
    fitPlacement(parts, margins);
    // Zero margins mean no frame yet, so the fit stays pending until the window manager adds one.
    if (!margins.isNull()) parts.fitPending = false;
}

void FrameWidget::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Each move or resize of the frame checks whether the margins have arrived.
    fitWhenFramed(owner.parts());
}

void FrameWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitWhenFramed(owner.parts());
}

// --- StandardWindow ---------------------------------------------------------------------------

static int scrollCodeOf(int action) {
    // Actions other than these five give -1, which makeBar drops.
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            return scrollLineUp;
        case QAbstractSlider::SliderSingleStepAdd:
            return scrollLineDown;
        case QAbstractSlider::SliderPageStepSub:
            return scrollPageUp;
        case QAbstractSlider::SliderPageStepAdd:
            return scrollPageDown;
        case QAbstractSlider::SliderMove:
            return scrollThumb;
        default:
            return -1;
    }
}

static QScrollBar* makeBar(StandardWindow& owner, Qt::Orientation orientation, int kind) {
    auto* bar = new QScrollBar(orientation);
    // A range of 0 to 100 with page 10 until the window sets its own values.
    bar->setRange(0, 100);
    bar->setPageStep(10);
    bar->setFocusPolicy(Qt::NoFocus);
    // actionTriggered fires on user actions only, after sliderPosition has moved to the action's
    // target but before value changes; setValue from setScrollPosition does not trigger it.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [&owner, bar, kind](int action) {
        int code = scrollCodeOf(action);
        if (code >= 0) owner.onScroll(kind, code, bar->sliderPosition());
    });
    return bar;
}

StandardWindow::StandardWindow(const char* title, int width, int height, WindowStyle style)
    : widgets(std::make_unique<WindowParts>()), title(title ? title : "") {
    WindowParts& p = *widgets;
    p.frame = new FrameWidget(*this);
    // Closing never deletes the frame; the destructor does.
    p.frame->setAttribute(Qt::WA_DeleteOnClose, false);
    p.layout = new QVBoxLayout(p.frame);
    p.layout->setContentsMargins(0, 0, 0, 0);
    p.layout->setSpacing(0);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    p.surface = new SurfaceWidget(*this, width, height);
    grid->addWidget(p.surface, 0, 0);
    if (style.verticalBar) {
        p.verticalBar = makeBar(*this, Qt::Vertical, scrollVertical);
        grid->addWidget(p.verticalBar, 0, 1);
    }
    if (style.horizontalBar) {
        p.horizontalBar = makeBar(*this, Qt::Horizontal, scrollHorizontal);
        grid->addWidget(p.horizontalBar, 1, 0);
    }
    p.layout->addLayout(grid, 1);
    if (style.statusBar) {
        p.status = new QLabel;
        p.status->setContentsMargins(6, 2, 6, 2);
        p.status->setTextFormat(Qt::PlainText);
        p.status->setFrameShape(QFrame::StyledPanel);
        p.status->setFrameShadow(QFrame::Sunken);
        p.status->setMinimumWidth(1);
        // The Ignored policy with a minimum width of 1 keeps long status text from widening the
        // window.
        p.status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        p.layout->addWidget(p.status);
    }
    p.caretBlink = new QTimer(p.frame);
    // Each blink phase lasts 530 milliseconds.
    p.caretBlink->setInterval(530);
    // Each tick flips the phase and repaints only the caret's rectangle.
    QObject::connect(p.caretBlink, &QTimer::timeout, p.frame, [this] {
        WindowParts& parts = *widgets;
        parts.caretPhase = !parts.caretPhase;
        parts.surface->update(caretX, caretY, caretWidth, caretHeight);
    });
    p.frame->setWindowTitle(fromCodePage(this->title.c_str()));
    // clientWidth and clientHeight start from the surface's size after adjustSize.
    p.frame->adjustSize();
    clientWidth = p.surface->width();
    clientHeight = p.surface->height();
}

// Deleting the frame deletes its child widgets: surface, bars, status line and the caret timer.
StandardWindow::~StandardWindow() { delete widgets->frame; }

void StandardWindow::clearWindow(Rgb colour) {
    // repaint paints at once, so the fill is done before returning; the paint after it draws
    // normally again.
    widgets->surface->clearColour = colour;
    widgets->surface->repaint();
}

void StandardWindow::eraseWindow() {
    // The palette's Base colour, the background of text fields.
    QColor c = widgets->surface->palette().color(QPalette::Base);
    clearWindow(Rgb{c.red(), c.green(), c.blue()});
}

void StandardWindow::showWindow() { widgets->frame->show(); }
void StandardWindow::hideWindow() { widgets->frame->hide(); }

void StandardWindow::showAtStart() {
    if (startHidden) {
        hideWindow();
        return;
    }
    showWindow();
    // The wait cursor covers only this first immediate repaint.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    widgets->surface->repaint();
    QApplication::restoreOverrideCursor();
}

void StandardWindow::raiseWindow() {
    QWidget* frame = widgets->frame;
    // A minimised frame is restored before being raised and activated.
    if (frame->isMinimized()) frame->showNormal();
    frame->raise();
    frame->activateWindow();
    widgets->surface->setFocus();
}

bool StandardWindow::isActiveWindow() const { return widgets->frame->isActiveWindow(); }
bool StandardWindow::isVisible() const { return widgets->frame->isVisible(); }

void StandardWindow::redrawNow() { widgets->surface->repaint(); }
void StandardWindow::invalidateWindow() { widgets->surface->update(); }

void StandardWindow::setScrollPosition(int bar, int position) {
    QScrollBar* b = bar == scrollVertical ? widgets->verticalBar : widgets->horizontalBar;
    // The value is set only when it differs; setValue emits no actionTriggered, so no onScroll
    // comes back.
    if (b && b->value() != position) b->setValue(position);
}

void StandardWindow::setMinimumClientSize(int width, int height) {
    widgets->surface->setMinimumSize(width, height);
}

void StandardWindow::setTitle(const char* text) {
    title = text ? text : "";
    widgets->frame->setWindowTitle(fromCodePage(title.c_str()));
}

void StandardWindow::getWindowRectangle(int& x, int& y, int& width, int& height) const {
    // The outer rectangle, decorations included.
    QRect r = widgets->frame->frameGeometry();
    x = r.x();
    y = r.y();
    width = r.width();
    height = r.height();
}

int StandardWindow::getSizeState() const {
    QWidget* frame = widgets->frame;
    if (frame->isMinimized()) return sizeMinimized;
    // Full screen is reported as maximised.
    return frame->isMaximized() || frame->isFullScreen() ? sizeMaximized : sizeRestored;
}

void StandardWindow::setFrameAndMenuShown(int shown) {
    QWidget* frame = widgets->frame;
    if (widgets->menuBar) widgets->menuBar->setVisible(shown != 0);
    // A new window flag hides the window until it is shown again.
    bool visible = frame->isVisible();
    // Changing a window flag hides a visible widget, so it is shown again only if it was visible.
    frame->setWindowFlag(Qt::FramelessWindowHint, !shown);
    if (visible) frame->show();
}

void StandardWindow::getWindowSize(int& width, int& height) const {
    int x, y;
    getWindowRectangle(x, y, width, height);
}

void StandardWindow::setWindowRectangle(int x, int y, int width, int height) {
    QWidget* frame = widgets->frame;
    // An explicit rectangle cancels a pending refit, so margins arriving later do not move it.
    widgets->fitPending = false;
    // Without a frame the window is the rectangle (the toolkit may still
    // remember the margins of the frame it had).
    if (frame->windowFlags() & Qt::FramelessWindowHint) {
        frame->setGeometry(x, y, std::max(1, width), std::max(1, height));
        return;
    }
    // move places the outer frame; resizeWindow subtracts the decorations so width and height are
    // the outer size.
    frame->move(x, y);
    resizeWindow(width, height);
}

void StandardWindow::getPlacement(int& x, int& y, int& width, int& height) const {
    QWidget* frame = widgets->frame;
    // The outer frame's position with the inner size, the same pair setPlacement takes.
    x = frame->pos().x();
    y = frame->pos().y();
    width = frame->width();
    height = frame->height();
}

void StandardWindow::setPlacement(int x, int y, int width, int height) {
    widgets->fitPending = false;
    widgets->frame->move(x, y);
    widgets->frame->resize(std::max(1, width), std::max(1, height));
}

void StandardWindow::placeInWorkArea(int x, int y, int width, int height) {
    WindowParts& parts = *widgets;
    parts.wantedPlacement = QRect(x, y, width, height);
    parts.fitPending = true;
    // Fitted now with the current margins, zero before framing, and again by fitWhenFramed once
    // the frame arrives.
    fitPlacement(parts, frameMarginsOf(parts.frame));
}

void StandardWindow::resizeWindow(int width, int height) {
    QWidget* frame = widgets->frame;
    QRect outer = frame->frameGeometry(), inner = frame->geometry();
    // Example: outer 820 by 660, inner 800 by 600, asked 1000 by 700: the frame is resized to 980
    // by 640.
    frame->resize(std::max(1, width - (outer.width() - inner.width())),
                  std::max(1, height - (outer.height() - inner.height())));
}

void StandardWindow::setCaretWanted(int flag) {
    caretWanted = flag;
    // Blinking starts only with focus; clearing the flag does not stop the timer, but paintEvent
    // draws no caret while caretWanted is 0.
    if (widgets->surface->hasFocus() && flag) widgets->caretBlink->start();
}

void StandardWindow::moveCaret(int x, int y) {
    if (x == caretX && y == caretY) return;
    // The old rectangle is repainted to erase the caret; the phase is set visible so it shows at
    // once in the new place.
    widgets->surface->update(caretX, caretY, caretWidth, caretHeight);
    caretX = x;
    caretY = y;
    widgets->caretPhase = true;
    widgets->surface->update(caretX, caretY, caretWidth, caretHeight);
}

void StandardWindow::resizeCaret(int width, int height) {
    if (width == caretWidth && height == caretHeight) return;
    // Both the old and the new rectangle are repainted, so no part of the old caret remains.
    widgets->surface->update(caretX, caretY, caretWidth, caretHeight);
    caretWidth = width;
    caretHeight = height;
    widgets->surface->update(caretX, caretY, caretWidth, caretHeight);
}

void StandardWindow::showCaret() {
    if (caretShown) return;
    caretShown = 1;
    // Showing starts in the visible phase; a second call changes nothing.
    widgets->caretPhase = true;
    widgets->surface->update(caretX, caretY, caretWidth, caretHeight);
}

void StandardWindow::hideCaret() {
    if (!caretShown) return;
    caretShown = 0;
    widgets->surface->update(caretX, caretY, caretWidth, caretHeight);
}

void StandardWindow::sendUserMessage(int code, const char* text) {
    // On the GUI thread the handler runs directly; otherwise through sendToGui, with the text
    // pointer passed on uncopied.
    if (isGuiThread()) {
        onUserMessage(code, text);
        return;
    }
    sendToGui([this, code, text] { onUserMessage(code, text); });
}

void StandardWindow::postToWindow(std::function<void()> job) {
    // The job is posted to the frame object through postToObject.
    postToObject(widgets->frame, std::move(job));
}

void StandardWindow::postUserMessage(int code, const char* text) {
    // The text is copied because the call returns before the job runs; hasText keeps a null
    // pointer apart from an empty string.
    std::string copy = text ? text : "";
    bool hasText = text != nullptr;
    postToWindow(
        [this, code, copy, hasText] { onUserMessage(code, hasText ? copy.c_str() : nullptr); });
}

// --- timers ------------------------------------------------------------------------------------

struct WindowTimer::Ticker {
    QTimer timer;
};

WindowTimer::WindowTimer(StandardWindow& window, int milliseconds, int id)
    : ticker(std::make_unique<Ticker>()) {
    // The timer fires every milliseconds from construction on; window is captured by reference, so
    // it must outlive the timer. Destroying the WindowTimer deletes the QTimer, which stops it.
    QObject::connect(&ticker->timer, &QTimer::timeout, &ticker->timer,
                     [&window, id] { window.onTimer(id); });
    ticker->timer.start(milliseconds);
}

WindowTimer::~WindowTimer() = default;

// --- the clipboard ------------------------------------------------------------------------------

void putClipboardText(const std::string& utf8) {
    // The clipboard text is UTF-8 both ways, not the program's code page.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(utf8.c_str()));
}

std::string clipboardText() { return QGuiApplication::clipboard()->text().toUtf8().constData(); }

void putClipboardImage(const WindowImage& image) {
    // Images not made by this layer are not copied.
    if (const QImage* pixels = pixelsOf(image)) QGuiApplication::clipboard()->setImage(*pixels);
}

std::shared_ptr<WindowImage> clipboardImage() {
    QImage image = QGuiApplication::clipboard()->image();
    // No image on the clipboard gives nullptr; any other image is converted to RGB32.
    if (image.isNull()) return nullptr;
    return std::make_shared<QtImage>(image.convertToFormat(QImage::Format_RGB32));
}

// --- the application
// ------------------------------------------------------------------------------

static std::atomic<int> guiRunning{0};

bool initApplication(int argc, char** argv) {
    installQtMessageLog();
    // An existing QApplication is reused; another kind of application object makes this fail.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        guiRunning = 1;
        return true;
    }
    if (QCoreApplication::instance()) return false;
    // Static because QApplication keeps references to argc and argv for its whole life; only the
    // program name is passed, never the caller's other arguments.
    static int arguments = 1;
    static char name[] = "kalix";
    static char* words[] = {name, nullptr};
    (void)argc;
    if (argv && argv[0]) words[0] = argv[0];
    // Lives as long as the process.
    new QApplication(arguments, words);
    // Qt took the user's locale; numbers are read and written in "C".
    std::setlocale(LC_NUMERIC, "C");
    // Closing the last window does not quit; only postQuitMessage ends the loop.
    QApplication::setQuitOnLastWindowClosed(false);
    guiRunning = 1;
    return true;
}

int runMessageLoop() {
    // Blocks until the loop exits; guiRunning is 0 afterwards.
    int code = QApplication::exec();
    guiRunning = 0;
    return code;
}

void postQuitMessage(int code) {
    // The exit is requested through postToGui rather than called directly.
    postToGui([code] { QCoreApplication::exit(code); });
}

int isGuiRunning() { return guiRunning.load(); }

WorkArea screenWorkArea() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen a 1024 by 768 area is assumed.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // right and bottom are exclusive: left plus width, top plus height.
    return WorkArea{area.left(), area.top(), area.left() + area.width(),
                    area.top() + area.height()};
}

void getScreenWorkArea(int& width, int& height) {
    const WorkArea area = screenWorkArea();
    width = area.right - area.left;
    height = area.bottom - area.top;
}

void fitToWorkArea(int& x, int& y, int& width, int& height, const WorkArea& area) {
    // The window is first moved left to fit, then held at the left edge, then narrowed. Example:
    // area 0 to 1920, x 1800, width 400 gives x 1520.
    if (x > area.right - width) x = area.right - width;
    if (x < area.left) x = area.left;
    if (x + width > area.right) width = area.right - x;
    // The height is raised to 400 before the vertical fit, so a short window grows, then is moved
    // up and trimmed like the width.
    if (height < 400) height = 400;
    if (y > area.bottom - height) y = area.bottom - height;
    if (y < area.top) y = area.top;
    if (y + height > area.bottom) height = area.bottom - y;
}

}  // namespace kalix
