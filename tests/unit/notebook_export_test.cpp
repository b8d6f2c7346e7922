// The exports of a notebook: HTML, Markdown and LaTeX pages built from
// every kind of line, the settings they follow, pictures and formulas, the
// pattern and style files beside them, and failures.
#include "notebook/notebook_export.h"

#include "html_pages.h"
#include "notebook_fixture.h"

namespace kalix {

namespace fs = std::filesystem;

// Fixture over NotebookTest whose helpers export `editor` into the folder from makeFolder(),
// expect the export call to return 1, and hand back the written file as a string. makeFolder()
// gives the same folder on every call within a test, which the pattern-file tests rely on when
// they write pattern.html there before calling html().
class NotebookExportTest : public NotebookTest {
  protected:
    // The export's text after `marker` (the whole file when it is empty).
    static std::string after(const std::string& text, const std::string& marker) {
        // A marker that is not found fails the test with the marker printed, instead of leaving
        // the caller to compare against garbage.
        size_t at = text.find(marker);
        EXPECT_NE(at, std::string::npos) << marker;
        // Returning an empty string on a miss keeps substr from throwing std::out_of_range on
        // npos. The comparison that follows then fails visibly.
        return at == std::string::npos ? std::string() : text.substr(at);
    }
    // A page in UTF-8 (the setting, or code page 65001) must pass xmllint's
    // HTML parser without a word.
    std::string html(const ExportOptions& options = ExportOptions()) {
        fs::path path = makeFolder() / "nb.html";
        // 1 means the page was written. 0 is what an unopenable path gives, as
        // AnExportThatCannotBeWrittenSaysSo shows.
        EXPECT_EQ(exportHtml(editor, path.c_str(), options), 1);
        // The xmllint check runs only for UTF-8 pages: the htmlUtf option or code page 65001. A
        // page in a single-byte code page is returned unchecked.
        if (options.htmlUtf || codePageIsUtf8()) {
            EXPECT_EQ(xmllintComplaints(path.string()), "");
        }
        return readFile(path);
    }
    std::string markdown(const ExportOptions& options = ExportOptions()) {
        fs::path path = makeFolder() / "nb.md";
        EXPECT_EQ(exportMarkdown(editor, path.c_str(), options), 1);
        return readFile(path);
    }
    // A style folder with a kalnb.sty whose first line names the class.
    std::string latex(const ExportOptions& options = ExportOptions()) {
        // Writes its own kalnb.sty, so the class named on its first comment line ("report") can be
        // seen in the output, as LatexBlocksOpenAndCloseTheirEnvironments expects.
        fs::path style = makeFolder() / "style";
        writeFile(style / "kalnb.sty", "% \\documentclass{report}\n\\ProvidesPackage{kalnb}\n");
        fs::path path = makeFolder() / "nb.tex";
        // The style folder is passed ending in "/", the form every exportLatex call in these tests
        // uses.
        EXPECT_EQ(exportLatex(editor, path.c_str(), options, (style.string() + "/").c_str()), 1);
        return readFile(path);
    }
    // Three picture rows at `index`, with a saved file once written.
    void addPicture(int index, const char* name = "") {
        // One shared 40x50 picture serves all three rows, each row holding its own imageRow 0, 1
        // or 2.
        auto picture = std::make_shared<NotebookPicture>(40, 50, pngBytes(40, 50));
        // Lines index to index+2 must already exist, so the notebook passed to build needs at
        // least three lines from `index` on.
        for (int row = 0; row < 3; row++) {
            NotebookLine* line = editor.lineAt(index + row);
            line->image = picture;
            line->imageRow = row;
        }
        // The first row's text is the picture's name: "my plot" turns into
        // images/nb-001-my%20plot.png once the notebook is saved.
        editor.lineAt(index)->text.assign(name);
    }
};

TEST_F(NotebookExportTest, AnHtmlPageShowsEveryKindOfBlock) {
    // One line of each kind: a title heading, paragraphs with "%%" breaks, list items with a
    // continuation, "See:" links, indented verbatim lines, sub-headings, a "---" rule, prompts,
    // output, a user function and a ">//" line.
    build({"% * Results & more",
           "% First <paragraph> & line",
           "%% after a break",
           "%",
           "% - one",
           "% continued",
           "% - two",
           "%",
           "% See: page | the page",
           "% see: other.html",
           "%   kept  as is",
           "%   second",
           "% ** Sub <1>",
           "% ---",
           "% * Part <two>",
           ">a=1",
           ">b=2",
           ">",
           "out:3 < 4",
           "out:",
           ">function f(x)",
           "$  return x",
           "$endfunction",
           ">//",
           ">f(1)",
           ">"},
          25);
    std::string page = html();
    // The default page starts with the three bytes of the UTF-8 byte order mark.
    EXPECT_EQ(page.compare(0, 3, "\xEF\xBB\xBF"), 0);
    EXPECT_NE(page.find("<title>Results &amp; more</title>"), std::string::npos);
    // The expected body shows the line-to-block mapping. "%%" gives <br />. The "|" in a "See:"
    // line separates the link's target from its label. A later "* " heading gets an anchor with
    // spaces as underscores. "$" lines lose their dollar sign. The ">//" line leaves no trace.
    EXPECT_EQ(after(page, "<h1 class=\"title\">"),
              "<h1 class=\"title\">Results &amp; more</h1>\n"
              "<p class=\"comment\">First &lt;paragraph&gt; &amp; line\n"
              "<br />after a break\n"
              "</p>\n"
              "<ul class=\"comment\">\n<li>\none\ncontinued\n</li>\n<li>\ntwo\n</li>\n</ul>\n"
              "<p class=\"indentedcomment\">  <a href=\"page.html\">the page</a>\n"
              "<br />  <a href=\"other.html\">other.html</a>\n"
              "</p><pre class=\"comment\">  kept  as is\n  second\n"
              "</pre><h2 class=\"comment\">Sub &lt;1&gt;</h2>\n"
              "<h1 class=\"comment\"></h1>\n"
              "<h1 class=\"comment\"><a name=\"Part_&lt;two&gt;\">Part &lt;two&gt;</a></h1>\n"
              "<pre class=\"prompt\">&gt;a=1\n&gt;b=2\n</pre>\n"
              "<pre class=\"output\">3 &lt; 4\n\n</pre>\n"
              "<pre class=\"udf\">&gt;function f(x)\n   return x\n endfunction\n</pre>\n"
              "<pre class=\"prompt\">&gt;f(1)\n</pre>\n"
              "</body>\n</html>\n");
}

TEST_F(NotebookExportTest, AHeadingFollowedByACommandKeepsTheCommand) {
    build({"% * Title", ">1+1", "out:2", ">"}, 1);
    // The command after a title heading must still get its own prompt block rather than being
    // swallowed by the heading.
    EXPECT_EQ(after(html(), "<h1 class=\"title\">"),
              "<h1 class=\"title\">Title</h1>\n<pre class=\"prompt\">&gt;1+1\n</pre>\n"
              "<pre class=\"output\">2\n</pre>\n</body>\n</html>\n");
}

TEST_F(NotebookExportTest, StyleAndScriptFollowTheSettingsAndTheFormulas) {
    build({"% text", ">1", "out:1", ">"}, 3);
    std::string page = html();
    // With no MathJax comment and no address, no script and no MathJax style is written.
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("p.mathjax"), std::string::npos);
    // The second heading rule sizes h2 headings only.
    EXPECT_NE(page.find("h2.comment, h2.comment a { font-family : arial, sans-serif; text-align "
                        ": right; font-size : 12pt; color : #000; }"),
              std::string::npos);
    EXPECT_EQ(page.find("h1.comment, h2.comment a"), std::string::npos);
    // The default options give a 700px body and coloured prompts.
    EXPECT_NE(page.find("body { width : 700px;"), std::string::npos);
    EXPECT_NE(page.find("pre.prompt { color : #700;"), std::string::npos);
    EXPECT_NE(page.find("ul.comment {"), std::string::npos);

