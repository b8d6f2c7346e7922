// The internal editor on the temporary program file, a loaded file, a
// function definition and a continued command, Ctrl+D, and the external
// editor started on the file of a load or tccompile line.
#include <QPlainTextEdit>
#include <QTest>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/settings.h"
#include "gui/internal_editor.h"
#include "gui/kalix_menu.h"
#include "modal_helpers.h"
#include "window_fixture.h"

namespace kalix {

namespace {

// Fixture that gives each test process its own folder and points HOME into it, so the window's
// files land there. The first test expects the temporary program file at folder/Kalix/KalixTemp.k.
class EditorTest : public WindowTest {
  protected:
    // HOME must change before WindowTest::SetUp builds the window, which comes after it.
    void SetUp() override {
        folder =
            std::filesystem::temp_directory_path() / ("kalix-editor-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        const char* home = std::getenv("HOME");
        // An unset HOME is recorded as an empty string.
        savedHome = home ? home : "";
        setenv("HOME", folder.c_str(), 1);
        WindowTest::SetUp();
    }
    // The window is torn down while HOME still names the folder; only then is HOME restored and
    // the folder removed.
    void TearDown() override {
        WindowTest::TearDown();
        setenv("HOME", savedHome.c_str(), 1);
        std::filesystem::remove_all(folder);
    }
    // Opens the editor with a command (or key): `edit` sees the field's text
    // and gives the new one; OK, or Cancel when it gives nothing.
    void editWith(std::function<void()> open,
                  std::function<std::optional<std::string>(const std::string&)> edit) {
        // The modal handler sets this flag, so a dialog that never opened fails the test after
        // `open` returns.
        bool shown = false;
        whenModal([&](QWidget* dialog) {
            shown = true;
            EXPECT_EQ(dialog->windowTitle(), "Internal Editor");
            auto* field = controlById<QPlainTextEdit>(dialog, 12);
            ASSERT_NE(field, nullptr);
            // A nullopt from `edit` leaves the field as it was and presses control 2 (Cancel); any
            // text replaces the field and presses control 1 (OK).
            std::optional<std::string> text = edit(field->toPlainText().toStdString());
            if (text) field->setPlainText(QString::fromStdString(*text));
            clickControl(dialog, text ? 1 : 2);
        });
        activateAgain(frame);
        open();
        EXPECT_TRUE(shown);
    }
    // Rebuilds the notebook from `texts`: a text starting with '$' becomes a function-body line,
    // any other a command line. `cursor` counts lines from the first, and the cursor is placed at
    // column 1. `texts` must not be empty, and `cursor` must be below its size.
    void setLines(const std::vector<std::string>& texts, size_t cursor) {
        TextLockHold hold(editor(), "test");
        NotebookLine* line = editor().document().getFirstLine();
        // The cursor is moved to the first line before the lines after it are deleted.
        editor().setCursorLine(line, 0);
        while (line->next) editor().deleteNotebookLine(line->next);
        line->text.assign(texts[0].c_str());
        line->kind = texts[0][0] == '$' ? lineFunctionBody : lineCommand;
        // `at` keeps the first line as the base for counting `cursor`. For example, cursor 1 on
        // {">a=1 ...", ">+2 ...", ">+3"} lands on ">+2 ...".
        NotebookLine* at = line;
        for (size_t i = 1; i < texts.size(); i++)
            line = editor().newLineAfter(line, texts[i].c_str(),
                                         texts[i][0] == '$' ? lineFunctionBody : lineCommand);
        for (size_t i = 0; i < cursor; i++) at = at->next;
        editor().setCursorLine(at, 1);
    }
    // Reads the whole file as bytes; a missing file gives an empty string.
    static std::string fileText(const std::filesystem::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path folder;
    std::string savedHome;
};

}  // namespace

TEST_F(EditorTest, F9OnAnEmptyPromptEditsTheTemporaryFile) {
    std::filesystem::path temporary = folder / "Kalix" / "KalixTemp.k";
    EXPECT_EQ(temporaryProgramFile(), temporary.string());
    // The file mixes CRLF and LF, and the editor is expected to show plain LF. The edited text is
    // written back with LF only.
    std::ofstream(temporary) << "a=1\r\nb=2\n";
    editWith([this] { press(Qt::Key_F9); },
             [](const std::string& text) {
                 EXPECT_EQ(text, "a=1\nb=2\n");
                 return std::optional<std::string>("x=3\ny=x^2\n");
             });
    EXPECT_EQ(fileText(temporary), "x=3\ny=x^2\n");
    EXPECT_EQ(cursorText(), ">load \"" + temporary.string() + "\"");
    EXPECT_EQ(cursorColumn(), 1);
    // The command is left to the user: Return runs the file.
    ASSERT_TRUE(returnAndWait());
    ASSERT_TRUE(run("y"));
    EXPECT_EQ(lines().at(lines().size() - 2), "9");
}

// The load names "tools" without an extension, and the editor opens tools.k. The cursor line keeps
// the load command unchanged.
TEST_F(EditorTest, F9OnALoadCommandEditsThatFileWithK) {
    std::filesystem::path program = folder / "tools.k";
    std::ofstream(program) << "t=1\n";
    setLines({">load \"" + (folder / "tools").string() + "\""}, 0);
    editWith([this] { press(Qt::Key_F9); },
             [](const std::string& text) {
                 EXPECT_EQ(text, "t=1\n");
                 return std::optional<std::string>("t=2\n");
             });
    EXPECT_EQ(fileText(program), "t=2\n");
    EXPECT_EQ(cursorText(), ">load \"" + (folder / "tools").string() + "\"");
}

// A program file is read as a load reads it, in either code page: UTF-8
// (marked or not) and 1252 bytes show their letters, OK without a change
// writes the file back byte for byte, and an edit keeps the file's form.
TEST_F(EditorTest, F9ReadsAProgramFileAsLoadDoesAndWritesItBackInItsForm) {
    const struct {
        int codePage;
        std::string bytes, edited;
    } cases[] = {
        {1252, "s=\"Gr\xC3\xB6\xC3\x9F\x65\"\n", "s=\"\xC3\xA4\"\n"},
        {1252, "\xEF\xBB\xBFs=\"Gr\xC3\xB6\xC3\x9F\x65\"\n", "\xEF\xBB\xBFs=\"\xC3\xA4\"\n"},
        {1252, "s=\"Gr\xF6\xDF\x65\"\n", "s=\"\xE4\"\n"},
        {65001, "s=\"Gr\xC3\xB6\xC3\x9F\x65\"\n", "s=\"\xC3\xA4\"\n"},
        {65001, "s=\"Gr\xF6\xDF\x65\"\n", "s=\"\xC3\xA4\"\n"},
    };
    std::filesystem::path program = folder / "letters.k";
    for (const auto& c : cases) {
        selectCodePage(c.codePage);
        // Each case runs twice: first OK without a change, then with an edit. The file is
        // rewritten before each pass because the first pass may alter it.
        for (bool change : {false, true}) {
            std::ofstream(program, std::ios::binary) << c.bytes;
            setLines({">load \"" + program.string() + "\""}, 0);
            editWith([this] { press(Qt::Key_F9); },
                     [change](const std::string& text) -> std::optional<std::string> {
                         EXPECT_EQ(text, "s=\"Größe\"\n");
                         return change ? "s=\"ä\"\n" : text;
                     });
            // `marked` only labels the failure message; the expected bytes already carry the mark
            // or lack it.
            const bool marked = c.bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
            // Only the fifth case qualifies: code page 65001, no edit, and a raw 1252 byte in the
            // file. That file comes back as UTF-8 rather than byte for byte.
            const bool rewritten =
                c.codePage == 65001 && !change && c.bytes.find('\xF6') != std::string::npos;
            // A stray byte is its 1252 character, written as UTF-8.
            const std::string unchanged =
                rewritten ? std::string("s=\"Gr\xC3\xB6\xC3\x9F\x65\"\n") : c.bytes;
            EXPECT_EQ(fileText(program), change ? c.edited : unchanged)
                << c.codePage << (marked ? " marked" : "") << (change ? " changed" : "");
        }
    }
    // Restores code page 65001, the page the later tests assume.
    selectCodePage(65001);
}

TEST_F(EditorTest, EditingAFunctionKeepsBodyLinesAndAddsEndfunction) {
    setLines({">function g(x)", "$  y=x+1", "$  return y", ">g(1)"}, 0);
    editWith([this] { press(Qt::Key_F9); },
             [](const std::string& text) {
                 // Body lines reach the editor without their '$' and with no final newline. The
                 // blank line in the new text is dropped, "..." marks the header, and
                 // "$endfunction" is appended.
                 EXPECT_EQ(text, "function g(x)\n  y=x+1\n  return y");
                 return std::optional<std::string>("function g(x)\n\n  return 2*x\n");
             });
    EXPECT_EQ(lines(), (std::vector<std::string>{">function g(x) ...", "$  return 2*x",
                                                 "$endfunction", ">g(1)"}));
    // The definition runs as it stands.
    ASSERT_TRUE(returnAndWait());
    {
        TextLockHold hold(editor(), "test");
        // Finds the ">g(1)" line after the definition ran. The call then prints 2*1, i.e. "2", on
        // the line after it.
        for (NotebookLine* line = editor().document().getFirstLine(); line; line = line->next)
            if (line->text.getText() == std::string(">g(1)")) editor().setCursorLine(line, 1);
    }
    ASSERT_TRUE(returnAndWait());
    std::vector<std::string> all = lines();
    auto call = std::find(all.begin(), all.end(), ">g(1)");
    ASSERT_NE(call, all.end());
    EXPECT_EQ(*(call + 1), "2");

    // A text that is no function definition changes nothing.
    setLines({">function h(x)", "$return x"}, 0);
    std::vector<std::string> before = lines();
    std::string message;
    editWith([this] { press(Qt::Key_F9); },
             [&message](const std::string&) {
                 // The box is armed inside the edit callback so it is ready when the message
                 // follows the dialog's OK.
                 answerNextBox(&message);
                 return std::optional<std::string>("fun h(x)\nreturn x");
             });
    EXPECT_EQ(message, "Editor: Function definition missing!");
    EXPECT_EQ(lines(), before);
}

TEST_F(EditorTest, AContinuedCommandEditedShorterKeepsItsLastOldLine) {
    // The cursor sits on the middle line, yet the whole command from "a=1 ..." to "+3" is edited.
    // Two new lines replace the first two old ones, and the third old line stays.
    setLines({">a=1 ...", ">+2 ...", ">+3", ">b=1"}, 1);
    editWith([this] { press(Qt::Key_F9); },
             [](const std::string& text) {
                 EXPECT_EQ(text, "a=1 ...\n+2 ...\n+3");
                 return std::optional<std::string>("a=5\n+6");
             });
    EXPECT_EQ(lines(), (std::vector<std::string>{">a=5 ...", ">+6", ">+3", ">b=1"}));
    // Longer: new command lines follow the old ones.
    setLines({">c=1"}, 0);
    editWith([this] { press(Qt::Key_F9); },
             [](const std::string&) { return std::optional<std::string>("c=1 ...\n+2\n+3"); });
    EXPECT_EQ(lines(), (std::vector<std::string>{">c=1 ...", ">+2 ...", ">+3"}));
    // Cancel changes nothing.
    editWith([this] { press(Qt::Key_F9); },
             [](const std::string&) { return std::optional<std::string>(); });
    EXPECT_EQ(lines(), (std::vector<std::string>{">c=1 ...", ">+2 ...", ">+3"}));
}

// Hard spaces (letters of names) come back from the editor as they went
// in, and Ctrl+Space types one there.
TEST_F(EditorTest, HardSpacesStayAndCtrlSpaceTypesOne) {
    setLines({">a\u00a0b=1"}, 0);
    bool shown = false;
    // Handled by hand instead of editWith, because the keys are typed into the field rather than
    // set as text.
    whenModal([&](QWidget* dialog) {
        shown = true;
        auto* field = controlById<QPlainTextEdit>(dialog, 12);
        ASSERT_NE(field, nullptr);
        field->moveCursor(QTextCursor::End);
        QTest::keyClicks(field, ";c");
        QTest::keyClick(field, Qt::Key_Space, Qt::ControlModifier);
        QTest::keyClicks(field, "d=2");
        clickControl(dialog, 1);
    });
    activateAgain(frame);
    press(Qt::Key_F9);
    EXPECT_TRUE(shown);
    EXPECT_EQ(lines(), (std::vector<std::string>{">a\u00a0b=1;c\u00a0d=2"}));
}

TEST_F(EditorTest, CtrlDInsertsAFunctionBelowATypedCommand) {
    // Ctrl+D opens the editor with a "function f(x)" stub. The definition is inserted below the
    // typed command, with "$endfunction" added.
    type("1+1");
    editWith([this] { press(Qt::Key_D, Qt::ControlModifier); },
             [](const std::string& text) {
                 EXPECT_EQ(text, "function f(x)");
                 return std::optional<std::string>("function f(x)\nreturn x^2");
             });
    EXPECT_EQ(lines(), (std::vector<std::string>{">1+1", ">function f(x) ...", "$return x^2",
                                                 "$endfunction"}));
}

TEST_F(EditorTest, TheExternalEditorGetsTheFileOfALoadOrTccompileLine) {
    std::filesystem::path script = folder / "editor.sh";
    std::filesystem::path record = folder / "arguments.txt";
    // The script prints each argument followed by ';' into a .part file and then renames it. The
    // wait therefore never reads a half-written record.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s;' \"$@\" > " << record.string() << ".part\nmv "
                          << record.string() << ".part " << record.string() << "\n";
    // owner_all makes the script executable for the test's user.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    writeSetting("externaleditor", script.c_str());
    // The quotes keep "two words" as one argument, so the editor gets "-n" and "two words" before
    // the file.
    writeSetting("externalparameters", "-n \"two words\"");
    std::ofstream(folder / "prog.k") << "p=1\n";

    auto started = [&](const char* line) {
        // The old record is removed so the wait only sees the one from this start.
        std::filesystem::remove(record);
        setLines({line}, 0);
        // Menu command 130 is the one that starts the external editor on the cursor line's file.
        host.getMenu()->dispatchMenuCommand(130);
        EXPECT_TRUE(waitFor([&] { return std::filesystem::exists(record); }));
        return fileText(record);
    };
    // A load of "prog" opens prog.k, and a tccompile of "fast" opens fast.c.
    EXPECT_EQ(started((">load \"" + (folder / "prog").string() + "\"").c_str()),
              "-n;two words;" + (folder / "prog.k").string() + ";");
    EXPECT_EQ(started((">tccompile " + (folder / "fast").string()).c_str()),
              "-n;two words;" + (folder / "fast.c").string() + ";");
    writeSetting("externalfile", "");
    // On an empty prompt with "externalfile" empty, the temporary program file is opened. A load
    // of it is then left on the cursor line.
    EXPECT_EQ(started(">"), "-n;two words;" + temporaryProgramFile() + ";");
    EXPECT_EQ(cursorText(), ">load \"" + temporaryProgramFile() + "\"");
    // Clears the settings so later tests see no external editor.
    writeSetting("externaleditor", "");
    writeSetting("externalparameters", "");
}

TEST_F(EditorTest, TheExternalEditorComesFromTheSettingOrTheEnvironment) {
    writeSetting("externaleditor", "");
    writeSetting("externalparameters", "");
    // With both settings empty, VISUAL alone is split at spaces into separate arguments.
    setenv("VISUAL", "code --wait", 1);
    EXPECT_EQ(externalEditorCommand("f.k"), (std::vector<std::string>{"code", "--wait", "f.k"}));
    unsetenv("VISUAL");
    setenv("EDITOR", "nano", 1);
    EXPECT_EQ(externalEditorCommand("f.k"), (std::vector<std::string>{"nano", "f.k"}));
    unsetenv("EDITOR");
    // With neither VISUAL nor EDITOR set, xdg-open is used.
    EXPECT_EQ(externalEditorCommand("f.k"), (std::vector<std::string>{"xdg-open", "f.k"}));
    // A set editor path stays one argument even when it holds a space.
    writeSetting("externaleditor", "/opt/My Editor/edit");
    EXPECT_EQ(externalEditorCommand("f.k"),
              (std::vector<std::string>{"/opt/My Editor/edit", "f.k"}));
    writeSetting("externaleditor", "");
}

}  // namespace kalix
