// The File and Extras menus' notebook commands through the real window:
// saving under a chosen name on the save thread, opening (at once, or after
// a restart with "alwaysrestart"), deleting, the export dialogs and the
// HTML pattern files.
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/base_directory.h"
#include "base/registry.h"
#include "base/settings.h"
#include "engines/maxima_bridge.h"
#include "graphics/png_file.h"
#include "gui/file_menu_commands.h"
#include "gui/kalix_menu.h"
#include "gui/notebook_commands.h"
#include "modal_helpers.h"
#include "notebook/notebook_file_operations.h"
#include "platform/child_process.h"
#include "tests/documentation_pages.h"
#include "tests/unit/html_pages.h"
#include "tests/unit/installed_fonts.h"
#include "tests/unit/settings_folder.h"
#include "window_fixture.h"

namespace kalix {

namespace fs = std::filesystem;

namespace {

class FileCommandTest : public WindowTest {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kalix-files-XXXXXX";
        folder = mkdtemp(pattern);
        // Loading and saving move the current directory to the notebook.
        start = fs::current_path();
        writeIntSetting("askconfirmations", 0);
        writeIntSetting("alwaysrestart", 0);
        writeIntSetting("openexportedhtml", 0);
        writeIntSetting("openexportedpdf", 0);
        writeIntSetting("utf", 1);
        WindowTest::SetUp();
    }
    void TearDown() override {
        WindowTest::TearDown();
        fs::current_path(start);
        fs::remove_all(folder);
    }

    KalixMenu& menu() { return *host.getMenu(); }
    std::string path(const char* name) { return (folder / name).string(); }
    static bool exists(const std::string& file) { return fs::exists(file); }

