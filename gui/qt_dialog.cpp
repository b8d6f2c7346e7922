// Dialogs on Qt Widgets: a QDialog built from the template's rows with a
// grid and a row of buttons; each control's objectName is its id.
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

#include "gui/dialog.h"
#include "gui/dialog_templates.h"
#include "gui/dialogs.h"
#include "gui/qt_window_parts.h"

namespace kalix {

namespace {

// Dialogs open at the moment, newest first. open() inserts at the front, and the destructor,
// runModal and closingSteps remove the entry; openDialogs() hands the list out read-only.
std::vector<Dialog*> openList;

// The text of a field of several lines, hard spaces kept (the plain text
// the toolkit offers makes them blanks).
QString fieldText(const QPlainTextEdit& field) {
    // toRawText returns the document's characters unchanged, separators included; the loop maps
    // only those separator kinds to '\n' and leaves every other character as it is.
    QString text = field.document()->toRawText();
    for (QChar& c : text) {
        // Line breaks and the marks of frames (which plain text has not).
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QChar(0xFDD0) ||
            c == QChar(0xFDD1))
            c = QLatin1Char('\n');
    }
    return text;
}

// The top-level Qt window of a Dialog. It never closes itself; every close attempt goes to
// owner.closeRequested, so the widget stays up until the Dialog ends it through done().
class DialogWidget : public QDialog {
  public:
    DialogWidget(Dialog& owner, QWidget* parent) : QDialog(parent), owner(owner) {}

    // Escape and the close box ask the dialog.
    void reject() override { owner.closeRequested(); }

  protected:
    void closeEvent(QCloseEvent* event) override {
        // Ignoring the event keeps the window on screen; only the dialog's own done() call removes
        // it.
        event->ignore();
        owner.closeRequested();
    }
    void resizeEvent(QResizeEvent* event) override {
        // The base handler runs first so the new geometry is in place before the owner lays out
        // its items.
        QDialog::resizeEvent(event);
        owner.layout();
    }

  private:
    Dialog& owner;
};

// An owner-drawn control: its item paints it.
class SwatchWidget : public QWidget {
  public:
    // Only the id is kept; paintEvent looks the item up on every paint, so nothing is drawn by an
    // item while no item with that id exists.
    SwatchWidget(Dialog& owner, int id) : owner(owner), id(id) {
        setMinimumSize(32, 22);
        // The swatch grows across its grid cell but keeps a fixed height.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (Dialogitem* item = owner.findItem(id)) {
            // The item draws through the generic surface, sized to the widget; the border drawn
            // afterwards lies on top of whatever the item painted.
            auto surface = makePainterSurface(painter, width(), height());
            item->drawItem(*surface);
        }
        // The border uses the palette's Mid colour; width()-1 and height()-1 because a one-pixel
        // pen on drawRect covers one extra pixel to the right and below.
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(0, 0, width() - 1, height() - 1);
    }

  private:
    Dialog& owner;
    int id;
};

}  // namespace

// The Qt side of one opening of a Dialog; open() replaces it with a fresh instance each time.
struct DialogParts {
    DialogWidget* widget = nullptr;
    // id to control for each built control except the static-label id and 0, so many static labels
    // can share their id; every accessor below finds controls only through this map.
    std::map<int, QWidget*> controls;
    // Character limits of controls that are not QLineEdit, filled by setControlLimit and enforced
    // in the multiline textChanged handler.
    std::map<int, int> limits;
    // True while open() runs the items' initItem, so notify sends no command for changes the items
    // make themselves.
    bool initializing = false;
    // Set by closingSteps; runModal uses it to tell a close through the dialog from an exec() that
    // ended some other way, and isOpen turns false once it is set.
    bool closed = false;
    bool modal = true;
};

const std::vector<Dialog*>& openDialogs() { return openList; }

Dialog::Dialog(StandardWindow* owner, int templateId) : owner(owner), templateId(templateId) {}

// Leaving the list first keeps openDialogs from handing out this pointer after destruction; the
// widget is deleted only if it was ever built.
Dialog::~Dialog() {
    std::erase(openList, this);
    if (widgets) delete widgets->widget;
}

// Open means built and not yet ended through closingSteps.
int Dialog::isOpen() const { return widgets && widgets->widget && !widgets->closed; }

