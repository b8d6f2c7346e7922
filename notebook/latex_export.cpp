// The notebook as a LaTeX document. The layout lives in the style package
// "kalnb.sty" (resources/kalnb.sty, installed beside the program), which is
// copied beside the exported file; its first line may carry the document
// class. One environment per kind of block: kalixoutput, kalixprompt,
// kalixudf (kept lines), kalixcomment (paragraphs), kalixttcomment (kept
// comment lines), kalixformula; macros \kalixheading, \kalixsubheading and
// \kaliximg{rows}{file}.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/file_reading.h"
#include "base/text.h"
#include "notebook/export_common.h"
#include "platform/font_fallback.h"

namespace kalix {

std::string escapeLatexText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '$':
                out += "\\textdollar{}";
                break;
            case '%':
                out += "\\%";
                break;
            case '&':
                out += "\\&";
                break;
            case '#':
                out += "\\#";
                break;
            case '~':
                out += "\\textasciitilde{}";
                break;
            case '<':
                out += "\\textless{}";
                break;
            case '>':
                out += "\\textgreater{}";
                break;
            case '\\':
                out += "\\textbackslash{}";
                break;
            case '^':
                out += "\\textasciicircum{}";
                break;
            case '_':
                out += "\\_";
                break;
            case '{':
                out += "\\{";
                break;
            case '|':
                out += "\\textbar{}";
                break;
            case '}':
                out += "\\}";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string escapeLatexVerbatim(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\')
            out += "\\(\\backslash\\)";
        else if (c == '{')
            out += "\\{";
        else if (c == '}')
            out += "\\}";
        else
            out += c;
    }
    return out;
}

namespace {

enum Block { blockNone, blockOutput, blockPrompt, blockUdf, blockComment, blockTtComment };

const char* const environmentNames[] = {"",         "kalixoutput",  "kalixprompt",
                                        "kalixudf", "kalixcomment", "kalixttcomment"};

// What the last written piece was, for the blank comment lines.
enum Written { wroteStart, wroteComment, wroteOther };

bool copyFileBytes(const std::string& from, const std::string& to) {
    std::string data;
    if (!readWholeFile(from.c_str(), data)) return false;
    return replaceFile(to, data) != 0;
}

// A text of the notebook in UTF-8 (the LaTeX file is UTF-8): past its
// mark, or converted from the code page.
std::string utf8Of(const std::string& text) {
    std::string converted;
    programTextToUtf8(text.c_str(), converted);
    return converted;
}

std::string utf8Text(const NotebookLine* line) { return utf8Of(exportText(line)); }

class LatexExport {
  public:
    LatexExport(NotebookEditor& editor, const char* path, const ExportOptions& options)
        : options(options),
          notebook(editor.options()),
          names(exportNames(editor, path, 0)),
          first(editor.document().getFirstLine()) {}

    // The environment kalixnotebook with the notebook in it.
    std::string build();

  private:
    int blockOf(const NotebookLine* line) const;
    void open(int block);
    void close();
    void closeComment() {
        if (state == blockComment) close();
    }
    void formula(const std::string& text);
    NotebookLine* line(NotebookLine* line);
    void comment(NotebookLine* line);