    // The next file chooser takes `file` (an empty name cancels it).
    static void chooseNext(const std::string& file) {
        whenModal([file](QWidget* widget) {
            auto* chooser = qobject_cast<QFileDialog*>(widget);
            ASSERT_NE(chooser, nullptr);
            if (file.empty()) {
                chooser->reject();
                return;
            }
            chooser->selectFile(QString::fromStdString(file));
            static_cast<QDialog*>(chooser)->accept();
        });
    }
    // The save thread has finished and the window takes input again.
    bool saveJobDone() {
        return waitFor([this] {
            return !windowSaveWorkerBusy() && client->isEnabled() && getIntCell(busyFlag) == 0;
        });
    }
    bool windowSaveWorkerBusy() { return windowSaveWorker(editor()).isRunning(); }
    // A notebook file with one command and its output.
    void writeNotebook(const std::string& file, const char* command) {
        ASSERT_TRUE(run(command));
        ASSERT_EQ(saveNotebookTo(editor(), file), 1);
    }
    static std::string contents(const std::string& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void exportThroughMenu(int id, const std::string& made, std::string& exported);
    bool generatePdfThroughMenu(const std::string& file, std::string& message);
    bool hasLine(const char* text) {
        std::vector<std::string> all = lines();
        return std::find(all.begin(), all.end(), text) != all.end();
    }

    fs::path folder, start;
};

}  // namespace

TEST_F(FileCommandTest, SaveAsWritesOnTheSaveThreadAndTheNotebookJoinsTheRecentList) {
    ASSERT_TRUE(run("x=41+1"));
    std::string file = path("first.kn");
    chooseNext(file);
    menu().dispatchMenuCommand(105);
    ASSERT_TRUE(waitFor([&] { return exists(file); }));
    ASSERT_TRUE(saveJobDone());
    EXPECT_EQ(std::string(editor().getFilePath()), file);
    EXPECT_FALSE(editor().isNotebookChanged());
    EXPECT_NE(contents(file).find(">x=41+1"), std::string::npos);
    ASSERT_TRUE(waitFor([&] { return !menu().getRecentFiles().empty(); }));
    EXPECT_EQ(menu().getRecentFiles().back(), file);

    // Save (Ctrl+S) writes to the same file; a cancelled Save as writes
    // nothing.
    ASSERT_TRUE(run("y=2"));
    menu().dispatchMenuCommand(104);
    ASSERT_TRUE(waitFor([&] { return contents(file).find(">y=2") != std::string::npos; }));
    ASSERT_TRUE(saveJobDone());
    chooseNext("");
    menu().dispatchMenuCommand(105);
    ASSERT_TRUE(saveJobDone());
    EXPECT_EQ(std::string(editor().getFilePath()), file);
}

// The status line says "Saving. Please wait!" only after the chooser of a
// save closed with a file, never while it is open; a cancelled save shows
// nothing.
TEST_F(FileCommandTest, TheSavingStatusWaitsForTheChosenFile) {
    struct Case {
        int id;  // 104 Save (no file yet), 7920 Save in user files, 105 Save as
        const char* file;
    };
    ASSERT_TRUE(run("x=41+1"));
    QLabel* status = window->parts().status;
    ASSERT_NE(status, nullptr);
    // Save in user files names "*.kn" in its chooser, which a chooser
    // accepted by the test would take as the file: it comes last.
    for (Case c : {Case{104, ""}, Case{105, ""}, Case{104, "first.kn"}, Case{105, "second.kn"},
                   Case{7920, ""}}) {
        std::string whileChoosing = "<no chooser>";
        std::string file = *c.file ? path(c.file) : "";
        {
            // A notebook without a file: Save asks for one, and Save as
            // asks nothing about an old file.
            TextLockHold hold(editor(), "test");
            editor().setFilePath("");
        }
        whenModal([&](QWidget* widget) {
            auto* chooser = qobject_cast<QFileDialog*>(widget);
            ASSERT_NE(chooser, nullptr);
            whileChoosing = status->text().toStdString();
            if (file.empty()) {
                chooser->reject();
                return;
            }
            chooser->selectFile(QString::fromStdString(file));
            static_cast<QDialog*>(chooser)->accept();
        });
        menu().dispatchMenuCommand(c.id);
        ASSERT_TRUE(waitFor([&] { return whileChoosing != "<no chooser>"; })) << c.id;
        ASSERT_TRUE(saveJobDone()) << c.id;
        // The save thread's last status was posted before it ended.
        ASSERT_TRUE(postedJobsRan());
        EXPECT_EQ(whileChoosing, "") << c.id << " " << c.file;
        EXPECT_EQ(status->text().toStdString(), "") << c.id;
        if (*c.file) {
            EXPECT_TRUE(exists(file)) << c.id << " " << c.file;
        }
    }
}

TEST_F(FileCommandTest, OpenLoadsAtOnceOrAfterARestartWithAlwaysRestart) {
    std::string first = path("first.kn"), second = path("second.kn");
    writeNotebook(first, "a=5");
    editor().startNewNotebook();
    writeNotebook(second, "b=7");
    ASSERT_TRUE(run("c=1"));

    // A changed notebook: with "askconfirmations" the question comes first;
    // No opens without saving.
    writeIntSetting("askconfirmations", 1);
    std::string question;
    whenModal([&question, first](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        ASSERT_NE(box, nullptr);
        question = box->text().toStdString();
        chooseNext(first);
        box->button(QMessageBox::No)->click();
    });
    menu().dispatchMenuCommand(103);
    EXPECT_EQ(question, "Save this Notebook\nbefore deleting it?");
    EXPECT_TRUE(hasLine(">a=5"));
    EXPECT_FALSE(hasLine(">c=1"));
    EXPECT_EQ(std::string(editor().getFilePath()), first);
    EXPECT_EQ(contents(second).find(">c=1"), std::string::npos);

    // With "alwaysrestart" the interpreter restarts and the notebook comes
    // at its next prompt: the variables are gone.
    writeIntSetting("askconfirmations", 0);
    writeIntSetting("alwaysrestart", 1);
    ASSERT_TRUE(run("keep=3"));
    int waits = host.getInputWaitCount();
    // Questions off: the changed notebook still asks before it goes.
    question.clear();
    whenModal([&question, second](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        ASSERT_NE(box, nullptr);
        question = box->text().toStdString();
        chooseNext(second);
        box->button(QMessageBox::No)->click();
    });
    menu().dispatchMenuCommand(103);
    EXPECT_EQ(question, "Save this Notebook\nbefore deleting it?");
    ASSERT_TRUE(waitForPrompt(waits));
    EXPECT_TRUE(hasLine(">b=7"));
    EXPECT_EQ(std::string(editor().getFilePath()), second);
    {
        TextLockHold hold(editor(), "test");
        NotebookLine* last = editor().document().getFirstLine();
        while (last->next) last = last->next;
        editor().setCursorLine(last, 1);
    }
    ASSERT_TRUE(run("keep"));
    EXPECT_TRUE(hasLine("Variable keep not found!")) << ::testing::PrintToString(lines());
}

// Restart with a changed notebook asks "Save Notebook?" with or without
// confirmations: Cancel keeps everything, Yes saves and then restarts.
TEST_F(FileCommandTest, RestartAsksToSaveAChangedNotebook) {
    std::string file = path("kept.kn");
    writeNotebook(file, "a=1");
    for (int confirmations : {0, 1}) {
        writeIntSetting("askconfirmations", confirmations);
        ASSERT_TRUE(run("b=2"));
        std::string question;
        answerNextBox(&question, QMessageBox::Cancel);
        menu().dispatchMenuCommand(2001);
        EXPECT_EQ(question, "Kalix: Save Notebook?");
        EXPECT_TRUE(hasLine(">b=2"));
        EXPECT_TRUE(editor().isNotebookChanged());
    }
    int waits = host.getInputWaitCount();
    answerNextBox(nullptr, QMessageBox::Yes);
    menu().dispatchMenuCommand(2001);
    ASSERT_TRUE(waitForPrompt(waits));
    EXPECT_NE(contents(file).find(">b=2"), std::string::npos);
    EXPECT_FALSE(hasLine(">b=2"));
    ASSERT_TRUE(run("b"));
    EXPECT_TRUE(hasLine("Variable b not found!")) << ::testing::PrintToString(lines());
}

// After a save the notebook has the keyboard at once, and keys typed
// while the save ran are typed after it, in order.
TEST_F(FileCommandTest, KeysDuringAndAfterASaveReachTheNotebook) {
    std::string file = path("keys.kn");
    writeNotebook(file, "a=1");
    for (int command : {104, 104}) {  // two saves in a row (exports run the same save job)
        ASSERT_TRUE(run("b=2"));
        client->window()->activateWindow();
        client->setFocus();
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == client; }));
        menu().dispatchMenuCommand(command);
        QTest::keyClicks(QApplication::focusWidget(), "c=3");
        ASSERT_TRUE(saveJobDone());
        ASSERT_TRUE(waitFor([&] { return cursorText() == ">c=3"; })) << cursorText();
        ASSERT_EQ(QApplication::focusWidget(), client) << command;
        QTest::keyClicks(QApplication::focusWidget(), "+4");
        int waits = host.getInputWaitCount();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(waitForPrompt(waits));
        EXPECT_TRUE(hasLine(">c=3+4"));
        EXPECT_TRUE(hasLine("7"));
    }
}