    ExportOptions plain;
    plain.useColors = 0;
    plain.fixLineLength = 0;
    // A 900 text width must come out as a 1050px body, as checked below.
    plain.textWindowWidth = 900;
    plain.generateXhtml = 1;
    page = html(plain);
    // 3 + 39 covers the BOM's three bytes plus the 39 characters of the XML declaration line,
    // newline included.
    EXPECT_EQ(page.compare(0, 3 + 39, "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8'?>\n"), 0);
    EXPECT_NE(page.find("<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\">"),
              std::string::npos);
    EXPECT_NE(page.find("body { width : 1050px;"), std::string::npos);
    EXPECT_NE(page.find("pre.prompt { color : #000;"), std::string::npos);
    EXPECT_NE(page.find("h1.title, h1.comment, h2.comment { border-bottom: 2px solid #000; }"),
              std::string::npos);
    // Without colours and line-length fixing, the list rule and coloured prompts go and a black
    // border rule is written instead.
    EXPECT_EQ(page.find("ul.comment {"), std::string::npos);

    // A "mathjax: " comment and its rendered picture; a LaTeX formula
    // picture is a picture unless LaTeX goes to MathJax too.
    build({"% mathjax: a<b", "%", "%", "%", ">plot", "out:", "out:", "out:", ">"}, 8);
    addPicture(1);
    addPicture(5);
    // Giving the plot's picture a LaTeX formula makes it a formula picture, which latexAsMathJax
    // below turns into text.
    editor.lineAt(5)->formula = std::make_unique<String>("x^2");
    ExportOptions options;
    // The "&" in the address must come out as &amp; inside the src attribute.
    options.mathJaxAddress = "https://example.org/m.js?x=1&y=2";
    page = html(options);
    EXPECT_NE(page.find("<script type=\"text/javascript\"\nsrc=\"https://example.org/"
                        "m.js?x=1&amp;y=2\">\n</script>\n</head>"),
              std::string::npos);
    EXPECT_NE(page.find("p.mathjax { color:#040;"), std::string::npos);
    std::string body = after(page, "<h1 class=\"title\">");
    // The MathJax paragraph must open the line right after the title line. It must be followed
    // directly by the prompt and the plot's img, so the comment's own picture is not drawn.
    EXPECT_EQ(
        body.find("<p class=\"mathjax\">\n$$a&lt;b$$</p>\n<pre class=\"prompt\">&gt;plot\n"
                  "</pre>\n<p class=\"image\">\n<img class=\"kalix\" src=\"images/nb-000.png\""),
        body.find('\n') + 1);
    // With LaTeX sent to MathJax too, the formula picture becomes a $$...$$ paragraph and no img
    // is left.
    options.latexAsMathJax = 1;
    body = after(html(options), "<h1 class=\"title\">");
    EXPECT_EQ(body.find("<img"), std::string::npos);
    EXPECT_NE(body.find("<p class=\"mathjax\">\n$$x^2$$</p>\n"), std::string::npos);
}