    const ExportOptions& options;
    NotebookOptions notebook;
    ExportNames names;
    NotebookLine* first;
    std::string out;
    int state = blockNone;
    int written = wroteStart;
};

int LatexExport::blockOf(const NotebookLine* line) const {
    switch (line->kind) {
        case lineOutput:
            return blockOutput;
        case lineCommand:
            return blockPrompt;
        case lineFunctionBody:
            return blockUdf;
        default:
            return plainText(line)[0] == ' ' ? blockTtComment : blockComment;
    }
}

void LatexExport::open(int block) {
    if (state == block) return;
    close();
    out += std::string("\\begin{") + environmentNames[block] + "}\n";
    state = block;
}

void LatexExport::close() {
    if (state == blockNone) return;
    out += std::string("\\end{") + environmentNames[state] + "}\n";
    state = blockNone;
}

void LatexExport::formula(const std::string& text) {
    out += "\\begin{kalixformula}\n\\[\n" + text + "\n\\]\n\\end{kalixformula}\n";
    state = blockNone;
    written = wroteOther;
}

std::string LatexExport::build() {
    out = "\\begin{kalixnotebook}\n";
    for (NotebookLine* l = first; l;) {
        NotebookLine* next = line(l);
        // The environment stays open while the next line belongs to it.
        if (!next || next->image || blockOf(next) != state) close();
        l = next;
    }
    close();
    out += "\\end{kalixnotebook}\n";
    return out;
}

// Writes one line (a whole picture for its first row); returns the next.
NotebookLine* LatexExport::line(NotebookLine* line) {
    if (line->image) {
        if (line->imageRow != 0) return line->next;
        NotebookLine* end = lastRowOf(line);
        close();
        if (line->formula) {
            formula(utf8Of(line->formula->getText()));
        } else {
            std::string file = imageLink(line, names, notebook, line->largeImage != nullptr, 0);
            char rows[32];
            std::snprintf(rows, sizeof rows, "%d", end->imageRow);
            out += std::string("\\kaliximg{") + rows + "}{" + file + "}\n";
        }
        return end->next;
    }
    if (line->kind == lineComment && plainStartsWith(line, "latexformat: ")) {
        out += utf8Text(line).substr(13) + "\n";
        return line->next;
    }
    bool formulaComment = line->kind == lineComment &&
                          (plainStartsWith(line, "mathjax: ") || plainStartsWith(line, "latex: "));
    if (line->isFolded() && !formulaComment) return line->next;
    std::string text = utf8Text(line);
    switch (line->kind) {
        case lineOutput:
            open(blockOutput);
            out += "  " + escapeLatexVerbatim(text) + "\n";
            return line->next;
        case lineCommand:
            if (!isEmptyCommand(line)) {
                open(blockPrompt);
                out += escapeLatexVerbatim(text) + "\n";
                written = wroteOther;
            }
            return line->next;
        case lineFunctionBody:
            open(blockUdf);
            out += "  " + escapeLatexVerbatim(text.empty() ? text : text.substr(1)) + "\n";
            return line->next;
        default:
            break;
    }
    if (formulaComment) {
        closeComment();
        formula(text.substr(plainStartsWith(line, "mathjax: ") ? 9 : 7));
        NotebookLine* next = line->next;
        if (next && next->kind == lineComment && next->image) next = lastRowOf(next)->next;
        return next;
    }
    comment(line);
    return line->next;
}

void LatexExport::comment(NotebookLine* line) {
    std::string text = utf8Text(line);
    if (text[0] == ' ') {
        closeComment();
        open(blockTtComment);
        out += escapeLatexVerbatim(text) + "\n";
        written = wroteComment;
        return;
    }
    if (line->heading || text.compare(0, 3, "---") == 0 || text.compare(0, 3, "** ") == 0) {
        closeComment();
        if (line->heading)
            out += "\\kalixheading{" + escapeLatexText(text) + "}\n";
        else if (text[0] == '-')
            out += "\\kalixsubheading{}\n";
        else
            out += "\\kalixsubheading{" + escapeLatexText(text.substr(3)) + "}\n";
        state = blockNone;
        written = wroteOther;
        return;
    }
    open(blockComment);
    if (isBlankComment(line)) {
        // A paragraph break only after comment text.
        if (written == wroteComment) out += "\n";
        written = wroteOther;
        return;
    }
    NotebookLine* next = line->next;
    // A line break only before text that stays in this paragraph.
    bool lineBreak = next && next->kind == lineComment && next->hardBreak && !next->image &&
                     !isMarkedComment(next) && !isBlankComment(next) && plainText(next)[0] != ' ';
    out += escapeLatexText(text) + (lineBreak ? "\\\\\n" : "\n");
    written = wroteComment;
}

// The document class line: the first line of kalnb.sty after "% ", else
// the article class.
std::string classLineOf(const std::string& style) {
    size_t end = style.find('\n');
    std::string first = style.substr(0, end);
    if (!first.empty() && first.back() == '\r') first.pop_back();
    if (first.compare(0, 2, "% ") == 0) return first.substr(2) + "\n";
    return "\\documentclass{article}\n\n";
}

// The font files the style names ("DejaVuSerif.ttf"): the document's main
// fonts.
std::vector<std::string> fontFilesOf(const std::string& style) {
    std::vector<std::string> files;
    for (size_t at = style.find('.'); at != std::string::npos; at = style.find('.', at + 1)) {
        std::string extension = style.substr(at, 4);
        for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (extension != ".ttf" && extension != ".otf" && extension != ".ttc" &&
            extension != ".otc")
            continue;
        size_t start = at;
        while (start > 0 && (std::isalnum(static_cast<unsigned char>(style[start - 1])) ||
                             std::strchr("_-+.", style[start - 1])))
            start--;
        std::string file = style.substr(start, at + 4 - start);
        if (start < at && std::find(files.begin(), files.end(), file) == files.end())
            files.push_back(file);
    }
    return files;
}

// A font file that can stand in a TeX argument and in a font request as it
// is (TeX would read two blanks as one).
bool plainFontPath(const std::string& path) {
    for (char c : path)
        if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("/._-+ ", c) &&
            static_cast<unsigned char>(c) < 0x80)
            return false;
    return !path.empty() && path.find("  ") == std::string::npos;
}