TEST_F(FileCommandTest, DeleteAsksAndRemovesTheNotebookWithItsExports) {
    std::string file = path("gone.kn");
    writeNotebook(file, "1+1");
    std::ofstream(path("gone.html")) << "<html></html>\n";
    std::ofstream(path("gone.k")) << "// a program file of the same name stays\n";
    answerNextBox(nullptr, QMessageBox::No);
    menu().dispatchMenuCommand(7420);
    EXPECT_TRUE(exists(file));
    std::string question;
    answerNextBox(&question, QMessageBox::Yes);
    menu().dispatchMenuCommand(7420);
    EXPECT_EQ(question, "Delete Notebook?: Delete the notebook\n" + file +
                            "\nwith its exports and images from disk?");
    EXPECT_FALSE(exists(file));
    EXPECT_FALSE(exists(path("gone.html")));
    EXPECT_TRUE(exists(path("gone.k")));
}

TEST_F(FileCommandTest, ExportDialogsShowAndStoreTheirSettingsAndExport) {
    writeNotebook(path("page.kn"), "z=3");
    // The LaTeX export takes the style package that lies beside it.
    std::ofstream(path("kalnb.sty")) << "\\ProvidesPackage{kalnb}\n";
    struct Case {
        int command;
        std::vector<std::pair<int, const char*>> checks;
        const char* made;
        const char* notMade;
    };
    writeIntSetting("generatelatexfileonly", 1);
    writeIntSetting("respectfolding", 0);
    for (const Case& c :
         {Case{2003,
               {{10, "openexportedhtml"},
                {11, "uselargeimagesforhtml"},
                {12, "htmlutf"},
                {13, "generatexhtml"},
                {14, "exportlatexasmathjax"},
                {15, "createsvg"},
                {16, "respectfolding"},
                {17, "noreformat"}},
               "page.html",
               nullptr},
          Case{7990,
               {{10, "openexportedhtml"},
                {11, "uselargeimagesforhtml"},
                {12, "htmlutf"},
                {16, "respectfolding"}},
               "page.md",
               nullptr},
          Case{
              7401,
              {{10, "openexportedpdf"}, {11, "generatelatexfileonly"}, {16, "respectfoldinglatex"}},
              "page.tex",
              "page.pdf"}}) {
        // Cancel stores nothing and exports nothing.
        int before = intSetting("respectfolding");
        whenModal([](QWidget* dialog) {
            controlById<QCheckBox>(dialog, 16)->click();
            clickControl(dialog, 2);
        });
        menu().dispatchMenuCommand(c.command);
        EXPECT_EQ(intSetting("respectfolding"), before) << c.command;
        EXPECT_FALSE(exists(path(c.made))) << c.command;

        // Each check box shows its setting; OK stores them and exports.
        std::vector<std::pair<int, const char*>> checks = c.checks;
        whenModal([checks, &c](QWidget* dialog) {
            for (int id = 10; id <= 17; id++) {
                bool listed = false;
                for (const auto& [check, key] : checks) listed = listed || check == id;
                EXPECT_EQ(controlById<QCheckBox>(dialog, id) != nullptr, listed)
                    << c.command << " " << id;
            }
            for (const auto& [id, key] : checks)
                EXPECT_EQ(controlById<QCheckBox>(dialog, id)->isChecked(), intSetting(key) != 0)
                    << key;
            controlById<QCheckBox>(dialog, 16)->click();
            clickControl(dialog, 1);
        });
        int respect = c.command == 7401 ? intSetting("respectfoldinglatex") : before;
        menu().dispatchMenuCommand(c.command);
        ASSERT_TRUE(waitFor([&] { return exists(path(c.made)); })) << c.command;
        ASSERT_TRUE(saveJobDone());
        const char* key = c.command == 7401 ? "respectfoldinglatex" : "respectfolding";
        EXPECT_EQ(intSetting(key), !respect) << c.command;
        if (c.notMade) {
            EXPECT_FALSE(exists(path(c.notMade)));
        }
    }
    EXPECT_NE(contents(path("page.html")).find("z=3"), std::string::npos);
    EXPECT_EQ(xmllintComplaints(path("page.html")), "");
}