TEST_F(NotebookExportTest, APatternFileSuppliesThePage) {
    fs::path dir = makeFolder();
    // The "# content here" line marks where the notebook's blocks go. The lines around it are
    // copied around the content.
    writeFile(dir / "pattern.html",
              "<html><head><title>Mine</title>\n</head>\n<body class=\"x\">\n# content here\n"
              "<p>footer</p>\n</body></html>\n");
    build({"% * Title", "% mathjax: x", ">1", "out:1", ">"}, 4);
    // The MathJax script goes between </head> and <body>, with an empty src because no address is
    // set. No built-in style or doctype is added.
    EXPECT_EQ(html(),
              "<html><head><title>Mine</title>\n</head>\n"
              "<script type=\"text/javascript\"\nsrc=\"\">\n</script>\n"
              "<body class=\"x\">\n"
              "<h1 class=\"title\">Title</h1>\n"
              "<p class=\"mathjax\">\n$$x$$</p>\n"
              "<pre class=\"prompt\">&gt;1\n</pre>\n<pre class=\"output\">1\n</pre>\n"
              "<p>footer</p>\n</body></html>\n");
    // An empty kalix.css beside the export is enough for a stylesheet link in place of the inline
    // style.
    writeFile(dir / "kalix.css", "");
    // Removing the pattern makes the next export fall back to the built-in page.
    fs::remove(dir / "pattern.html");
    std::string page = html();
    EXPECT_NE(page.find("<LINK REL=\"stylesheet\" TYPE=\"text/css\" HREF=\"kalix.css\">\n"),
              std::string::npos);
    EXPECT_EQ(page.find("<style"), std::string::npos);
}

// The pattern commands copy to "Pattern.html": on a case-sensitive file
// system the export must still find it; a lower-case one wins.
TEST_F(NotebookExportTest, ThePatternTheCopyCommandsWriteIsUsed) {
    fs::path dir = makeFolder();
    // Only the capitalised name exists at first; the export must still use it.
    writeFile(dir / "Pattern.html", "<html><body>\n#\n<p>copied</p></body></html>\n");
    build({">1", "out:1", ">"}, 2);
    EXPECT_NE(html().find("<p>copied</p>"), std::string::npos);
    // Once both names exist, the lower-case file's content wins and the copied one is ignored.
    writeFile(dir / "pattern.html", "<html><body>\n#\n<p>own</p></body></html>\n");
    std::string page = html();
    EXPECT_NE(page.find("<p>own</p>"), std::string::npos);
    EXPECT_EQ(page.find("<p>copied</p>"), std::string::npos);
}

