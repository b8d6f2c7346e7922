// Pictures in the notebook window: plots inserted by insimg and by a
// trailing ":", image files, RGB matrices, anaglyphs, LaTeX formulas in
// comments, the notebook file with its pictures, and the export, clipboard
// and print commands.
#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/settings.h"
#include "graphics/crop_area.h"
#include "graphics/graphics_area.h"
#include "graphics/graphics_export.h"
#include "gui/dialogs.h"
#include "gui/graphics_commands.h"
#include "modal_helpers.h"
#include "notebook/notebook_file_operations.h"
#include "platform/child_process.h"
#include "window_fixture.h"

namespace kalix {

namespace {

// mkdtemp fills in the XXXXXX in place and returns null on failure, in which case plain /tmp/ is
// used. Either way the result ends in "/", so callers append file names directly. TearDown only
// deletes folders with the kalix-pictures- prefix, so the /tmp/ fallback is never removed.
std::string tempFolder() {
    char pattern[] = "/tmp/kalix-pictures-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? std::string(made) + "/" : std::string("/tmp/");
}

// A path counts as existing when stat succeeds, whether it names a file or a folder.
bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Reads the whole file byte for byte. A file that cannot be opened yields an empty string, so the
// find and rfind checks on it fail rather than crash.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

QImage imageOf(const std::string& path) { return QImage(QString::fromStdString(path)); }

// Formula rendering needs both programs. The formula tests skip unless locateProgram finds each of
// them on the search path.
bool haveLatex() {
    return !locateProgram("", "latex").empty() && !locateProgram("", "dvipng").empty();
}

class PicturesTest : public WindowTest {
  protected:
    // The filter is installed on the whole application, so every message box shown by any command
    // during a test is recorded in boxes and dismissed without a user.
    void SetUp() override {
        WindowTest::SetUp();
        folder = tempFolder();
        qApp->installEventFilter(&boxes);
    }
    // The order matters. The filter and the dialog and crop hooks are reset so the next test
    // starts with real dialogs and an uncropped picture. Only then does it leave the folder, which
    // a loaded notebook made current, and delete it. The prefix check keeps the /tmp/ fallback
    // from being deleted.
    void TearDown() override {
        qApp->removeEventFilter(&boxes);
        setExportDialogs(nullptr, nullptr, nullptr);
        setCrop(CropRectangle());
        WindowTest::TearDown();
        // Loading a notebook changes into its folder.
        if (chdir("/tmp") != 0) return;
        std::string command = "rm -rf " + folder;
        if (folder.rfind("/tmp/kalix-pictures-", 0) == 0) (void)!std::system(command.c_str());
    }

    // Pictures in the notebook: per picture the number of rows and the
    // shown size.
    struct Shown {
        int rows, width, height;
    };
    // A picture spans consecutive lines that share one image pointer, and its first line has
    // imageRow 0. Rows are counted by following next while the pointer stays the same. For
    // example, a picture over three lines gives {3, width, height}. The text lock is held for the
    // whole walk.
    std::vector<Shown> pictures() {
        std::vector<Shown> out;
        TextLockHold hold(editor(), "test");
        for (NotebookLine* line = editor().document().getFirstLine(); line; line = line->next) {
            if (!line->image || line->imageRow != 0) continue;
            int rows = 0;
            for (NotebookLine* row = line; row && row->image == line->image; row = row->next)
                rows++;
            out.push_back({rows, line->image->getWidth(), line->image->getHeight()});
        }
        return out;
    }

    // The texts of the message boxes shown (each is closed at once). A box
    // may come back at once without waiting: the application's loop has
    // ended in an earlier test.
    class BoxWatcher : public QObject {
      public:
        std::vector<std::string> texts;
        // On the Show event of a message box, its text is recorded and reject is queued, so the
        // box closes from the event loop after it is shown. Returning false lets every event go on
        // to its target unchanged.
        bool eventFilter(QObject* object, QEvent* event) override {
            if (event->type() == QEvent::Show)
                if (auto* box = qobject_cast<QMessageBox*>(object)) {
                    texts.push_back(box->text().toStdString());
                    QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
                }
            return false;
        }
    };
    // Gives an empty string when no box has been shown yet.
    std::string lastBox() { return boxes.texts.empty() ? std::string() : boxes.texts.back(); }