TEST_F(FileCommandTest, PatternFilesAreCopiedIntoTheCurrentFolder) {
    const std::string program = programDir.getText();
    fs::path docs = documentationFolder();
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    // A program folder without the patterns: the copy says so.
    fs::path bare = path("bare");
    fs::create_directories(bare);
    programDir.assign((bare.string() + "/").c_str());
    std::string message;
    answerNextBox(&message);
    menu().dispatchMenuCommand(7611);
    programDir.assign(program.c_str());
    EXPECT_EQ(message.rfind("Kalix: Could not copy\n" +
                                (bare / "docs" / "KalixBlackAndWhite.html").string() +
                                "\nto Pattern.html",
                            0),
              0u)
        << message;
    // The patterns shipped in "docs" beside the program are copied.
    programDir.assign((docs.parent_path().string() + "/").c_str());
    for (auto [command, name] :
         {std::pair{7610, "KalixDefault.html"}, std::pair{7611, "KalixBlackAndWhite.html"},
          std::pair{7612, "KalixWebFont.html"}}) {
        menu().dispatchMenuCommand(command);
        std::string copied = contents(path("Pattern.html"));
        EXPECT_EQ(copied, contents((docs / name).string())) << name;
        EXPECT_NE(copied.find("\n#"), std::string::npos) << name;
    }
    programDir.assign(program.c_str());
    ASSERT_EQ(chdir(here), 0);
}

// Image lines that name devices without end are dropped as pictures that
// cannot be loaded; the notebook opens with the rest.
TEST_F(FileCommandTest, ImageLinesNamingDevicesAreDroppedWhenTheNotebookOpens) {
    std::string file = path("devices.kn");
    {
        std::ofstream out(file, std::ios::binary);
        out << "> 1+1\r\n %image% /dev/zero\r\n% %image% /dev/urandom\r\n> 2+2\r\n";
    }
    chooseNext(file);
    menu().dispatchMenuCommand(103);
    ASSERT_TRUE(waitFor([&] { return std::string(editor().getFilePath()) == file; }));
    EXPECT_EQ(lines(), (std::vector<std::string>{"> 1+1", "> 2+2"}));
}