TEST_F(NotebookExportTest, PicturesNameTheFilesTheSaveWrote) {
    build({">plot", "out:", "out:", "out:", "out:", "out:", "out:", ">"}, 7);
    addPicture(1, "my plot");
    // A large picture makes the save write a "-large" file. The default export uses it for src and
    // for both srcset entries.
    editor.lineAt(1)->largeImage = std::make_shared<NotebookPicture>(120, 150, pngBytes(120, 150));
    addPicture(4);
    // An SVG name gives an <object> element with the PNG as its fallback img.
    editor.lineAt(4)->svgFileName = std::make_unique<String>("images/nb-002.svg");
    fs::path dir = makeFolder();
    // The save writes the picture files; the exports below use the names it chose.
    ASSERT_EQ(editor.writeNotebook((dir / "nb.kn").c_str()), 1);
    // Creates the SVG file the line names, so the file is on disk when the exports run.
    writeFile(dir / "images" / "nb-002.svg", "<svg/>");
    std::string large = "images/nb-001-my%20plot-large.png";
    EXPECT_EQ(after(html(), "<p class=\"image\">"),
              "<p class=\"image\">\n<img class=\"kalix\" src=\"" + large + "\" srcset=\"" + large +
                  " 1x, " + large +
                  " 3x\" width=\"40\" height=\"50\" alt=\"nb\" />\n</p>\n"
                  "<p class=\"image\">\n"
                  "<object data=\"images/nb-002.svg\" type=\"image/svg+xml\" width=\"40\" "
                  "height=\"50\">\n"
                  "<img class=\"kalix\" src=\"images/nb-002.png\" width=\"40\" height=\"50\" "
                  "alt=\"nb\" />\n</object>\n</p>\n</body>\n</html>\n");
    ExportOptions small;
    small.useLargeImages = 0;
    // Without large images, src and 1x use the small file, and the large one stays as the 3x
    // source.
    EXPECT_NE(html(small).find("src=\"images/nb-001-my%20plot.png\" srcset=\"images/"
                               "nb-001-my%20plot.png 1x, " +
                               large + " 3x\""),
              std::string::npos);
    // Markdown uses the small PNGs only, including the PNG of the SVG picture, with the
    // URL-escaped name as alt text.
    EXPECT_NE(markdown().find("![images/nb-001-my%20plot.png](images/nb-001-my%20plot.png)\n\n"
                              "![images/nb-002.png](images/nb-002.png)\n\n"),
              std::string::npos);
    // LaTeX takes the large file and keeps the space in the name unescaped.
    EXPECT_NE(latex().find("\\kaliximg{2}{images/nb-001-my plot-large.png}\n"
                           "\\kaliximg{2}{images/nb-002.png}\n"),
              std::string::npos);
    // Read back and exported under another name before any save: the
    // files read are named.
    NotebookEditor reader(&host, &metrics);
    // A second editor that has only read the file must export the names it read, here nb-002.png,
    // not names for "other".
    ASSERT_EQ(reader.readNotebook((dir / "nb.kn").c_str()), 1);
    ASSERT_EQ(exportHtml(reader, (dir / "other.html").c_str(), ExportOptions()), 1);
    EXPECT_NE(readFile(dir / "other.html").find("src=\"images/nb-002.png\""), std::string::npos);
}

TEST_F(NotebookExportTest, FoldedCommandsShowUnlessFoldingIsRespected) {
    // The host setting folds every multi-line command in the notebook built next.
    host.fixed.foldAllMultilines = 1;
    build({">a=1+...", ">2", "out:3", ">"}, 3);
    ExportOptions options;
    // By default a folded continuation is exported, with its ">" replaced by a space.
    EXPECT_NE(html(options).find("<pre class=\"prompt\">&gt;a=1+...\n 2\n</pre>"),
              std::string::npos);
    options.respectFolding = 1;
    // respectFolding leaves only the first line of the folded command in the HTML prompt block.
    EXPECT_NE(html(options).find("<pre class=\"prompt\">&gt;a=1+...\n</pre>"), std::string::npos);
    // Markdown leaves the hidden line out with its continuation marker.
    std::string page = markdown(options);
    // The Markdown page keeps the first line and the output. The check on the next line ensures no
    // escaped continuation line appears.
    EXPECT_NE(page.find("\\>a=1+...\n\n\n    3\n"), std::string::npos) << page;
    EXPECT_EQ(page.find("\\>  "), std::string::npos) << page;
    // latex() is called with default options, so both prompt lines appear with their ">".
    EXPECT_NE(latex().find("\\begin{kalixprompt}\n>a=1+...\n>2\n\\end{kalixprompt}"),
              std::string::npos);
    // The notebook itself stays folded.
    EXPECT_EQ(isFoldedAt(1), 1);
}