// --- building ------------------------------------------------------------------------------

namespace {

// Builds the Qt control for one template row, connects its change signals to dialog.command(id,
// code) and registers it in parts.controls; an unknown kind gives nullptr, which the callers skip.
QWidget* makeControl(Dialog& dialog, const DialogControl& c, DialogParts& parts) {
    QString label = fromCodePage(c.label);
    int id = c.id;
    // The lambda holds references to dialog and parts and is copied into each signal connection;
    // commands are swallowed while parts.initializing is true.
    auto notify = [&dialog, &parts, id](int code) {
        if (!parts.initializing) dialog.command(id, code);
    };
    QWidget* control = nullptr;
    switch (c.kind) {
        case controlLabel:
        case controlText: {
            auto* text = new QLabel(label);
            text->setTextFormat(Qt::PlainText);
            // Text rows always wrap; a label wraps only when it spans more than one grid column,
            // so a one-cell label keeps its natural width.
            text->setWordWrap(c.kind == controlText || c.span > 1);
            if (c.kind == controlText) text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            control = text;
            break;
        }
        case controlEdit: {
            auto* edit = new QLineEdit;
            QObject::connect(edit, &QLineEdit::textChanged, edit,
                             [notify] { notify(notifyTextChanged); });
            control = edit;
            break;
        }
        case controlMultiline: {
            auto* edit = new QPlainTextEdit;
            edit->setLineWrapMode(QPlainTextEdit::NoWrap);
            // Tab stays inside the field and inserts a tab instead of moving the focus.
            edit->setTabChangesFocus(false);
            // The limit is enforced after the change: text longer than the limit is cut to its
            // first limit characters. Example: limit 5, pasting "abcdefgh" leaves "abcde" with the
            // cursor at the end.
            QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, notify, &parts, id] {
                auto found = parts.limits.find(id);
                if (found != parts.limits.end() &&
                    edit->document()->characterCount() - 1 > found->second) {
                    QString text = fieldText(*edit).left(found->second);
                    // The blocker stops setPlainText from running this handler again; the single
                    // notify below still reports the change.
                    QSignalBlocker block(edit);
                    edit->setPlainText(text);
                    edit->moveCursor(QTextCursor::End);
                }
                notify(notifyTextChanged);
            });
            control = edit;
            break;
        }
        case controlButton:
        case controlDefaultButton: {
            auto* button = new QPushButton(label);
            // With autoDefault off, a focused button does not take Enter; only a
            // controlDefaultButton is the default, so Enter in the dialog clicks that one.
            button->setAutoDefault(false);
            if (c.kind == controlDefaultButton) button->setDefault(true);
            QObject::connect(button, &QPushButton::clicked, button,
                             [notify] { notify(notifyClicked); });
            control = button;
            break;
        }
        case controlCheck: {
            auto* check = new QCheckBox(label);
            // clicked fires only on user action, not on setChecked, so setControlChecked sends no
            // command.
            QObject::connect(check, &QCheckBox::clicked, check,
                             [notify] { notify(notifyClicked); });
            control = check;
            break;
        }
        case controlList: {
            auto* list = new QListWidget;
            // setCurrentRow also emits currentRowChanged, so selectListEntry sends a command
            // unless it runs during initialisation.
            QObject::connect(list, &QListWidget::currentRowChanged, list,
                             [notify] { notify(notifySelectionChanged); });
            QObject::connect(list, &QListWidget::itemDoubleClicked, list,
                             [notify] { notify(notifyDoubleClicked); });
            control = list;
            break;
        }
        case controlSwatch:
            control = new SwatchWidget(dialog, id);
            break;
        default:
            return nullptr;
    }
    // Controls kept out of parts.controls still carry their id as objectName.
    control->setObjectName(QString::number(id));
    if (id != staticLabelId && id != 0) parts.controls[id] = control;
    return control;
}