// The line that names the fallback fonts for the characters of the
// document that the style's fonts lack; none when they have them all. A
// style copied by an older version, without \kalixfallbackfonts, passes
// over it.
std::string fallbackLine(const std::string& document, const std::string& style) {
    std::vector<int> characters;
    int length = 0;
    for (const char* p = document.c_str(); *p; p += length) {
        int code = characterCode(p, true, &length);
        if (code >= 0x80) characters.push_back(code);
    }
    std::sort(characters.begin(), characters.end());
    characters.erase(std::unique(characters.begin(), characters.end()), characters.end());
    if (characters.empty()) return std::string();
    std::string requests;
    for (const FontFace& face : fallbackFonts(fontFilesOf(style), characters)) {
        if (!plainFontPath(face.file)) continue;
        if (!requests.empty()) requests += ",";
        requests += "[" + face.file + "]";
        if (face.index > 0) requests += "(" + std::to_string(face.index) + ")";
    }
    if (requests.empty()) return std::string();
    return "\\ifdefined\\kalixfallbackfonts\\kalixfallbackfonts{" + requests + "}\\fi\n";
}

}  // namespace

int exportLatex(NotebookEditor& editor, const char* path, const ExportOptions& options,
                const char* styleDirectory) {
    std::string style = directoryOf(path) + "kalnb.sty";
    if (!fileExists(style)) {
        std::string source = std::string(styleDirectory ? styleDirectory : "") + "kalnb.sty";
        if (!fileExists(source) || !copyFileBytes(source, style)) {
            editor.getHost().showTitledMessage("Could not find kalnb.sty!", "Kalixbench");
            return 0;
        }
    }
    std::string notebook;
    {
        ExportHold hold(editor, "export Latex", options.respectFolding);
        LatexExport exporter(editor, path, options);
        notebook = exporter.build();
    }
    std::string styleText;
    readWholeFile(style.c_str(), styleText);
    std::string document = classLineOf(styleText) + "\\usepackage{kalnb}\n" +
                           fallbackLine(notebook, styleText) + "\n\\begin{document}\n" + notebook +
                           "\\end{document}\n";
    return writeExport(editor, path, document);
}

}  // namespace kalix