// A notebook whose first line is the Maxima-mode line sends its commands to
// Maxima once it is open (with the real Maxima).
TEST_F(FileCommandTest, ANotebookInMaximaModeRunsItsCommandsInMaxima) {
    if (system("command -v maxima >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Maxima is not installed (Debian package maxima)";
    installMaximaBridge();
    std::string file = path("symbolic.kn");
    {
        std::ofstream out(file, std::ios::binary);
        out << "Maxima mode is on (compatibility mode)\r\n>expand((a+b)^2)\r\n";
    }
    openNotebookFile(file.c_str());
    ASSERT_EQ(cursorText(), ">expand((a+b)^2)");
    ASSERT_TRUE(waitFor([this] { return getIntCell(keyWaitFlag) != 0; }));
    int waits = host.getInputWaitCount();
    // Maxima starts only after the question exec asks, answered here.
    std::string question;
    whenModal([&question](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (!box) return;
        question = box->text().toStdString();
        for (QAbstractButton* button : box->buttons())
            if (button->text() == "Yes") button->click();
    });
    press(Qt::Key_End);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor(
        [&] { return host.getInputWaitCount() > waits && getIntCell(inputWaiting); }, 60000));
    EXPECT_EQ(question.rfind("Kalix wants to execute the command\n\n\"maxima\"", 0), 0u)
        << question;
    std::string all;
    for (const std::string& line : lines()) all += line + "\n";
    EXPECT_NE(all.find("2 a b"), std::string::npos) << all;
    EXPECT_EQ(all.find("not found"), std::string::npos) << all;
    ASSERT_TRUE(run("maximamode off"));
    endMaximaBridge();
}

// A comment whose bytes are no UTF-8, in a notebook an older version wrote
// in code page 1252 (no mark) or in one with the mark: each byte that
// starts no sequence is its 1252 character. The comment dialog (F5) shows
// the line so, OK without a change keeps it, and the save writes those
// characters: nothing becomes U+FFFD.
TEST_F(FileCommandTest, CommentBytesThatAreNoUtf8ShowAndSurviveTheCommentDialogAs1252) {
    const struct {
        const char* file;
        std::string comment;
    } cases[] = {
        {"% Gr\xF6\337e \x80 \xB1\r\n>a=1\r\n", "% Gr\xC3\xB6\xC3\237e \xE2\x82\xAC \xC2\xB1"},
        {"\xEF\xBB\xBF% kaputt \xFF\xFE \xC3 ende\r\n>a=1\r\n", "% kaputt ÿþ Ã ende"},
    };
    for (const auto& c : cases) {
        std::string file = path("old.kn");
        std::ofstream(file, std::ios::binary) << c.file;
        openNotebookFile(file.c_str());
        ASSERT_EQ(cursorText(), ">a=1");
        ASSERT_EQ(lines()[0], c.comment);
        std::string shown;
        whenModal([&shown](QWidget* dialog) {
            auto* field = controlById<QPlainTextEdit>(dialog, 10);
            ASSERT_NE(field, nullptr);
            shown = field->toPlainText().toStdString();
            clickControl(dialog, 1);
        });
        activateAgain(frame);
        press(Qt::Key_F5);
        EXPECT_EQ(shown, c.comment.substr(2));
        EXPECT_EQ(lines()[0], c.comment);
        ASSERT_EQ(saveNotebookTo(editor(), file), 1);
        // The file keeps its byte-order mark, or its lack of one.
        const bool marked = std::string(c.file).compare(0, 3, "\xEF\xBB\xBF") == 0;
        EXPECT_EQ(contents(file), (marked ? "\xEF\xBB\xBF" : "") + c.comment + "\r\n>a=1\r\n");
    }
}

// With "Save Notebooks as UTF-8" off, a line that is no UTF-8 (a Latin-1
// line that getline printed) leaves the rest of the notebook as it was: the
// save writes that line's byte as its 1252 character, and the notebook opens
// again with every character it had.
TEST_F(FileCommandTest, ALatin1OutputLineLeavesTheRestOfANotebookSavedWithoutTheMark) {
    writeIntSetting("utf", 0);
    std::ofstream(path("latin.txt"), std::ios::binary) << "M\xFCller\n";
    ASSERT_TRUE(run("s=\"äö 漢\""));
    const std::string read = "open(\"" + path("latin.txt") + "\",\"r\"); t=getline(); close(); t";
    ASSERT_TRUE(run(read.c_str()));
    ASSERT_TRUE(hasLine("M\xFCller"));
    std::string file = path("unmarked.kn");
    chooseNext(file);
    menu().dispatchMenuCommand(105);
    ASSERT_TRUE(waitFor([&] { return exists(file); }));
    ASSERT_TRUE(saveJobDone());
    const std::string saved = contents(file);
    EXPECT_NE(saved.compare(0, 3, "\xEF\xBB\xBF"), 0) << saved;
    EXPECT_TRUE(isValidUtf8(saved.data(), saved.size())) << saved;

    ASSERT_TRUE(run("s=0"));
    openNotebookFile(file.c_str());
    ASSERT_FALSE(hasLine(">s=0"));
    EXPECT_TRUE(hasLine(">s=\"äö 漢\""));
    EXPECT_TRUE(hasLine("äö 漢"));
    EXPECT_TRUE(hasLine("Müller"));
    EXPECT_EQ(contents(file), saved);
}

// Under code page 1252 a notebook without the mark that is valid UTF-8 with
// characters beyond ASCII is UTF-8: it opens with its letters right and a
// save writes the file as it was, without a mark.
TEST_F(FileCommandTest, AUtf8NotebookWithoutTheMarkOpensRightUnderCodePage1252) {
    selectCodePage(1252);
    std::string file = path("unmarked.kn");
    const std::string text = "% Überschrift: Größe\r\n>s=\"Müller\"\r\n";
    std::ofstream(file, std::ios::binary) << text;
    openNotebookFile(file.c_str());
    // The code page's bytes (octal: a hex escape would take the letters after it).
    EXPECT_EQ(lines(),
              (std::vector<std::string>{"% \334berschrift: Gr\366\337e", ">s=\"M\374ller\""}));
    ASSERT_EQ(saveNotebookTo(editor(), file), 1);
    EXPECT_EQ(contents(file), text);
    selectCodePage(65001);
}

namespace {

// Greek and CJK in a comment and a command.
const char worldComment[] = "\xCE\xB1\xCE\xB2\xCE\xB3 \xCE\xA9 \xE6\xBC\xA2\xE5\xAD\x97";
const char worldCommand[] = ">s=\"\xCE\xB1\xCE\xB2\xCE\xB3 \xCE\xA9 \xE6\xBC\xA2\xE5\xAD\x97\";";

// The style of LaTeX exports, beside the program.
fs::path styleFile() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "kalnb.sty";
}

// The exports of the Extras menu (HTML, Markdown, LaTeX) of the notebook
// `stem`: each menu item with the file it makes.
std::vector<std::pair<int, std::string>> extrasExports(const std::string& stem) {
    return {{2003, stem + ".html"}, {7990, stem + ".md"}, {7401, stem + ".tex"}};
}

}  // namespace