// Controls on buttonRow go to the bottom row in template order and get a stretch for each
// controlStretch entry; all others are placed at their row and column in the grid.
void buildWidget(Dialog& dialog, const DialogTemplate& t, DialogParts& parts, QWidget* parent) {
    auto* widget = new DialogWidget(dialog, parent);
    parts.widget = widget;
    widget->setObjectName(QString("dialog%1").arg(t.id));
    widget->setWindowTitle(fromCodePage(t.caption));
    auto* outer = new QVBoxLayout(widget);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(10);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    bool grows = false;
    int columns = 0;
    for (const DialogControl* c : templateControls(t.id)) {
        // A left-out control is never built, so it is absent from parts.controls and each accessor
        // on its id does nothing; the static-label id is never checked because many rows share it.
        if (c->id != staticLabelId && dialog.isLeftOut(c->id)) continue;
        if (c->row == buttonRow) {
            if (c->kind == controlStretch) {
                buttons->addStretch(1);
            } else if (QWidget* control = makeControl(dialog, *c, parts)) {
                // Buttons are at least 80 pixels wide, wider when their text needs it.
                control->setMinimumWidth(std::max(control->sizeHint().width(), 80));
                buttons->addWidget(control);
            }
            continue;
        }
        QWidget* control = makeControl(dialog, *c, parts);
        if (!control) continue;
        grid->addWidget(control, c->row, c->column, 1, c->span);
        // columns ends as the grid's width in cells: a control at column 2 spanning 2 makes it at
        // least 4.
        columns = std::max(columns, c->column + c->span);
        // A multiline field or list takes its row's spare height; grows then gives the whole grid
        // the dialog's spare height.
        if (c->kind == controlMultiline || c->kind == controlList) {
            grid->setRowStretch(c->row, 1);
            grows = true;
        }
    }
    // Fields stretch; a grid of swatches shares the width evenly.
    if (t.id == 9) {
        for (int i = 0; i < columns; i++) grid->setColumnStretch(i, 1);
    } else {
        // Column 1 alone takes spare width; the other columns keep their hinted widths.
        grid->setColumnStretch(1, 1);
    }
    outer->addLayout(grid, grows ? 1 : 0);
    // With no growing control the stretch below the grid keeps the rows packed at the top and the
    // buttons at the bottom.
    if (!grows) outer->addStretch(1);
    if (buttons->count() > 0)
        outer->addLayout(buttons);
    else
        delete buttons;  // a template without buttons (the help window's)
    // The template's width is a floor; the starting size takes the larger of the layout's hint and
    // the template's width and height.
    widget->setMinimumWidth(t.width);
    widget->resize(std::max(widget->sizeHint().width(), t.width),
                   std::max(widget->sizeHint().height(), t.height));
}

// The widget was sized for the template's texts; the items may have put in
// longer ones (a label of several lines): grow until they all show.
void growToContents(QWidget* widget) {
    // activate recomputes the layout now, so the hint reflects texts the items set just before.
    widget->layout()->activate();
    QSize hint = widget->sizeHint();
    int width = std::max(widget->width(), hint.width());
    int height = std::max(widget->height(), hint.height());
    // Wrapped labels need more height at a given width than the plain hint shows; heightForWidth
    // at the chosen width covers that.
    if (widget->hasHeightForWidth()) height = std::max(height, widget->heightForWidth(width));
    widget->resize(width, height);
}

}  // namespace

// --- running ----------------------------------------------------------------------------------

bool Dialog::open(bool modal) {
    const DialogTemplate* t = findDialogTemplate(templateId);
    // Nothing is built when the template is unknown or the dialog is still open.
    if (!t || isOpen()) return false;
    // A modeless dialog closed earlier is made anew.
    if (widgets) delete widgets->widget;
    // A fresh DialogParts each time: controls, limits and flags of an earlier opening go with the
    // old widget.
    widgets = std::make_unique<DialogParts>();
    widgets->modal = modal;
    // With the owner's frame as parent the dialog stays above that window; a null owner gives a
    // dialog without parent.
    buildWidget(*this, *t, *widgets, frameOf(owner));
    DialogWidget* widget = widgets->widget;
    widget->setModal(modal);
    openList.insert(openList.begin(), this);
    widgets->initializing = true;
    // The loop runs over a copy of items, so it is unaffected if the list changes during initItem.
    for (Dialogitem* item : std::vector<Dialogitem*>(items)) item->initItem();
    // Focus goes only to a control that was built and registered; an unknown or left-out focusId
    // is ignored.
    if (focusId) {
        auto found = widgets->controls.find(focusId);
        if (found != widgets->controls.end()) found->second->setFocus();
    }
    // The dialog's own minimum sizes can only raise the limits buildWidget set.
    widget->setMinimumSize(std::max(widget->minimumWidth(), minimumWidth),
                           std::max(widget->minimumHeight(), minimumHeight));
    growToContents(widget);
    // The remembered rectangle, stored by rememberRect on OK, comes after growToContents and
    // overrides the computed size, though not below the minimum size.
    if (positionRemembered) widget->move(rememberedX, rememberedY);
    if (sizeRemembered) widget->resize(rememberedWidth, rememberedHeight);
    // From here on control signals reach command(); lastCommandId is reset so an earlier run's
    // result does not carry over.
    widgets->initializing = false;
    lastCommandId = 0;
    layout();
    return true;
}