    // Installs the size, file and print hooks. The size hook always accepts. With pressForPrint it
    // takes the "For Print" size; otherwise a nonzero answer width replaces the offered size. The
    // default ExportSize{} has width 0 and so keeps the offered size. The file hook returns path
    // for any title.
    void chooseFiles(const std::string& path, ExportSize answer = {}, bool pressForPrint = false) {
        setExportDialogs(
            [answer, pressForPrint](SizeDialogKind, ExportSize& size) {
                if (pressForPrint) {
                    const int antialias = size.antialias;
                    size = forPrintExportSize();
                    (void)antialias;
                } else if (answer.width) {
                    size = answer;
                }
                return true;
            },
            [path](const char*) { return path; }, [](std::string&, std::string&) { return true; });
    }

    // The comment above the last command, its formulas rendered in the
    // test's folder.
    void commentLastCommand(const char* text) {
        // The formula files are made in latexdir, so pointing it at the test folder lets the tests
        // look for leftovers there and have them removed in TearDown.
        writeSetting("latexdir", folder.c_str());
        {
            TextLockHold hold(editor(), "test");
            // The cursor is moved under the text lock, and the lock is released again before
            // setComment runs.
            editor().setCursorLine(editor().lastLine(), 1);
        }
        editor().setComment(text);
    }

    std::string folder;
    BoxWatcher boxes;
};

}  // namespace

TEST_F(PicturesTest, InsimgAndATrailingColonShowThePlotUnderTheCommand) {
    ASSERT_TRUE(run("x=linspace(0,2*pi,200); plot(x,sin(x)); insimg(25)"));
    ASSERT_EQ(pictures().size(), 1u);
    const Shown first = pictures()[0];
    // The rows follow the text width: never wider than 0.8 of a text line.
    const int lineHeight = window->lineHeight();
    // insimg(25) asks for 25 rows, so this is an upper bound. The width limit then shrinks the
    // rows, and the +1 allows for rounding of the 0.8 product.
    EXPECT_LE(first.rows, 25);
    EXPECT_GE(first.rows, 2);
    EXPECT_LE(first.width, int(0.8 * window->textPixelWidth()) + 1);
    // A two-row picture is shown three text lines high. For example, rows 2 gives a height of
    // 3*lineHeight, while rows 10 gives 10*lineHeight.
    EXPECT_EQ(first.height, (first.rows > 2 ? first.rows : 3) * lineHeight);
    // The rows stand under the command and its output "25".
    std::vector<std::string> all = lines();
    auto command =
        std::find(all.begin(), all.end(), ">x=linspace(0,2*pi,200); plot(x,sin(x)); insimg(25)");
    ASSERT_NE(command, all.end());

    // A command ending in ":" inserts the current plot without an insimg call, making the second
    // picture.
    ASSERT_TRUE(run("plot(x,x^2):"));
    ASSERT_EQ(pictures().size(), 2u);
    // A picture is kept as PNG with pixels of the plot (not all white).
    {
        TextLockHold hold(editor(), "test");
        NotebookLine* line = editor().document().getFirstLine();
        while (line && !line->image) line = line->next;
        ASSERT_NE(line, nullptr);
        // The stored bytes are decoded as PNG. Its width must equal the first picture's width
        // because both were scaled to the same text width.
        QImage image =
            QImage::fromData(reinterpret_cast<const uchar*>(line->image->pngBytes().data()),
                             int(line->image->pngBytes().size()), "PNG");
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), first.width);
        int dark = 0;
        for (int y = 0; y < image.height(); y++)
            for (int x = 0; x < image.width(); x++) dark += qGray(image.pixel(x, y)) < 128;
        EXPECT_GT(dark, 100);
    }
    // A crop of the lower half halves the height and the rows.
    ASSERT_TRUE(run("insimg(20,\"\",0)"));
    ASSERT_TRUE(run("insimg(20,\"\",0,[0.5,1,0,1])"));
    ASSERT_EQ(pictures().size(), 4u);
    // pictures()[2] and [3] are the two insimg(20) pictures just added, the uncropped one first.
    const Shown whole = pictures()[2], half = pictures()[3];
    EXPECT_EQ(half.width, whole.width);
    EXPECT_EQ(half.height, int(std::lround(whole.height * 0.5)));
    // Rows scale with the crop as well. For example, 20 rows give lround(10.0) = 10 rows for the
    // half.
    EXPECT_EQ(half.rows, int(std::lround(whole.rows * 0.5)));
    // An empty crop area is refused.
    ASSERT_TRUE(run("insimg(20,\"\",0,[0.5,0.5,0,1])"));
    // The crop [0.5,0.5,0,1] has zero height, so no picture is added and the count stays at 4.
    EXPECT_EQ(pictures().size(), 4u);
}