// Runs the export of menu item `id` (its dialog answered with OK) and reads
// the file `made` it writes into `exported`.
void FileCommandTest::exportThroughMenu(int id, const std::string& made, std::string& exported) {
    std::vector<QAction*> items = menuActions(window->parts().menuBar, id);
    ASSERT_EQ(items.size(), 1u) << id;
    ASSERT_TRUE(waitFor([] { return readyOnCommandLine(); })) << id;
    whenModal([](QWidget* dialog) { clickControl(dialog, 1); });
    items[0]->trigger();
    ASSERT_TRUE(waitFor([&] { return exists(path(made.c_str())); })) << made;
    ASSERT_TRUE(saveJobDone());
    exported = contents(path(made.c_str()));
}

// A notebook that ends in a command with no prompt after it: the exports
// of the Extras menu hold that command as well.
TEST_F(FileCommandTest, TheExtrasMenuExportsKeepTheCommandALastLineHolds) {
    std::string file = path("ending.kn");
    std::ofstream(file, std::ios::binary) << "% The notebook ends in a command\r\n>1+1\r\n";
    openNotebookFile(file.c_str());
    ASSERT_EQ(lines().back(), ">1+1");
    fs::copy_file(styleFile(), path("kalnb.sty"));
    writeIntSetting("generatelatexfileonly", 1);
    for (auto [id, made] : extrasExports("ending")) {
        std::string exported;
        ASSERT_NO_FATAL_FAILURE(exportThroughMenu(id, made, exported));
        EXPECT_NE(exported.find("1+1"), std::string::npos) << made << ":\n" << exported;
    }
}

// Under code page 1252 a notebook read from a UTF-8 file keeps the
// characters the code page cannot hold; the exports of the Extras menu
// (HTML, Markdown, LaTeX) write them, in comments and commands.
TEST_F(FileCommandTest, TheExtrasMenuExportsUnderCodePage1252HoldWhatTheNotebookKeeps) {
    selectCodePage(1252);
    std::string file = path("world.kn");
    std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBF% " << worldComment << "\r\n"
                                          << worldCommand << "\r\n>\r\n";
    openNotebookFile(file.c_str());
    fs::copy_file(styleFile(), path("kalnb.sty"));
    writeIntSetting("generatelatexfileonly", 1);
    const std::string command = std::string(worldCommand).substr(1);
    for (auto [id, made] : extrasExports("world")) {
        std::string exported;
        ASSERT_NO_FATAL_FAILURE(exportThroughMenu(id, made, exported));
        EXPECT_NE(exported.find(worldComment), std::string::npos) << exported;
        EXPECT_NE(exported.find(command), std::string::npos) << exported;
        EXPECT_EQ(exported.find("???"), std::string::npos) << exported;
    }
    std::string saved = contents(file);
    EXPECT_NE(saved.find(worldComment), std::string::npos) << saved;
    selectCodePage(65001);
}

// Extras > Generate PDF with Latex on the notebook `file` (kalnb.sty copied
// beside it), OK in its dialog; true once the save thread has finished.
// The message box shown, if any, goes to `message`.
bool FileCommandTest::generatePdfThroughMenu(const std::string& file, std::string& message) {
    openNotebookFile(file.c_str());
    fs::copy_file(styleFile(), fs::path(file).parent_path() / "kalnb.sty",
                  fs::copy_options::overwrite_existing);
    writeIntSetting("generatelatexfileonly", 0);
    std::vector<QAction*> items = menuActions(window->parts().menuBar, 7401);
    if (items.size() != 1u || !waitFor([] { return readyOnCommandLine(); })) return false;
    whenModal([](QWidget* dialog) { clickControl(dialog, 1); });
    items[0]->trigger();
    answerNextBox(&message);
    return waitFor([this] { return !windowSaveWorkerBusy(); }, 60000) && saveJobDone() &&
           postedJobsRan();
}

