// LaTeX formulas into PNG files: the document, the dvipng arguments, the
// error of a log, and real renderings (skipped without latex and dvipng).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/child_process.h"
#include "platform/latex_render.h"
#include "threaded_suite.h"

namespace kalix {

namespace {

// Any successful stat counts, so a folder or any other kind of entry is reported as existing too.
bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// mkdtemp replaces the six X's with a unique suffix and creates the folder. The result ends in "/"
// so a file name can be appended, and on failure the shared /tmp/ is used instead.
std::string tempFolder() {
    char pattern[] = "/tmp/kalix-latex-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? std::string(made) + "/" : std::string("/tmp/");
}

// The real renderings need both programs, and each counts as present when locateProgram returns a
// non-empty path for it.
bool haveLatex() {
    return !locateProgram("", "latex").empty() && !locateProgram("", "dvipng").empty();
}

// Returns 0 when the folder lists no entries (ls -A also counts hidden ones) and 1 otherwise, so
// it tells empty from non-empty rather than giving a count.
int filesIn(const std::string& folder) {
    std::string command = "test $(ls -A " + folder + " | wc -l) -eq 0";
    return std::system(command.c_str()) == 0 ? 0 : 1;
}

}  // namespace

THREADED_SUITE(LatexRender);

TEST(LatexRender, TheDocumentEnclosesAFormulaUnlessItIsAnEnvironment) {
    LatexOptions options;
    options.ams = 1;
    options.larger = 0;
    // The formula's leading spaces are dropped, ams adds both AMS packages and larger at 0 gives
    // 11pt; a plain formula is wrapped in \[ and \].
    std::string document = latexDocument("   x^2", options, false);
    EXPECT_EQ(document,
              "\\documentclass[11pt]{article}\n\\usepackage{amsmath}\n\\usepackage{amsfonts}\n"
              "\\thispagestyle{empty}\n\\begin{document}\n\\[\nx^2\n\\]\n\\end{document}\n");
    options.ams = 0;
    options.larger = 1;
    // With larger set the class takes 12pt and the header loads kalpng with no AMS packages. Each
    // environment is placed as it stands, without the display brackets.
    for (const char* environment :
         {"\\begin{align*}a&=b\\end{align*}", "\\begin{multline*}a\\end{multline*}",
          "\\begin{gather*}a\\end{gather*}"}) {
        document = latexDocument(environment, options, true);
        EXPECT_EQ(document, std::string("\\documentclass[12pt]{article}\n\\usepackage{kalpng}\n"
                                        "\\thispagestyle{empty}\n\\begin{document}\n") +
                                environment + "\n\\end{document}\n");
    }
}

TEST(LatexRender, ResolutionAndColoursOfDvipng) {
    LatexOptions options;
    LatexRequest request;
    struct Case {
        int antialias, scale, fontSize, resolution;
    } cases[] = {{1, 1, 24, 450}, {1, 0, 24, 300}, {0, 0, 24, 100}, {0, 1, 8, 50}, {1, 1, 16, 300}};
    for (const Case& c : cases) {
        options.antialias = c.antialias;
        request.scaleWithFont = c.scale;
        request.fontSize = c.fontSize;
        EXPECT_EQ(latexResolution(request, options), c.resolution) << c.fontSize;
    }
    options.antialias = 1;
    request.scaleWithFont = 0;
    request.transparent = 1;
    // A transparent request gives the background as Transparent, and no -fg is expected while
    // hasForeground has not been set.
    EXPECT_EQ(dvipngArguments(request, options, "f.png"),
              (std::vector<std::string>{"-o", "f.png", "-D", "300", "-T", "tight", "-bg",
                                        "Transparent"}));
    request.transparent = 0;
    // Colour components are divided by 255, so 51/255 gives 0.2; the foreground is passed only
    // once hasForeground is set.
    request.background = {255, 0, 51};
    request.hasForeground = 1;
    request.foreground = {0, 255, 0};
    EXPECT_EQ(dvipngArguments(request, options, "f.png"),
              (std::vector<std::string>{"-o", "f.png", "-D", "300", "-T", "tight", "-bg",
                                        "rgb 1 0 0.2", "-fg", "rgb 0 1 0"}));
}

TEST(LatexRender, TheLogErrorRunsFromTheBangLineToAShortLine) {
    EXPECT_EQ(latexLogError("This is TeX\nall fine\n"), "");
    // Carriage returns are dropped and the error ends before the line of only spaces, so the
    // second "!" error is not part of it.
    EXPECT_EQ(latexLogError("start\r\n! Undefined control sequence.\r\nl.5 \\foo\r\n  \r\n"
                            "! Second error\n"),
              "! Undefined control sequence.\nl.5 \\foo\n");
    // Without a short line, the error runs to the end of the log.
    EXPECT_EQ(latexLogError("! Emergency stop.\n<*> x.tex\n"), "! Emergency stop.\n<*> x.tex\n");
}

// LuaTeX logs a Lua error without "! ": its message (after the names of the
// files being read), a traceback, then the input line.
TEST(LatexRender, ALuaErrorOfTheLogIsItsMessageAndInputLine) {
    const std::string traceback =
        "stack traceback:\n\t[C]: in function 'assert'\n\t[\\directlua]:1: in main chunk.\n"
        "l.9 ...(assert(io.open(\"/etc/hostname\")):read(\"a\"))}\n  \nThe lua interpreter ran "
        "into a problem\n";
    // The message begins at the bracketed chunk name after the closing parentheses of the file
    // list, and only the input line follows it; the traceback and the later TeX error are left
    // out.
    EXPECT_EQ(latexLogError("(./nb.tex (/usr/x/article.cls))[\\directlua]:1: assertion failed!\n" +
                            traceback + "! Later error.\n"),
              "[\\directlua]:1: assertion failed!\nl.9 ...(assert(io.open(\"/etc/hostname\"))"
              ":read(\"a\"))}\n");
    // Here the message begins at a "[string" chunk name that directly follows an open file name.
    EXPECT_EQ(latexLogError("(./io.tex[string \"-- luatex-core [io]\"]:109: patched 'io.lines' "
                            "can't open '/etc/hostname'\n" +
                            traceback),
              "[string \"-- luatex-core [io]\"]:109: patched 'io.lines' can't open "
              "'/etc/hostname'\nl.9 ...(assert(io.open(\"/etc/hostname\")):read(\"a\"))}\n");
    // An error of TeX before it comes first.
    EXPECT_EQ(latexLogError("! Undefined control sequence.\nl.3 \\foo\n\nx]:1: y\n" + traceback),
              "! Undefined control sequence.\nl.3 \\foo\n");
}

namespace {

// A DVI file of one page holding `body` (commands after the page's start).
std::string dviFile(const std::string& body) {
    // The bytes before the page number 2 + 12 + 1 + 5 = 20: the opening pair, num, den and mag,
    // the length byte and the five-letter identifier.
    std::string dvi = {char(247), 2};
    dvi += std::string(12, '\1');  // num, den, mag
    dvi += std::string(1, 5) + "kalix";
    // The body sits between the page's opening byte with its 44 zero bytes and the page's closing
    // byte, and a postamble of zeros follows.
    dvi += char(139) + std::string(44, '\0') + body + char(140);
    dvi += char(248) + std::string(28, '\0');  // the postamble
    return dvi;
}

// A special of one length byte.
std::string special(const std::string& text) {
    // The opening byte comes first, then one byte holding the text's length, then the text itself.
    return char(239) + std::string(1, char(text.size())) + text;
}

}  // namespace

TEST(LatexRender, DvipngRunsOnlyWhereNoSpecialReadsAFile) {
    // A font definition (area "", name "cmr10"), moves and characters.
    const std::string font = std::string(1, char(243)) + std::string(1, '\0') +
                             std::string(12, '\0') + '\0' + char(5) + "cmr10";
    const std::string moves = std::string{char(143), 7, char(157), 0, 9, 'x', char(171)};
    struct Case {
        std::string body;
        std::string refused;
    } cases[] = {
        {font + moves, ""},
        {special("color push rgb 1 0 0") + moves + special("color pop"), ""},
        {special(" header=l3backend-dvips.pro") + special("papersize=5in,3in"), ""},
        {special("src:7x.tex"), ""},
        {moves + special("PSfile=/etc/passwd llx=0"), "PSfile=/etc/passwd llx=0"},
        {special("psfile=../x.eps"), "psfile=../x.eps"},
        {special("header=/etc/passwd"), "header=/etc/passwd"},
        {special("ps: (/etc/passwd) run"), "ps: (/etc/passwd) run"},
        {special("! /x 1 def"), "! /x 1 def"},
        {std::string{char(239), 100, 'a'}, "(a damaged DVI file)"},  // longer than the file
        {std::string{char(250)}, "(a damaged DVI file)"},            // no DVI command
    };
    // An empty result means no special was refused. Otherwise the refused special's text comes
    // back, or the damaged-file marker when a length runs past the end or a byte is no DVI
    // command.
    for (const Case& c : cases) EXPECT_EQ(dviFileSpecial(dviFile(c.body)), c.refused) << c.body;
    EXPECT_EQ(dviFileSpecial(""), "(a damaged DVI file)");
    // Cutting at 20 bytes keeps only the bytes before the page, so the page and the postamble are
    // missing and the file counts as damaged.
    EXPECT_EQ(dviFileSpecial(dviFile(moves).substr(0, 20)), "(a damaged DVI file)");
}

TEST(LatexRender, MissingLatexIsSaidAndLeavesNoFiles) {
    LatexOptions options;
    options.workDirectory = tempFolder();
    // Both the configured program folder and PATH point nowhere, so the search for latex cannot
    // succeed.
    options.programDirectory = "/nonexistent";
    const char* path = std::getenv("PATH");
    std::string saved = path ? path : "";
    setenv("PATH", "/nonexistent", 1);
    LatexRequest request;
    request.formula = "x";
    LatexResult result = renderLatexToPng(request, options, nullptr, nullptr);
    // PATH is restored straight after the render, so later tests find their programs again.
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(result.png, "");
    EXPECT_EQ(result.message, "Latex could not be found.\nPlease configure Latex in the Menu!");
    EXPECT_EQ(result.latexMissing, 1);
    // Nothing may be left in the temporary folder; rmdir then removes it, which only succeeds for
    // an empty folder.
    EXPECT_EQ(filesIn(options.workDirectory), 0);
    rmdir(options.workDirectory.c_str());
    // A work folder that cannot be written.
    options.workDirectory = "/nonexistent/folder";
    result = renderLatexToPng(request, options, nullptr, nullptr);
    EXPECT_EQ(result.message,
              "Could not open temporary file!\nSet the latex directory in the menu");
}

TEST(LatexRender, RenderingsOnTwoThreadsUseFilesOfTheirOwn) {
    if (!haveLatex()) GTEST_SKIP() << "latex or dvipng is not installed";
    LatexOptions options;
    options.workDirectory = tempFolder().substr(0, std::string::npos);
    // The folder given without its last "/".
    options.workDirectory.pop_back();
    std::vector<LatexResult> results(4);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; i++)
        threads.emplace_back([&, i] {
            LatexRequest request;
            request.formula = "\\frac{" + std::to_string(i) + "}{2}";
            results[size_t(i)] = renderLatexToPng(request, options, nullptr, nullptr);
        });
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < results.size(); i++) {
        ASSERT_NE(results[i].png, "") << results[i].message;
        // The path must still start with the folder followed by "/", so the renderer adds the
        // separator itself.
        EXPECT_EQ(results[i].png.rfind(options.workDirectory + "/", 0), 0u);
        EXPECT_TRUE(exists(results[i].png));
        // Every pair of results is compared, so any two threads sharing a file name fail here.
        for (size_t j = 0; j < i; j++) EXPECT_NE(results[i].png, results[j].png);
        std::ifstream png(results[i].png, std::ios::binary);
        char magic[4] = {};
        png.read(magic, 4);
        // A PNG file's second to fourth bytes are the letters PNG.
        EXPECT_EQ(std::string(magic + 1, 3), "PNG");
        std::remove(results[i].png.c_str());
    }
    // Cleaning left nothing else.
    EXPECT_EQ(filesIn(options.workDirectory + "/"), 0);

    // Without cleaning the work files stay; an error gives the log's lines.
    options.cleanup = 0;
    LatexRequest request;
    request.formula = "\\frac{";
    LatexResult result = renderLatexToPng(request, options, nullptr, nullptr);
    EXPECT_EQ(result.png, "");
    // A failed run reports the log's error, which starts with "! ".
    EXPECT_EQ(result.message.rfind("! ", 0), 0u) << result.message;
    // With cleanup off, the work files of the failed run remain, so the folder is not empty.
    EXPECT_EQ(filesIn(options.workDirectory + "/"), 1);
    std::string command = "rm -rf " + options.workDirectory;
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(LatexRender, EscapeEndsTheRunAndALongWaitAsks) {
    if (!haveLatex()) GTEST_SKIP() << "latex or dvipng is not installed";
    LatexOptions options;
    options.workDirectory = tempFolder();
    LatexRequest request;
    // A document that never ends: latex loops for ever.
    request.formula = "\\def\\loop{\\loop}\\loop";
    std::atomic<int> polls{0};
    LatexResult result = renderLatexToPng(
        request, options, [&] { return ++polls > 5; }, nullptr);
    EXPECT_EQ(result.png, "");
    EXPECT_EQ(result.message, "Latex did not produce log file!\nMaybe setup Latex in the menu!");

    // A short first wait makes the renderer ask its question. Answering false declines further
    // waiting, which the result records in waitDeclined.
    options.firstWaitMilliseconds = 100;
    std::string asked;
    result = renderLatexToPng(request, options, nullptr, [&](const char* question) {
        asked = question;
        return false;
    });
    EXPECT_EQ(asked,
              "Waiting for Latex takes longer than expected.\nMaybe Latex has to install "
              "packages?\nContinue Waiting?");
    EXPECT_EQ(result.message.rfind("Waiting for the Latex process failed!\n", 0), 0u);
    EXPECT_NE(result.message.find("\nPlease retry."), std::string::npos);
    EXPECT_EQ(result.waitDeclined, 1);
    std::string command = "rm -rf " + options.workDirectory;
    EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace kalix