TEST_F(NotebookExportTest, TextIsUtf8OrTheCodePageAsAsked) {
    selectCodePage(1252);  // the text of the notebook in a single-byte code page
    build({"% caf\xE9", "% entity", ">", ">"}, 3);
    NotebookLine* decoded = editor.lineAt(1);
    decoded->text.assign("\xEF\xBB\xBF\xCE\xB1 < b");
    decoded->setOriginalText("&alpha; &lt; b");
    decoded->hardBreak = 1;
    std::string body = after(html(), "<p class=\"comment\">");
    // The BOM is dropped, "<" is escaped again, and the hard break becomes <br /> between the two
    // comment lines.
    EXPECT_EQ(body.rfind("<p class=\"comment\">caf\xC3\xA9\n<br />\xCE\xB1 &lt; b\n</p>\n", 0), 0u);
    ExportOptions codePage;
    codePage.htmlUtf = 0;
    std::string page = html(codePage);
    // With htmlUtf off there is no BOM, and the page opens with the doctype.
    EXPECT_EQ(page.compare(0, 15, "<!DOCTYPE html>"), 0);
    EXPECT_NE(page.find("caf\xE9\n<br />\xCE\xB1 &lt; b"), std::string::npos);
    // LaTeX files are UTF-8.
    EXPECT_NE(latex().find("caf\xC3\xA9\\\\\n\xCE\xB1 \\textless{} b\n"), std::string::npos);
}

// In code page 65001 every export is valid UTF-8 whatever the lines hold:
// a byte that starts no sequence (printed output, a cut character, the
// bytes of a surrogate in a decoded comment, a pattern file of another
// page) is written as its 1252 character.
TEST_F(NotebookExportTest, ExportsAreValidUtf8WhateverTheLinesHold) {
    selectCodePage(65001);
    // Invalid UTF-8 in a comment (a cut sequence), in a command string and in an output line.
    build({"% cut \xE2\x82 short", "% entity", ">\"x\x80y\"", "M\xFCller", ">"}, 4);
    NotebookLine* decoded = editor.lineAt(1);
    // The decoded line carries a BOM, the three bytes of a lone surrogate, and another cut
    // sequence.
    decoded->text.assign("\xEF\xBB\xBF\xED\xA0\x80 and \xE2\x82");
    decoded->setOriginalText("&#55296; and \xE2\x82");
    decoded->hardBreak = 1;
    const std::string stray = "cut \xC3\xA2\xE2\x80\x9A short";  // E2 82 as 1252
    ExportOptions noMark;
    noMark.htmlUtf = 0;
    // Both the BOM page and the page without it are checked, across all three export formats.
    for (const ExportOptions& options : {ExportOptions(), noMark}) {
        for (const std::string& page : {html(options), markdown(options), latex(options)}) {
            EXPECT_TRUE(isValidUtf8(page.data(), page.size())) << page;
            EXPECT_NE(page.find(stray), std::string::npos) << page;
            EXPECT_NE(page.find("x\xE2\x82\xACy"), std::string::npos) << page;
            EXPECT_NE(page.find("M\xC3\xBCller"), std::string::npos) << page;
            // In the decoded line the BOM is dropped, and each byte of the surrogate and of the
            // cut sequence is written as its 1252 character.
            EXPECT_NE(page.find("\xC3\xAD\xC2\xA0\xE2\x82\xAC and \xC3\xA2\xE2\x80\x9A"),
                      std::string::npos)
                << page;
        }
    }
    fs::path dir = makeFolder();
    // A pattern file holding single-byte text must be converted too before it lands in the page.
    writeFile(dir / "pattern.html", "<html><body>\n<p>Gr\xFC\xDF</p>\n#\n</body></html>\n");
    std::string page = html();
    // Removed straight after the export, so no later export from this folder picks it up.
    fs::remove(dir / "pattern.html");
    EXPECT_TRUE(isValidUtf8(page.data(), page.size())) << page;
    EXPECT_NE(page.find("<p>Gr\xC3\xBC\xC3\x9F</p>"), std::string::npos) << page;
}