int Dialog::runModal() {
    // open fails for an unknown template or an open dialog; the user gets a warning and the caller
    // -1.
    if (!open(true)) {
        showWarningBox("Could not carry out the Dialog!", "Error", owner);
        return -1;
    }
    DialogWidget* widget = widgets->widget;
    // exec runs a nested event loop until done() is called (closingSteps does) or the loop is
    // ended from outside.
    widget->exec();
    // Erased again because the exit may not have gone through closingSteps; erasing an absent
    // pointer does nothing.
    std::erase(openList, this);
    // Ended from outside (the program quits): as a cancel, values read.
    if (!widgets->closed) {
        for (Dialogitem* item : std::vector<Dialogitem*>(items)) item->readBack();
        lastCommandId = dialogCancel;
    }
    // Widget and parts are dropped after a modal run, so isOpen is false and the next runModal
    // builds everything again.
    delete widget;
    widgets.reset();
    // The id passed to closingSteps, or dialogCancel when the run ended from outside.
    return lastCommandId;
}

int Dialog::create() {
    if (!open(false)) {
        showWarningBox("Could not create the Dialog!", "Error", owner);
        return 0;
    }
    // A modeless dialog is shown and the call returns at once; 1 on success, 0 after a warning.
    widgets->widget->show();
    return 1;
}

bool Dialog::isLeftOut(int id) const {
    return std::find(leftOut.begin(), leftOut.end(), id) != leftOut.end();
}

void Dialog::closingSteps(int id) {
    // Any id but dialogCancel must pass accept() first; on refusal nothing changes and the dialog
    // stays open.
    if (id != dialogCancel && !accept()) return;
    lastCommandId = id;
    std::erase(openList, this);
    // Items read their values while the controls still exist; the copy of items keeps the loop
    // stable if the list changes.
    for (Dialogitem* item : std::vector<Dialogitem*>(items)) item->readBack();
    if (id == dialogOk) rememberRect();
    // closed is set before done(0), so runModal, returning from exec, sees a regular close and
    // skips its cancel path; for a modeless dialog done only hides the widget.
    widgets->closed = true;
    widgets->widget->done(0);
}

void Dialog::rememberRect() {
    if (!widgets || !widgets->widget) return;
    QWidget* widget = widgets->widget;
    rememberedX = widget->x();
    rememberedY = widget->y();
    rememberedWidth = widget->width();
    rememberedHeight = widget->height();
}

// --- controls -------------------------------------------------------------------------------

namespace {

// Null parts (never opened, or a finished modal run) and unregistered ids both give nullptr; every
// accessor below then does nothing or returns its empty value.
QWidget* controlOf(DialogParts* parts, int id) {
    if (!parts) return nullptr;
    auto found = parts->controls.find(id);
    return found == parts->controls.end() ? nullptr : found->second;
}

}  // namespace

void Dialog::setControlText(int id, const std::string& text) {
    // The setter is chosen by the control's real type; qobject_cast of nullptr is nullptr, so a
    // missing control falls through every branch. setText on an edit emits textChanged, which
    // sends a command unless initialising.
    QWidget* control = controlOf(widgets.get(), id);
    QString value = fromCodePage(text.c_str());
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(value);
    else if (auto* multi = qobject_cast<QPlainTextEdit*>(control))
        multi->setPlainText(value);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(value);
}