// Extras > Generate PDF with Latex: Chinese and emoji come from installed
// fonts that have them (pdftotext reads them back), and the message names
// only a character no installed font has.
TEST_F(FileCommandTest, GeneratePdfTakesWhatTheDocumentFontsLackFromInstalledFonts) {
    if (locateProgram("", "lualatex").empty())
        GTEST_SKIP() << "lualatex is not installed (texlive-luatex)";
    if (locateProgram("", "pdftotext").empty())
        GTEST_SKIP() << "pdftotext is not installed (poppler-utils)";
    if (!installedFontHas(0x6F22) || !installedFontHas(0x5B57) || !installedFontHas(0x1F600))
        GTEST_SKIP() << "no installed font has Chinese and emoji (fonts-droid-fallback)";
    bool hieroglyphs = installedFontHas(0x13000);
    std::string file = path("cjk.kn");
    std::ofstream(file, std::ios::binary)
        << "\xEF\xBB\xBF% \xE6\xBC\xA2\xE5\xAD\x97 and \xF0\x9F\x98\x80, lost "
           "\xF0\x93\x80\x80\r\n>s=\"\xE6\xBC\xA2\xE5\xAD\x97 \xF0\x9F\x98\x80\";\r\n>\r\n";
    std::string message;
    ASSERT_TRUE(generatePdfThroughMenu(file, message));
    ASSERT_TRUE(exists(path("cjk.pdf")));
    if (hieroglyphs) {
        EXPECT_EQ(message, "");
    } else {
        EXPECT_EQ(message,
                  "Kalix: The PDF lacks characters.\nNo font at hand has the characters "
                  "\xF0\x93\x80\x80 (U+13000)");
    }
    std::string text = pdfText(path("cjk.pdf"));
    EXPECT_NE(text.find("\xE6\xBC\xA2\xE5\xAD\x97 and \xF0\x9F\x98\x80"), std::string::npos)
        << text;
    EXPECT_NE(text.find("s=\"\xE6\xBC\xA2\xE5\xAD\x97 \xF0\x9F\x98\x80\""), std::string::npos)
        << text;
}

// A notebook's LaTeX (its "latexformat:" lines and "latex:" formulas go
// into the document as they are) that reads files outside its folder
// through Lua or as an image, or writes beside its folder or in the home
// folder: Extras > Generate PDF with Latex puts none of them into the PDF,
// writes nothing outside, and the message gives the log's reason.
TEST_F(FileCommandTest, GeneratePdfKeepsTheNotebooksLatexInItsFolder) {
    if (locateProgram("", "lualatex").empty())
        GTEST_SKIP() << "lualatex is not installed (texlive-luatex)";
    if (locateProgram("", "pdftotext").empty())
        GTEST_SKIP() << "pdftotext is not installed (poppler-utils)";
    // A home of the test's own; the font cache stays where the other
    // exports fill it.
    KeptVariable keptHome("HOME"), keptCache("XDG_CACHE_HOME");
    if (!std::getenv("XDG_CACHE_HOME"))
        setenv("XDG_CACHE_HOME", (userHomeDirectory() + "/.cache").c_str(), 1);
    fs::path home = folder / "home";
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    const std::string secret = path("secret.txt");
    std::ofstream(secret) << "kalix-secret-5309\n";
    const std::string picture = path("outside.png");
    PixelImage red;
    red.allocate(8, 8);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) red.row(y)[x] = 0xFFFF0000u;
    ASSERT_TRUE(writePngFile(red, picture));
    fs::create_directories(folder / "notes");

    struct Case {
        const char* name;
        std::vector<std::string> latex;  // the notebook's comment lines
        const char* reason;              // in the message
        bool madePdf;                    // TeX went on after the error
    };
    const std::string readSilently =
        "latexformat: \\directlua{for _, name in ipairs({\"/etc/hostname\", \"" + secret +
        "\"}) do local f = io.open(name) if f then tex.print(\"READ<\" .. f:read(\"a\") .. "
        "\">\") f:close() end end}";
    const std::string writeSilently =
        "latexformat: \\directlua{for _, name in ipairs({\"../written.txt\", "
        "os.getenv(\"HOME\") .. \"/.bashrc\"}) do local f = io.open(name, \"a\") if f then "
        "f:write(\"echo written\") f:close() end end}";
    const std::vector<Case> cases = {
        {"lua",
         {readSilently, writeSilently,
          "latex: x = \\directlua{tex.print(io.open(\"" + secret + "\"):read(\"a\"))}"},
         "attempt to index a nil value",
         true},
        {"image",
         {"latexformat: \\saveimageresource{" + picture +
          "}\\useimageresource\\lastsavedimageresourceindex"},
         "reading image file",
         false},
    };
    std::string hostName;
    std::ifstream("/etc/hostname") >> hostName;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = path("notes/") + c.name + ".kn";
        std::ofstream notebook(file, std::ios::binary);
        for (const std::string& line : c.latex) notebook << "% " << line << "\r\n";
        notebook << ">1+1\r\n>\r\n";
        notebook.close();
        std::string message;
        ASSERT_TRUE(generatePdfThroughMenu(file, message));
        const std::string stem = path("notes/") + c.name;
        EXPECT_EQ(message.rfind("Kalix: Latex reported errors while making the PDF.\n", 0), 0u)
            << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_NE(message.find("See the log file\n" + stem + ".log"), std::string::npos) << message;
        ASSERT_EQ(exists(stem + ".pdf"), c.madePdf);
        if (c.madePdf) {
            std::string text = pdfText(stem + ".pdf");
            EXPECT_NE(text.find("1+1"), std::string::npos) << text;
            EXPECT_EQ(text.find("READ<"), std::string::npos) << text;
            EXPECT_EQ(text.find("kalix-secret"), std::string::npos) << text;
            if (hostName.size() > 3) {
                EXPECT_EQ(text.find(hostName), std::string::npos) << text;
            }
        }
        EXPECT_FALSE(exists(path("written.txt")));
        EXPECT_TRUE(fs::is_empty(home));
    }
}