// With code page 65001 (the default on a UTF-8 locale) text in any script
// goes through reading, saving and every export unchanged.
TEST_F(NotebookExportTest, TextInAnyScriptSurvivesSaveReopenAndExports) {
    selectCodePage(65001);
    const char* pieces[] = {"\xCE\xB1\xCE\xB2\xCE\xB3 \xE2\x80\x93 \xCE\x95\xCE\xBB\xCE\xBB",
                            "\xD0\x9A\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB",
                            "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
                            "\xF0\x9F\x98\x80",
                            "\xCE\xA9mega",
                            "\xD0\x96\xD1\x83\xD0\xBA"};
    // The file starts with a UTF-8 BOM and uses CRLF line ends, so the byte-for-byte comparisons
    // below also cover both.
    std::string text = "\xEF\xBB\xBF% ";
    text += pieces[0];
    text += "\r\n%% ";
    text += pieces[1];
    text += "\r\n%% ";
    text += pieces[2];
    text += ", ";
    text += pieces[3];
    text += "\r\n>s=\"";
    text += pieces[4];
    text += "\"\r\n";
    text += pieces[4];
    text += "\r\n>\"";
    text += pieces[5];
    text += " ";
    text += pieces[3];
    text += "\"\r\n";
    text += pieces[5];
    text += " ";
    text += pieces[3];
    text += "\r\n>\r\n";
    fs::path dir = makeFolder();
    writeFile(dir / "in.kn", text);
    // With the code-page setting the file is written without a BOM, so it must equal the input
    // minus its first three bytes.
    host.fixed.utf = 0;  // a code page file: 65001 is UTF-8 as well
    ASSERT_EQ(editor.readNotebook((dir / "in.kn").c_str()), 1);
    ASSERT_EQ(editor.writeNotebook((dir / "out.kn").c_str()), 1);
    EXPECT_EQ(readFile(dir / "out.kn"), text.substr(3));
    // With the UTF setting the BOM comes back and the output equals the input exactly.
    host.fixed.utf = 1;
    ASSERT_EQ(editor.writeNotebook((dir / "out.kn").c_str()), 1);
    EXPECT_EQ(readFile(dir / "out.kn"), text);
    // The exports are made from the notebook as read back from the written file.
    ASSERT_EQ(editor.readNotebook((dir / "out.kn").c_str()), 1);
    ExportOptions options;
    std::string exports[] = {html(options), markdown(options), latex(options)};
    for (const std::string& page : exports)
        for (const char* piece : pieces) EXPECT_NE(page.find(piece), std::string::npos) << piece;
    // Restores code page 1252 at the end of the test.
    selectCodePage(1252);
}

TEST_F(NotebookExportTest, UnformattedCommentsKeepTheirLines) {
    // Contains indented text, two "%" blank lines, a list item and a sub-heading.
    build({"% one", "%   two", "%", "%", "% - three", "% ** Sub", ">", ">"}, 7);
    ExportOptions options;
    options.noReformat = 1;
    // Without reformatting, the comment lines form one <pre> with "% " stripped. The two blank
    // lines come out as one empty line. "** Sub" still becomes an h2 heading.
    EXPECT_EQ(after(html(options), "<pre class=\"comment\">"),
              "<pre class=\"comment\">one\n  two\n\n- three\n</pre>\n"
              "<h2 class=\"comment\">Sub</h2>\n</body>\n</html>\n");
}

TEST_F(NotebookExportTest, AnExportThatCannotBeWrittenSaysSo) {
    build({">1", ">"}, 1);
    // A folder that is never created, so opening a file in it fails.
    fs::path missing = makeFolder() / "no such folder";
    ExportOptions options;
    EXPECT_EQ(exportHtml(editor, (missing / "nb.html").c_str(), options), 0);
    EXPECT_EQ(exportMarkdown(editor, (missing / "nb.md").c_str(), options), 0);
    // Each failed export reports once through the host, so exactly two messages are expected.
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0], "Could not open this file!");
    EXPECT_EQ(host.messages[1], "Could not open this file!");
}