TEST_F(PicturesTest, PicturesAreSavedWithTheNotebookAndComeBack) {
    ASSERT_TRUE(run("x=linspace(0,1,50); plot(x,x^3); insimg(20)"));
    ASSERT_EQ(pictures().size(), 1u);
    const Shown before = pictures()[0];
    const std::string path = folder + "pics.kn";
    // Saving writes each picture as images/<notebook name>-NNN.png next to the notebook, and the
    // notebook text refers to that file name.
    ASSERT_EQ(saveNotebookTo(editor(), path), 1);
    EXPECT_TRUE(exists(folder + "images/pics-001.png"));
    EXPECT_NE(fileText(path).find("pics-001.png"), std::string::npos);
    // Reloading rebuilds the pictures from the saved files. The rows and size must come back
    // exactly as they were before saving.
    ASSERT_EQ(loadNotebook(editor(), path.c_str()), 1);
    ASSERT_EQ(pictures().size(), 1u);
    EXPECT_EQ(pictures()[0].rows, before.rows);
    EXPECT_EQ(pictures()[0].width, before.width);
    EXPECT_EQ(pictures()[0].height, before.height);
}

TEST_F(PicturesTest, ImageFilesMatricesAndAnaglyphs) {
    const std::string pic = folder + "pic";
    // 60 x 30 pixels.
    ASSERT_TRUE(run(("savergb(zeros(30,60)+16711680,\"" + pic + "\");").c_str()));
    ASSERT_TRUE(run(("loadimg(\"" + pic + "\",10,0)").c_str()));
    ASSERT_EQ(pictures().size(), 1u);
    EXPECT_EQ(pictures()[0].width, 60);
    EXPECT_EQ(pictures()[0].height, 30);
    // loadimg rows are height/lineHeight+1, while insrgb below uses (height-1)/lineHeight+1. For
    // example, with lineHeight 15 a 30-pixel image gets 3 rows from loadimg and 2 from insrgb.
    EXPECT_EQ(pictures()[0].rows, 30 / window->lineHeight() + 1);
    // Scale 20 means 10 times.
    ASSERT_TRUE(run(("loadimg(\"" + pic + "\",60,20)").c_str()));
    // 60 pixels at ten times make 600, unless 0.8 of the text width, rounded half up, is smaller.
    EXPECT_EQ(pictures()[1].width,
              std::min(600, int(std::floor(0.8 * window->textPixelWidth() + 0.5))));

    ASSERT_TRUE(run("insrgb(10,\"rgb\",zeros(30,40)+65280)"));
    ASSERT_EQ(pictures().size(), 3u);
    EXPECT_EQ(pictures()[2].width, 40);
    EXPECT_EQ(pictures()[2].rows, (30 - 1) / window->lineHeight() + 1);

    const std::string a = folder + "a", b = folder + "b", c = folder + "c";
    ASSERT_TRUE(run(("savergb(zeros(16,16)+8421504,\"" + a + "\"); savergb(zeros(16,16),\"" + b +
                     "\"); savergb(zeros(15,15),\"" + c + "\");")
                        .c_str()));
    ASSERT_TRUE(run(("loadanaglyph(10,\"" + a + "\",\"" + b + "\")").c_str()));
    ASSERT_EQ(pictures().size(), 4u);
    EXPECT_EQ(pictures()[3].width, 16);
    {
        // Red carries the left picture's grey, green and blue the right
        // one's, in every column (the last one too).
        TextLockHold hold(editor(), "test");
        // The search runs upward from the last line to the first row of the newest picture, which
        // is the anaglyph.
        NotebookLine* line = editor().lastLine();
        while (line && !(line->image && line->imageRow == 0)) line = line->previous;
        ASSERT_NE(line, nullptr);
        const std::string& png = line->image->pngBytes();
        QImage image =
            QImage::fromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG");
        ASSERT_EQ(image.width(), 16);
        EXPECT_EQ(image.pixel(0, 0) & 0xffffff, 0x800000u);
        EXPECT_EQ(image.pixel(15, 15) & 0xffffff, 0x800000u);
    }
    ASSERT_TRUE(run(("loadanaglyph(10,\"" + c + "\",\"" + c + "\")").c_str()));
    EXPECT_EQ(pictures().size(), 4u);
    std::vector<std::string> all = lines();
    bool said = false;
    for (const std::string& line : all)
        said |= line == "Need two images of the same size for anaglyphs.";
    EXPECT_TRUE(said);
}

