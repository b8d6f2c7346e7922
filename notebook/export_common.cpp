// What the notebook exports share.
#include "notebook/export_common.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/file_names.h"
#include "base/html_entities.h"
#include "base/settings.h"
#include "base/text.h"
#include "graphics/safe_file.h"

namespace kalix {

ExportOptions exportOptionsFromSettings(int latex) {
    ExportOptions options;
    options.htmlUtf = intSetting("htmlutf");
    options.generateXhtml = intSetting("generatexhtml");
    options.useColors = intSetting("usecolors");
    options.fixLineLength = intSetting("fixlinelength");
    options.useLargeImages = intSetting("uselargeimagesforhtml");
    options.latexAsMathJax = intSetting("exportlatexasmathjax");
    options.noReformat = intSetting("noreformat");
    options.respectFolding = intSetting(latex ? "respectfoldinglatex" : "respectfolding");
    options.mathJaxAddress = textSetting("mathjaxaddress");
    options.textWindowWidth = intSetting(makeScreenKey("wtext"));
    return options;
}

// Only "&", "<" and ">" are replaced, and quotes pass through unchanged. The reserve is a lower
// bound, because each replacement makes the text longer.
std::string escapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// Each char is cast to unsigned char first, since a plain char may be signed and then a byte of
// 0x80 or more would read as negative. An empty text counts as ASCII.
static bool isAscii(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// A UTF-8 file (the setting, or code page 65001) gets valid UTF-8 whatever
// the text holds.
void ExportText::put(const std::string& text) {
    // ASCII bytes are the same in the code page and in UTF-8, so they go in unchanged in every
    // kind of file.
    if (isAscii(text)) {
        data += text;
    } else if (text.compare(0, 3, utf8Mark) == 0 || utf || codePageIsUtf8()) {
        std::string converted;
        programTextToUtf8(text.c_str(), converted);
        data += converted;
    } else {
        data += text;
    }
}

void ExportText::putRaw(const std::string& text) {
    // Raw bytes are converted only for a UTF-8 file. The explicit size lets bytes after an
    // embedded zero count too.
    if (isAscii(text) || !(utf || codePageIsUtf8())) {
        data += text;
    } else {
        std::string converted;
        outsideTextToUtf8(text.data(), text.size(), converted);
        data += converted;
    }
}

// --- lines ---------------------------------------------------------------------------

const char* plainText(const NotebookLine* line) {
    const char* text = line->text.getText();
    // The three bytes of the mark are skipped.
    return NotebookEditor::hasUtf8Bom(text) ? text + 3 : text;
}

int plainStartsWith(const NotebookLine* line, const char* prefix) {
    // Returns 1 or 0. The comparison covers only the prefix's length, so an empty prefix always
    // matches.
    return std::strncmp(plainText(line), prefix, std::strlen(prefix)) == 0;
}

int isBlankComment(const NotebookLine* line) {
    // A picture row never counts as blank. A comment with empty text does.
    if (line->kind != lineComment || line->image) return 0;
    for (const char* p = plainText(line); *p; p++)
        if (*p != ' ') return 0;
    return 1;
}

int isFormulaComment(const NotebookLine* line, int latexAsMathJax) {
    if (line->kind != lineComment || line->image) return 0;
    return plainStartsWith(line, "mathjax: ") ||
           (latexAsMathJax && plainStartsWith(line, "latex: "));
}

// The file line is an ASCII prefix (comment markers, a blank) and the
// line's own text, in both forms.
std::string heldText(const NotebookLine* line) {
    // A line with nothing held, or held with an empty file line, gets "".
    if (!line->unheldText || line->unheldText->first.empty()) return std::string();
    const std::string& read = line->unheldText->first;
    const std::string& held = line->unheldText->second;
    // A line edited since it was read no longer produces the file line it came from, so its held
    // text is not used.
    if (NotebookEditor::fileLineOf(line) != read) return std::string();
    const char* own = line->originalText ? line->originalText->getText() : line->text.getText();
    // The prefix is the part of the file line before the line's own text. For example, a file line
    // "%% abc" of 6 bytes with own text "abc" gives a prefix of 3. When the own text is longer
    // than the file line, the prefix is 0.
    size_t prefix = read.size() - std::min(read.size(), std::strlen(own));
    // A held text shorter than the prefix gives "" instead of an out-of-range substr.
    if (prefix > held.size()) return std::string();
    std::string text = held.substr(prefix);
    // A comment with entities shows them decoded.
    if (line->originalText && !decodeEntities(held.c_str() + prefix, text)) return std::string();
    // The mark tells ExportText::put that the text is UTF-8 already.
    return utf8Mark + text;
}

std::string exportText(const NotebookLine* line) {
    std::string held = heldText(line);
    return held.empty() ? std::string(line->text.getText()) : held;
}

std::string exportTextFrom(const NotebookLine* line, size_t skip) {
    std::string text = exportText(line);
    // The bytes are removed after the mark, so the mark stays first. The count is capped at what
    // follows the mark. For example, mark + "> x" with skip 2 becomes mark + "x", and a larger
    // skip leaves the mark alone.
    size_t mark = NotebookEditor::hasUtf8Bom(text.c_str()) ? 3 : 0;
    text.erase(mark, std::min(skip, text.size() - mark));
    return text;
}

std::string lineMarkup(const NotebookLine* line, int skip, int markdown) {
    // A negative skip is taken as 0.
    std::string text = exportTextFrom(line, size_t(std::max(skip, 0)));
    int marked = NotebookEditor::hasUtf8Bom(text.c_str());
    // The markup is built from the text without the mark, and the mark is put back in front of the
    // result.
    std::string markup =
        NotebookEditor::commentTextMarkup(line, text.c_str() + (marked ? 3 : 0), markdown);
    return marked ? utf8Mark + markup : markup;
}

int isEmptyCommand(const NotebookLine* line) {
    // A length of 1 or less covers both an empty line and ">" alone.
    return line->text.length() <= 1 || line->text.equals(">//") || line->text.equals("> //");
}

int isMarkedComment(const NotebookLine* line) {
    return line->heading || plainStartsWith(line, "---") || plainStartsWith(line, "** ") ||
           plainStartsWith(line, "mathjax: ") || plainStartsWith(line, "latex: ");
}

int continuesComment(const NotebookLine* line) {
    // A null line returns 0. A folded line does not continue a block.
    return line && line->kind == lineComment && !line->image && !line->isFolded() &&
           !isMarkedComment(line);
}

NotebookLine* lastRowOf(NotebookLine* line) {
    // Walks forward while the next line is a later row (imageRow above 0) of the same picture.
    while (line->next && line->next->image == line->image && line->next->imageRow > 0)
        line = line->next;
    return line;
}

static std::string fileNameOf(const std::string& path) {
    // Only "/" is taken as a separator.
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

ExportNames exportNames(NotebookEditor& editor, const char* path, int markdown) {
    ExportNames names;
    names.directory = directoryOf(path);
    // The base is text of the code page, as the title and the links are.
    names.base = codePageName(fileNameOf(path).c_str());
    size_t dot = names.base.rfind('.');
    // Only the last extension goes, so "a.b.k" gives "a.b". A dot at position 0 is kept, so ".k"
    // stays whole.
    if (dot != std::string::npos && dot > 0) names.base.erase(dot);
    names.start = editor.document().getFirstLine();
    names.title = names.base;
    NotebookLine* first = editor.document().getFirstLine();
    // A heading used as the title moves start past it, so it is not exported a second time.
    if (first && first->kind == lineComment && first->heading && !first->image) {
        names.title = lineMarkup(first, 0, markdown);
        names.start = first->next;
    }
    return names;
}

// --- images --------------------------------------------------------------------------

static std::string encodeLink(const std::string& name) {
    std::string out;
    for (char c : name) {
        // Only these seven characters are encoded. Every other byte, including non-ASCII ones,
        // passes through.
        const char* code = c == ' '   ? "%20"
                           : c == '%' ? "%25"
                           : c == '#' ? "%23"
                           : c == '?' ? "%3F"
                           : c == '"' ? "%22"
                           : c == '(' ? "%28"
                           : c == ')' ? "%29"
                                      : nullptr;
        if (code)
            out += code;
        else
            out += c;
    }
    return out;
}

// The saved file relative to the export's directory, "" when it lies
// elsewhere.
static std::string relativeTo(const std::string& directory, const String* saved) {
    // A null or empty saved name gives "".
    if (!saved || saved->isStringEmpty()) return std::string();
    std::string path = saved->getText();
    // The saved path must begin with the directory's text.
    if (path.compare(0, directory.size(), directory) != 0) return std::string();
    std::string rest = path.substr(directory.size());
    size_t slash = rest.find('/');
    // A file directly in the directory is accepted as it is.
    if (slash == std::string::npos) return rest;
    // A file one level down in "images/" is accepted. Any other subfolder gives "".
    if (rest.compare(0, 7, "images/") == 0 && rest.find('/', 7) == std::string::npos) return rest;
    return std::string();
}

std::string imageLink(const NotebookLine* line, const ExportNames& names,
                      const NotebookOptions& options, int large, int encode) {
    const char* text = line->text.getText();
    // Text that starts with "~" names the picture's file itself, after the tilde.
    if (text[0] == '~') return encode ? encodeLink(text + 1) : fileSystemName(text + 1);
    const String* saved = large ? line->largeImageFileName.get() : line->imageFileName.get();
    std::string name = codePageName(relativeTo(names.directory, saved).c_str());
    if (name.empty()) {
        char number[32];
        // For example, image number 7, base "note", text "plot" and large, with images saved in
        // their folder, give "images/note-007-plot-large.png".
        std::snprintf(number, sizeof number, "-%03d", line->imageNumber);
        name = options.saveImages && options.imagesInDirectory ? "images/" : "";
        name += names.base + number;
        if (text[0]) name += std::string("-") + text;
        if (large) name += "-large";
        name += ".png";
    }
    return encode ? encodeLink(name) : fileSystemName(name.c_str());
}

void makeImageFolder(const ExportNames& names, const NotebookOptions& options) {
    if (!options.saveImages || !options.imagesInDirectory) return;
    std::string folder = names.directory + "images";
    struct stat status;
    // The folder is made only when stat finds nothing at that path.
    if (stat(folder.c_str(), &status) != 0) mkdir(folder.c_str(), 0755);
}

// --- the file ------------------------------------------------------------------------

int fileExists(const std::string& path) {
    struct stat status;
    // Only a regular file counts, so a directory with that name gives 0.
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string patternFile(const std::string& directory) {
    std::string path = directory + "pattern.html";
    // The lower-case name is preferred. "Pattern.html" is returned whether it exists or not.
    return fileExists(path) ? path : directory + "Pattern.html";
}

int replaceFile(const std::string& path, const std::string& data) {
    SafeFile file(path);
    if (!file.isOpen()) return 0;
    // The stream takes over the descriptor. Only after fdopen succeeds is it released from
    // SafeFile, so it is not owned twice. When fdopen fails, SafeFile still holds the descriptor.
    FILE* stream = fdopen(file.descriptor(), "wb");
    if (!stream) return 0;
    file.release();
    bool ok = std::fwrite(data.data(), 1, data.size(), stream) == data.size();
    // The stream is closed even after a short write. Success needs both the full write and the
    // close, and commit is told which it was.
    ok = std::fclose(stream) == 0 && ok;
    return file.commit(ok);
}

int writeExport(NotebookEditor& editor, const char* path, const std::string& data) {
    if (replaceFile(path, data)) return 1;
    // The message is shown only when replaceFile reports failure.
    editor.getHost().showMessage("Could not open this file!");
    return 0;
}

}  // namespace kalix