TEST_F(NotebookExportTest, MarkdownShowsEveryKindOfBlock) {
    build({"% * Title", "% Some *text* & more", "%% broken", "%", "% - one", "% more", "% - two",
           "%", "% See: page | the page", "% ** Sub", "% ---", "% mathjax: a<b", ">a=1+...", ">2",
           "out:x<3", ">function f(x)", "$  return x", "$endfunction", ">"},
          18);
    ExportOptions options;
    options.noReformat = 1;  // the Markdown export has no such setting
    // "%%" breaks add blank lines. Prompts are escaped as "\>". A continued prompt ends with two
    // spaces for a hard break. Output lines become four-space code blocks. A user function's "$"
    // lines are indented as code.
    EXPECT_EQ(markdown(options),
              "\xEF\xBB\xBF# Title\n"
              "Some *text* &amp; more\n\n\nbroken\n\n\n"
              "* one\n  more\n\n* two\n\n\n"
              "  [the page](page.html)  \n\n"
              "## Sub\n\n"
              "---\n\n"
              "$$a&lt;b$$\n\n"
              "\\>a=1+...  \n\\>   2\n\n\n"
              "    x<3\n\n"
              "\\>function f(x)\n\n\n      return x\n    endfunction\n\n");
}

TEST_F(NotebookExportTest, LatexBlocksOpenAndCloseTheirEnvironments) {
    // Holds characters that are special to LaTeX: "&", "%", "_" and braces.
    build({"% * Intro & more",
           "%",
           "% a 50% rate_x",
           "%",
           "% b",
           "%% c",
           "% * Next",
           "% after heading",
           "%   kept {x}",
           "% ** Sub_1",
           "% ---",
           "% mathjax: x^2",
           ">a=1",
           "out:50% {y}",
           "out:\\z",
           ">function f(x)",
           "$  return x",
           "$endfunction",
           "% latexformat: \\newpage",
           ">"},
          19);
    // A "%" line becomes an empty line inside kalixcomment and "%%" ends the previous line with
    // "\\". "---" gives an empty sub-heading. Output escapes only braces and backslashes. The
    // "latexformat:" text is copied as it is.
    EXPECT_EQ(latex(),
              "\\documentclass{report}\n"
              "\\usepackage{kalnb}\n\n\\begin{document}\n\\begin{kalixnotebook}\n"
              "\\kalixheading{Intro \\& more}\n"
              "\\begin{kalixcomment}\n"
              "a 50\\% rate\\_x\n"
              "\n"
              "b\\\\\n"
              "c\n"
              "\\end{kalixcomment}\n"
              "\\kalixheading{Next}\n"
              "\\begin{kalixcomment}\n"
              "after heading\n"
              "\\end{kalixcomment}\n"
              "\\begin{kalixttcomment}\n"
              "  kept \\{x\\}\n"
              "\\end{kalixttcomment}\n"
              "\\kalixsubheading{Sub\\_1}\n"
              "\\kalixsubheading{}\n"
              "\\begin{kalixformula}\n\\[\nx^2\n\\]\n\\end{kalixformula}\n"
              "\\begin{kalixprompt}\n>a=1\n\\end{kalixprompt}\n"
              "\\begin{kalixoutput}\n  50% \\{y\\}\n  \\(\\backslash\\)z\n"
              "\\end{kalixoutput}\n"
              "\\begin{kalixprompt}\n>function f(x)\n\\end{kalixprompt}\n"
              "\\begin{kalixudf}\n    return x\n  endfunction\n\\end{kalixudf}\n"
              "\\newpage\n"
              "\\end{kalixnotebook}\n\\end{document}\n");
}

TEST_F(NotebookExportTest, LatexEscapesEverySpecialCharacter) {
    // In ordinary text each special character becomes a command or a backslash escape.
    EXPECT_EQ(escapeLatexText("$%&#~<>\\^_{|}x"),
              "\\textdollar{}\\%\\&\\#\\textasciitilde{}\\textless{}\\textgreater{}"
              "\\textbackslash{}\\textasciicircum{}\\_\\{\\textbar{}\\}x");
    // The verbatim escape handles only backslash and braces, leaving "%", "#", "$" and "~".
    EXPECT_EQ(escapeLatexVerbatim("\\{}%#$~"), "\\(\\backslash\\)\\{\\}%#$~");
    // escapeHtml leaves the double quote alone.
    EXPECT_EQ(escapeHtml("a<b>&c\"d"), "a&lt;b&gt;&amp;c\"d");
}