TEST_F(PicturesTest, ALatexCommentShowsTheFormulaAndAnErrorShowsTheLog) {
    if (!haveLatex()) GTEST_SKIP() << "latex or dvipng is not installed";
    commentLastCommand("latex: \\int_0^1 x^2\\,dx");
    ASSERT_EQ(pictures().size(), 1u);
    EXPECT_GT(pictures()[0].width, 10);
    {
        TextLockHold hold(editor(), "test");
        NotebookLine* line = editor().document().getFirstLine();
        while (line && !line->image) line = line->next;
        ASSERT_NE(line, nullptr);
        ASSERT_NE(line->getFormula(), nullptr);
        EXPECT_STREQ(line->getFormula(), "\\int_0^1 x^2\\,dx");
    }
    // Nothing of the rendering is left in the work folder.
    int left = 0;
    // ls exits with 0 only when the glob matches something, so each extension with a leftover file
    // adds one.
    for (const char* extension : {".tex", ".log", ".aux", ".dvi", ".png"}) {
        std::string command = "ls " + folder + "*" + extension + " >/dev/null 2>&1";
        left += std::system(command.c_str()) == 0;
    }
    EXPECT_EQ(left, 0);

    // Replacing the comment with a broken formula shows LaTeX's error text, whose line starts with
    // "! ". The earlier formula picture goes away and no new one is made.
    editor().setComment("latex: \\frac{");
    EXPECT_EQ(lastBox().rfind("! ", 0), 0u) << lastBox();
    EXPECT_EQ(pictures().size(), 0u);

    // texpng returns the path of the picture.
    ASSERT_TRUE(run("texpng(\"\\frac12\",1,1,0,0)"));
    std::string shown;
    // The last output line ending in .png is taken as texpng's result, with its leading spaces
    // trimmed. It must lie inside latexdir.
    for (const std::string& line : lines())
        if (line.size() > 4 && line.compare(line.size() - 4, 4, ".png") == 0) shown = line;
    while (!shown.empty() && shown[0] == ' ') shown.erase(0, 1);
    EXPECT_EQ(shown.rfind(folder, 0), 0u) << shown;
    EXPECT_FALSE(imageOf(shown).isNull()) << shown;

    // Without LaTeX the formulas of a comment say so once.
    const std::string searchPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // With PATH pointing nowhere, locateProgram finds no latex. Three formulas over two comments
    // must still raise only one box. PATH is restored right after, before any assertion can return
    // early.
    setenv("PATH", "/nonexistent", 1);
    const size_t before = boxes.texts.size();
    editor().setComment("latex: a\r\nlatex: b");
    editor().setComment("latex: c");
    setenv("PATH", searchPath.c_str(), 1);
    ASSERT_EQ(boxes.texts.size(), before + 1);
    EXPECT_EQ(lastBox(), "Latex could not be found.\nPlease configure Latex in the Menu!");
    // latexdir is cleared so later tests do not render into this test's folder, which TearDown
    // deletes.
    writeSetting("latexdir", "");
}