// With "Create and use SVG Images" the HTML export saves, runs every command
// again (each plot written as an SVG file) and then exports the page.
TEST_F(FileCommandTest, TheHtmlExportWithSvgImagesRunsTheNotebookAndShowsTheSvgFiles) {
    writeIntSetting("createsvg", 1);
    writeIntSetting("imagesindirectory", 1);
    std::string file = path("svg.kn");
    ASSERT_TRUE(run("x=linspace(0,1,20); plot(x,x^2):"));
    ASSERT_TRUE(run("y=7"));
    ASSERT_EQ(saveNotebookTo(editor(), file), 1);
    int waits = host.getInputWaitCount();
    whenModal([](QWidget* dialog) {
        EXPECT_TRUE(controlById<QCheckBox>(dialog, 15)->isChecked());
        clickControl(dialog, 1);
    });
    menu().dispatchMenuCommand(2003);
    ASSERT_TRUE(waitFor([&] { return exists(path("svg.html")); }, 20000));
    ASSERT_TRUE(saveJobDone());
    EXPECT_GT(host.getInputWaitCount(), waits);
    EXPECT_TRUE(exists(path("images/svg-001.svg")));
    std::string page = contents(path("svg.html"));
    EXPECT_EQ(xmllintComplaints(path("svg.html")), "");
    EXPECT_NE(page.find("<object data=\"images/svg-001.svg\" type=\"image/svg+xml\""),
              std::string::npos)
        << page;
    EXPECT_EQ(system(("xmllint --noout " + path("images/svg-001.svg")).c_str()), 0);
    writeIntSetting("createsvg", 0);
}

// The saves need no prompt: while a command runs they write the notebook
// (the running command in it), the title shows it saved, and the command
// goes on.
TEST_F(FileCommandTest, SavesWhileACommandRunsWriteTheNotebook) {
    std::string file = path("running.kn");
    writeNotebook(file, "a=1");
    auto saved = [&](const std::string& name, const char* text) {
        return exists(name) && contents(name).find(text) != std::string::npos;
    };
    auto running = [] { return !getIntCell(inputWaiting); };
    const std::string unchanged = "KXW x64 (running)";
    auto title = [this] { return frame->windowTitle().toStdString(); };

    // Ctrl+S during a loop of ten seconds.
    const char loop[] = "t0=time(); repeat; until time()>t0+10; end; \"ended\"";
    int waits = host.getInputWaitCount();
    startCommand(loop);
    ASSERT_TRUE(waitFor(running));
    ASSERT_NE(title(), unchanged);
    activateAgain(frame);
    press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return saved(file, loop); }));
    EXPECT_TRUE(running()) << "written only after the loop";
    EXPECT_TRUE(waitFor([&] { return title() == unchanged; })) << title();
    ASSERT_TRUE(saveJobDone());
    // The loop runs on for its ten seconds.
    ASSERT_TRUE(waitForPrompt(waits, 60000));
    EXPECT_TRUE(hasLine("ended"));

    // Save as, Save in Kalix Files and Save and ZIP while a loop runs
    // until Escape.
    struct Case {
        const char* name;
        std::function<void()> command;
        std::string file;  // where the notebook goes
    };
    std::string zip = path("other.zip");
    std::vector<Case> cases = {
        {"Save as", [&] { press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); },
         path("other.kn")},
        {"Save in Kalix Files", [&] { press(Qt::Key_S, Qt::AltModifier); }, path("third.kn")},
        {"Save and ZIP", [&] { menuActions(window->parts().menuBar, 6890)[0]->trigger(); },
         path("third.kn")},
    };
    for (int i = 0; i < int(cases.size()); i++) {
        const Case& c = cases[size_t(i)];
        SCOPED_TRACE(c.name);
        const std::string command = "repeat; end; " + std::to_string(i);
        waits = host.getInputWaitCount();
        startCommand(command.c_str());
        ASSERT_TRUE(waitFor(running));
        if (c.file != file) {
            // The file, then the question about the one before: kept.
            std::string chosen = c.file;
            whenModal([chosen](QWidget* widget) {
                auto* chooser = qobject_cast<QFileDialog*>(widget);
                ASSERT_NE(chooser, nullptr);
                chooser->selectFile(QString::fromStdString(chosen));
                answerNextBox(nullptr, QMessageBox::Yes);
                static_cast<QDialog*>(chooser)->accept();
            });
            file = c.file;
        }
        activateAgain(frame);
        c.command();
        ASSERT_TRUE(waitFor([&] { return saved(file, command.c_str()); }));
        EXPECT_TRUE(running());
        ASSERT_TRUE(saveJobDone());
        press(Qt::Key_Escape);
        ASSERT_TRUE(waitForPrompt(waits));
    }
    EXPECT_TRUE(waitFor([&] { return exists(path("third.zip")); }));
}

}  // namespace kalix