TEST_F(NotebookExportTest, KalnbStyGoesBesideTheExport) {
    build({">1", ">"}, 1);
    fs::path dir = makeFolder();
    fs::path style = dir / "program";
    // A kalnb.sty without a class line, in the folder given as the program folder.
    writeFile(style / "kalnb.sty", "no class line\n");
    fs::path out = dir / "out";
    fs::create_directories(out);
    ExportOptions options;
    std::string program = style.string() + "/";
    // The export folder has no kalnb.sty yet, so the program's copy is used and copied there.
    ASSERT_EQ(exportLatex(editor, (out / "nb.tex").c_str(), options, program.c_str()), 1);
    EXPECT_EQ(readFile(out / "kalnb.sty"), "no class line\n");
    EXPECT_EQ(readFile(out / "nb.tex").substr(0, 43),
              "\\documentclass{article}\n\n\\usepackage{kalnb}");
    // The copy must land beside the export only, never in the working directory.
    EXPECT_FALSE(fs::exists(fs::current_path() / "kalnb.sty"));
    // One already there is the user's own and stays.
    writeFile(out / "kalnb.sty", "% \\documentclass{book}\n");
    ASSERT_EQ(exportLatex(editor, (out / "nb.tex").c_str(), options, program.c_str()), 1);
    EXPECT_EQ(readFile(out / "nb.tex").substr(0, 21), "\\documentclass{book}\n");
    // Nowhere to be found: nothing is written.
    fs::path other = dir / "other";
    fs::create_directories(other);
    std::string nowhere = (dir / "none").string() + "/";
    // No kalnb.sty in the program folder or the export folder: the export returns 0 and writes no
    // .tex file.
    EXPECT_EQ(exportLatex(editor, (other / "nb.tex").c_str(), options, nowhere.c_str()), 0);
    EXPECT_FALSE(fs::exists(other / "nb.tex"));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Could not find kalnb.sty!");
}

TEST_F(NotebookExportTest, AProgramFileBecomesADocumentationPage) {
    fs::path dir = makeFolder();
    fs::path program = dir / "tools.k";
    // Contains "// * " headings, paragraph comments, a "// >" example, code, a comment ...
    // endcomment block, "##" lines inside functions, and lines after a blank line.
    writeFile(program,
              "// * Tools <&>\n// A paragraph\n// of two lines.\n// * Functions\n"
              "// >tools(1)\nx := 3;\ncomment\nfirst\n\nsecond\nendcomment\n"
              "function f(x)\n## Returns x.\n## Nothing else.\nreturn x\n## later\n"
              "endfunction\nfunction g(a<b)\n\nother line\n");
    // The page is written beside the program as tools.k.html.
    ASSERT_EQ(createHtmlDocumentation(program.c_str(), host), 1);
    EXPECT_EQ(xmllintComplaints((dir / "tools.k.html").string()), "");
    std::string page = readFile(dir / "tools.k.html");
    EXPECT_EQ(page.substr(0, 44), "<!DOCTYPE html>\n\n<head>\n<title>tools</title>");
    EXPECT_NE(page.find("h1.comment { font-family : arial"), std::string::npos);
    // The first "* " heading becomes H1 and the next becomes h2. Blank lines split the comment
    // block into paragraphs. The "##" lines before the body are joined after the function header;
    // "## later", code after a blank line and function bodies leave nothing.
    EXPECT_EQ(after(page, "<body>\n"),
              "<body>\n<H1>\nTools &lt;&amp;&gt;\n</H1>\n"
              "<p>\nA paragraph\nof two lines.\n</p>\n"
              "<h2>\nFunctions\n</h2>"
              "<pre class=\"function\">\n&gt;tools(1)\n</pre>\n"
              "<pre class=\"function\">\nx := 3;\n</pre>\n"
              "<p>\nfirst\n</p>\n<p>\nsecond\n</p>\n"
              "<pre class=\"function\">\nfunction f(x)\n  Returns x.  Nothing else.\n</pre>\n"
              "<pre class=\"function\">\nfunction g(a&lt;b)\n</pre>\n"
              "</body>\n</html>\n");
    // A pattern beside the program wraps the documentation as it does notebook pages.
    writeFile(dir / "pattern.html", "<html><body>\n#\n</body></html>\n");
    ASSERT_EQ(createHtmlDocumentation(program.c_str(), host), 1);
    page = readFile(dir / "tools.k.html");
    EXPECT_EQ(page.substr(0, 24), "<html><body>\n<H1>\nTools ");
    EXPECT_EQ(page.substr(page.size() - 15), "</body></html>\n");
    // A missing program file returns 0 and one message naming the path.
    EXPECT_EQ(createHtmlDocumentation((dir / "missing.k").c_str(), host), 0);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Could not open\n" + (dir / "missing.k").string());
}

}  // namespace kalix