// Where `part` shows in `whole` best: the fewest pixels that differ by more
// than a little in a colour, over every place.
static int fewestDifferingPixels(const QImage& whole, const QImage& part) {
    // Starts from the worst case, where every pixel of part differs. Each offset's count stops
    // once it reaches the best so far, so hopeless places are cut short. A colour channel must
    // differ by more than 24 to count. If part is larger than whole, no offset is tried and the
    // full pixel count is returned.
    int fewest = part.width() * part.height();
    auto differ = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) > 24 || std::abs(qGreen(a) - qGreen(b)) > 24 ||
               std::abs(qBlue(a) - qBlue(b)) > 24;
    };
    for (int top = 0; top + part.height() <= whole.height(); top++)
        for (int left = 0; left + part.width() <= whole.width(); left++) {
            int count = 0;
            for (int y = 0; y < part.height() && count < fewest; y++)
                for (int x = 0; x < part.width() && count < fewest; x++)
                    count += differ(whole.pixel(left + x, top + y), part.pixel(x, y));
            fewest = std::min(fewest, count);
        }
    return fewest;
}

// Formula pictures are rendered larger and shown smaller: the window shows
// them as their saved files do, thin strokes (the bar of "+") included.
TEST_F(PicturesTest, FormulaPicturesShowAsTheirSavedFiles) {
    if (!haveLatex()) GTEST_SKIP() << "latex or dvipng is not installed";
    commentLastCommand("latex: \\sqrt{x^2+1}\r\nlatex: e^{i\\pi}+1=0");
    ASSERT_EQ(pictures().size(), 2u);
    // The grab must wait for the redraw, or the shot could lack the new pictures.
    ASSERT_TRUE(waitFor([this] { return window->redrawText(); }));
    // Both images are converted to RGB32, so pixel() compares the same format on each side.
    const QImage shot = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(saveNotebookTo(editor(), folder + "formulas.kn"), 1);
    for (const char* file : {"images/formulas-001.png", "images/formulas-002.png"}) {
        const QImage saved = imageOf(folder + file).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(saved.isNull()) << file;
        // Zero means the saved file appears somewhere in the window shot with no pixel off by more
        // than the tolerance.
        EXPECT_EQ(fewestDifferingPixels(shot, saved), 0) << file;
    }
    writeSetting("latexdir", "");
}

TEST_F(PicturesTest, ExportsWriteTheChosenSizesAndTheCropArea) {
    ASSERT_TRUE(run("x=linspace(0,1,50); plot(x,x^2);"));
    const std::string png = folder + "plot.png";
    // The answer is 300 by 200 with antialiasing on. The exportWidth and setting checks below show
    // that the choice is remembered for the next dialog.
    chooseFiles(png, ExportSize{300, 200, 1});
    saveGraphicsPngDialog();
    QImage image = imageOf(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 300);
    EXPECT_EQ(image.height(), 200);
    EXPECT_EQ(exportWidth, 300);
    EXPECT_EQ(intSetting("savewithantialias"), 1);

    // "For Print": 2000 wide, the aspect kept, no antialiasing.
    const std::string print = folder + "print.png";
    // Passing true makes the size hook take the "For Print" size instead of an answer.
    chooseFiles(print, {}, true);
    saveGraphicsPngDialog();
    image = imageOf(print);
    EXPECT_EQ(image.width(), 2000);
    EXPECT_EQ(image.height(), keepAspectHeight(2000));
    EXPECT_EQ(intSetting("savewithantialias"), 0);

    // The crop area: the left half of the picture.
    ASSERT_FALSE(cropToRectangle(10, 10, 10, 50, 100, 100));  // empty: refused
    ASSERT_TRUE(cropToRectangle(0, 0, 50, 100, 100, 100));
    const std::string cropped = folder + "cropped.png";
    chooseFiles(cropped, ExportSize{300, 200, 0});
    saveGraphicsPngDialog();
    image = imageOf(cropped);
    // The crop keeps the left half, so the 300 by 200 size gives 300*0.5 = 150 wide, and the
    // height stays 200.
    EXPECT_EQ(image.width(), 150);
    EXPECT_EQ(image.height(), 200);
    // Cancelling crop mode must restore the whole picture for later exports.
    cancelCropMode();
    EXPECT_TRUE(currentCrop().isWhole());

    const std::string svg = folder + "plot.svg";
    chooseFiles(svg, ExportSize{400, 300, 0});
    saveGraphicsSvgDialog();
    std::string text = fileText(svg);
    EXPECT_NE(text.find("<svg"), std::string::npos);
    EXPECT_NE(text.find("width=\"400"), std::string::npos) << text.substr(0, 400);
    // A size beyond the bounds is clamped like the bitmap paths.
    chooseFiles(svg, ExportSize{50000, 2, 0});
    saveGraphicsSvgDialog();
    text = fileText(svg);
    EXPECT_NE(text.find("width=\"10000"), std::string::npos) << text.substr(0, 400);

    const std::string eps = folder + "plot.eps";
    // With no answer, the offered size is kept. Only the PostScript header is checked.
    chooseFiles(eps);
    saveGraphicsEpsDialog();
    EXPECT_EQ(fileText(eps).rfind("%!PS-Adobe", 0), 0u);

    // A file that cannot be written is said.
    chooseFiles(folder + "no/such/folder/x.png", ExportSize{100, 100, 0});
    saveGraphicsPngDialog();
    EXPECT_EQ(lastBox(), "Could not write\n" + folder + "no/such/folder/x.png");
}