std::string Dialog::getControlText(int id) const {
    // A missing control, or a list or swatch, yields an empty string.
    QWidget* control = controlOf(widgets.get(), id);
    QString value;
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        value = edit->text();
    else if (auto* multi = qobject_cast<QPlainTextEdit*>(control))
        value = fieldText(*multi);
    else if (auto* label = qobject_cast<QLabel*>(control))
        value = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        value = button->text();
    return toCodePage(value);
}

void Dialog::setControlChecked(int id, int on) {
    if (auto* check = qobject_cast<QCheckBox*>(controlOf(widgets.get(), id)))
        check->setChecked(on != 0);
}

int Dialog::isControlChecked(int id) const {
    auto* check = qobject_cast<QCheckBox*>(controlOf(widgets.get(), id));
    // A missing control or one that is no checkbox reads as unchecked.
    return check && check->isChecked() ? 1 : 0;
}

void Dialog::setControlReadOnly(int id) {
    QWidget* control = controlOf(widgets.get(), id);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setReadOnly(true);
    if (auto* multi = qobject_cast<QPlainTextEdit*>(control)) multi->setReadOnly(true);
}

namespace {

// Turns Ctrl+Space (which a text field ignores, and X sends without text)
// into the hard space typed at the cursor.
class HardSpaceKey : public QObject {
  public:
    // The field is the filter's parent, so the filter is deleted with the field.
    explicit HardSpaceKey(QPlainTextEdit* field) : QObject(field), field(field) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only key presses are examined; other events go to the default filter.
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is masked out; Control with any other modifier, or a read-only field,
        // leaves the key to the field.
        if (key->key() != Qt::Key_Space ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier || field->isReadOnly())
            return false;
        field->insertPlainText(QString(QChar(0xA0)));
        // Returning true consumes the press so the field does not handle it as well.
        return true;
    }

  private:
    QPlainTextEdit* field;
};

}  // namespace

void Dialog::setControlHardSpaceKey(int id) {
    if (auto* multi = qobject_cast<QPlainTextEdit*>(controlOf(widgets.get(), id)))
        multi->installEventFilter(new HardSpaceKey(multi));
}

void Dialog::setControlEnabled(int id, int on) {
    if (QWidget* control = controlOf(widgets.get(), id)) control->setEnabled(on != 0);
}

void Dialog::setControlFont(int id, const WindowFont& font) {
    if (QWidget* control = controlOf(widgets.get(), id)) control->setFont(qtFontOf(font));
}

void Dialog::setControlLimit(int id, int limit) {
    // Without parts the limit is not stored, so a limit set before open() is lost.
    if (!widgets) return;
    // A line edit enforces its length itself; any other id, even one with no control, is recorded
    // for the multiline handler.
    if (auto* edit = qobject_cast<QLineEdit*>(controlOf(widgets.get(), id)))
        edit->setMaxLength(limit);
    else
        widgets->limits[id] = limit;
}

void Dialog::addListEntry(int id, const std::string& text) {
    if (auto* list = qobject_cast<QListWidget*>(controlOf(widgets.get(), id)))
        list->addItem(fromCodePage(text.c_str()));
}

void Dialog::selectListEntry(int id, int index) {
    if (auto* list = qobject_cast<QListWidget*>(controlOf(widgets.get(), id)))
        list->setCurrentRow(index);
}

int Dialog::getListSelection(int id) const {
    auto* list = qobject_cast<QListWidget*>(controlOf(widgets.get(), id));
    // -1 for a missing list or one with no current row.
    return list ? list->currentRow() : -1;
}

std::string Dialog::getListEntry(int id, int index) const {
    auto* list = qobject_cast<QListWidget*>(controlOf(widgets.get(), id));
    // Indexes out of range give an empty string instead of touching a null item.
    if (!list || index < 0 || index >= list->count()) return std::string();
    return toCodePage(list->item(index)->text());
}

void Dialog::repaintControl(int id) {
    if (QWidget* control = controlOf(widgets.get(), id)) control->update();
}

int Dialog::getItemWidth(int id) const {
    QWidget* control = controlOf(widgets.get(), id);
    // Sizes are 0 for a control that was not built.
    return control ? control->width() : 0;
}

int Dialog::getItemHeight(int id) const {
    QWidget* control = controlOf(widgets.get(), id);
    return control ? control->height() : 0;
}

}  // namespace kalix