TEST_F(PicturesTest, TheClipboardGetsPngAndSvg) {
    ASSERT_TRUE(run("x=linspace(0,1,50); plot(x,x^2);"));
    // The file path is empty because copying to the clipboard asks only for a size.
    chooseFiles("", ExportSize{120, 90, 0});
    copyGraphicsBitmap();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasFormat("image/png"));
    QImage image = QImage::fromData(data->data("image/png"), "PNG");
    EXPECT_EQ(image.width(), 120);
    EXPECT_EQ(image.height(), 90);

    // The metafile copy puts both PNG and SVG data on the clipboard.
    copyGraphicsMetafile();
    data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat("image/png"));
    ASSERT_TRUE(data->hasFormat("image/svg+xml"));
    EXPECT_NE(data->data("image/svg+xml").indexOf("<svg"), -1);
}

TEST_F(PicturesTest, PrintingMakesOnePageOrSaysThereIsNoPrinter) {
    ASSERT_TRUE(run("x=linspace(0,1,50); plot(x,x^2);"));
    const std::string pdf = folder + "print.pdf";
    // The job prints straight to the PDF file and returns the number of pages. "/Count 1" is the
    // page count in the PDF's page tree.
    EXPECT_EQ(printGraphicsJob("", pdf, ""), 1);
    const std::string text = fileText(pdf);
    EXPECT_EQ(text.rfind("%PDF", 0), 0u);
    EXPECT_NE(text.find("/Count 1"), std::string::npos);
    // A long comment goes on to further pages.
    std::string comment;
    // About 400 comment lines cannot fit under the picture on one page, so more than one page is
    // expected.
    for (int i = 0; i < 400; i++) comment += "A line of the comment below the picture.\n";
    EXPECT_GT(printGraphicsJob("", pdf, comment), 1);

    // A printer that is gone is said so.
    setExportDialogs(nullptr, nullptr, [](std::string& printer, std::string&) {
        printer = "no such printer";
        return true;
    });
    printGraphicsDialog();
    EXPECT_EQ(lastBox(), "No Printer available!");
    // The dialog part only runs where no printers are installed, since it expects the PDF entry to
    // be the only one listed.
    if (!printerNames().empty()) return;
    // Without printers the dialog offers a PDF file, the comment goes with it.
    const std::string offered = folder + "offered.pdf";
    std::string title;
    setExportDialogs(
        nullptr,
        [&title, offered](const char* asked) {
            title = asked;
            return offered;
        },
        nullptr);
    // The handler runs against the next modal dialog. It types the comment into control 11 and
    // presses control 1, which closes the dialog.
    whenModal([](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Print");
        auto* list = controlById<QListWidget>(dialog, 10);
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->currentItem()->text(), "Print to PDF file");
        EXPECT_NE(controlById<QPushButton>(dialog, 30), nullptr);
        controlById<QPlainTextEdit>(dialog, 11)->setPlainText("Under the picture");
        clickControl(dialog, 1);
    });
    printGraphicsDialog();
    EXPECT_EQ(title, "Print to PDF file");
    // The print job finishes after the dialog returns, so the file is read only once no job is
    // active.
    ASSERT_TRUE(waitFor([] { return !printJobActive(); }));
    EXPECT_EQ(fileText(offered).rfind("%PDF", 0), 0u);
}

// The size dialog itself: its buttons fill the fields, the check box and
// "For Print" only where they belong, and OK hands the values on.
TEST_F(PicturesTest, TheSizeDialogFillsItsFieldsFromItsButtons) {
    ASSERT_TRUE(run("x=linspace(0,1,50); plot(x,x^2);"));
    struct Case {
        void (*command)();
        bool forPrint, antialias;
        const char* file;
    };
    // The window's own size is what button 16 is expected to fill in.
    const ExportSize area = windowExportSize();
    // The PNG save offers both "For Print" and the antialias box, the bitmap copy only the box,
    // and the SVG save neither.
    for (Case c : {Case{saveGraphicsPngDialog, true, true, "size.png"},
                   Case{copyGraphicsBitmap, false, true, nullptr},
                   Case{saveGraphicsSvgDialog, false, false, "size.svg"}}) {
        // Presetting the remembered size makes the dialog open showing 321 by 123, which shows
        // that it reads these globals.
        exportWidth = 321;
        exportHeight = 123;
        const std::string path = c.file ? folder + c.file : std::string();
        setExportDialogs(
            nullptr, [path](const char*) { return path; }, nullptr);
        whenModal([&c, area](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Set Size");
            auto* width = controlById<QLineEdit>(dialog, 10);
            auto* height = controlById<QLineEdit>(dialog, 11);
            EXPECT_EQ(width->text(), "321");
            EXPECT_EQ(height->text(), "123");
            EXPECT_NE(controlById<QPushButton>(dialog, 30), nullptr);
            EXPECT_EQ(controlById<QPushButton>(dialog, 18) != nullptr, c.forPrint);
            EXPECT_EQ(controlById<QCheckBox>(dialog, 20) != nullptr, c.antialias);
            clickControl(dialog, 16);
            EXPECT_EQ(width->text().toInt(), area.width);
            EXPECT_EQ(height->text().toInt(), area.height);
            width->setText("600");
            // Button 17 recomputes the height from the typed width, keeping the picture's aspect.
            clickControl(dialog, 17);
            EXPECT_EQ(height->text().toInt(), keepAspectHeight(600));
            if (c.forPrint) {
                controlById<QCheckBox>(dialog, 20)->setChecked(true);
                // "For Print" sets the width to 2000 with its aspect height and clears the
                // antialias box. The width is then set back to 600, so every case ends at the same
                // size.
                clickControl(dialog, 18);
                EXPECT_EQ(width->text(), "2000");
                EXPECT_EQ(height->text().toInt(), keepAspectHeight(2000));
                EXPECT_FALSE(controlById<QCheckBox>(dialog, 20)->isChecked());
                width->setText("600");
                clickControl(dialog, 17);
            }
            clickControl(dialog, 1);
        });
        // The command opens the dialog, and the handler above fills it and presses OK before the
        // command goes on.
        c.command();
        EXPECT_EQ(exportWidth, 600) << (c.file ? c.file : "bitmap");
        EXPECT_EQ(exportHeight, keepAspectHeight(600));
        if (c.file && std::string(c.file) == "size.png") {
            QImage image = imageOf(path);
            EXPECT_EQ(image.width(), 600);
        }
    }
    // Cancel keeps the old size.
    whenModal([](QWidget* dialog) {
        controlById<QLineEdit>(dialog, 10)->setText("77");
        clickControl(dialog, 2);
    });
    copyGraphicsBitmap();
    EXPECT_EQ(exportWidth, 600);
}

}  // namespace kalix
