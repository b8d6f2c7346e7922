// The notebook as a Markdown file: commands as escaped paragraphs, output
// and function bodies as indented code, comments as headings, paragraphs
// and lists, pictures as image links, formulas as "$$" blocks.
#include <cstring>
#include <vector>

#include "notebook/export_common.h"

namespace kalix {

namespace {

// Each section method takes the notebook line it starts at and returns the first line it did not
// handle, so build can chain them until the list ends; all of them append to out.
class MarkdownExport {
  public:
    MarkdownExport(NotebookEditor& editor, const char* path, const ExportOptions& options)
        : options(options),
          notebook(editor.options()),
          names(exportNames(editor, path, 0)),
          out(options.htmlUtf) {}

    std::string build();

  private:
    NotebookLine* block(NotebookLine* line);
    NotebookLine* command(NotebookLine* line);
    NotebookLine* comment(NotebookLine* line);
    // Writes the formula text between "$$" markers with no escaping of its own, so callers escape
    // it first where that is needed.
    void formula(const std::string& text) {
        out.put("$$");
        out.put(text);
        out.put("$$\n\n");
    }
    // A body line as code: its text after the "$".
    void bodyLine(const NotebookLine* line, int html) {
        std::string text = exportTextFrom(line, 1);
        out.put("    ");
        out.put((html ? escapeHtml(text) : text) + "\n");
    }
    void text(const NotebookLine* line, int skip = 0) { out.put(lineMarkup(line, skip, 0)); }

    const ExportOptions& options;
    NotebookOptions notebook;
    ExportNames names;
    ExportText out;
};

// Writes the raw UTF-8 mark only for htmlUtf, then makes the image folder before any image link
// can name a file in it.
std::string MarkdownExport::build() {
    if (options.htmlUtf) out.putRaw(utf8Mark);
    makeImageFolder(names, notebook);
    out.put("# ");
    out.put(names.title);
    out.put("\n");
    for (NotebookLine* line = names.start; line;) line = block(line);
    return out.data;
}

NotebookLine* MarkdownExport::block(NotebookLine* line) {
    // An image spans several rows. Only row 0 writes output; each later row is skipped one at a
    // time.
    if (line->image) {
        if (line->imageRow != 0) return line->next;
        if (line->formula) {
            formula(line->formula->getText());
        } else {
            // The same name serves as both the alt text and the link target.
            std::string name = imageLink(line, names, notebook, 0);
            out.put("![" + name + "](" + name + ")\n");
            out.put("\n");
        }
        // Returns the line after the picture's last row, so the block does not come back to its
        // rows.
        return lastRowOf(line)->next;
    }
    // Folded lines are dropped unless they are formula comments, which still export as "$$"
    // blocks.
    if (line->isFolded() && !isFormulaComment(line, options.latexAsMathJax)) return line->next;
    switch (line->kind) {
        case lineOutput:
            // Code blocks show their text as it is: no escaping.
            for (; line && line->kind == lineOutput && !line->image; line = line->next) {
                out.put("    ");
                out.put(exportText(line) + "\n");
            }
            out.put("\n");
            return line;
        case lineCommand:
            return command(line);
        case lineFunctionBody:
            // Body lines that follow no command are HTML-escaped, because they sit inside a raw
            // pre element rather than a Markdown code block.
            out.put("<pre class=\"udf\">\n");
            for (; line && line->kind == lineFunctionBody && !line->image; line = line->next)
                if (!line->isFolded()) bodyLine(line, 1);
            out.put("</pre>\n");
            return line;
        default:
            return comment(line);
    }
}

NotebookLine* MarkdownExport::command(NotebookLine* line) {
    if (isEmptyCommand(line)) return line->next;
    NotebookLine* next = line->next;
    // A command followed directly by a function body writes its body as an indented code block.
    // The body is not escaped here, since Markdown code blocks show text literally.
    if (next && next->kind == lineFunctionBody && !next->image) {
        out.put(lineMarkup(line, 0, 1));
        out.put("\n\n\n");
        for (; next && next->kind == lineFunctionBody && !next->image; next = next->next)
            if (!next->isFolded()) bodyLine(next, 0);
        out.put("\n");
        return next;
    }
    // The lines shown; a hidden continuation line is left out with its
    // marker.
    std::vector<NotebookLine*> shown;
    // The run stops at an image, at a line that is not a command, or at an empty command other
    // than the first line. The first line is always kept, even if it is folded.
    for (next = line; next && next->kind == lineCommand && !next->image &&
                      (next == line || !isEmptyCommand(next));
         next = next->next)
        if (next == line || !next->isFolded()) shown.push_back(next);
    for (size_t i = 0; i < shown.size(); i++) {
        out.put(lineMarkup(shown[i], 0, 1));
        // A line ending in "..." joins the next shown line with a hard break and an escaped ">"
        // only if the two lines are adjacent. If a folded line was left out between them, the next
        // line starts a new paragraph.
        bool continued = shown[i]->text.endsWith("...") && i + 1 < shown.size() &&
                         shown[i]->next == shown[i + 1];
        out.put(continued ? "  \n\\>  " : "\n\n");
    }
    out.put("\n");
    return next;
}

NotebookLine* MarkdownExport::comment(NotebookLine* line) {
    if (isFormulaComment(line, options.latexAsMathJax)) {
        // Skips 9 characters after a "mathjax: " prefix and 7 otherwise. The result is
        // HTML-escaped before it goes into the "$$" block.
        formula(escapeHtml(exportTextFrom(line, plainStartsWith(line, "mathjax: ") ? 9 : 7)));
        NotebookLine* next = line->next;
        // The rendered picture of the formula, a comment image right after it, is passed over as
        // well so that it is not exported a second time.
        if (next && next->kind == lineComment && next->image) next = lastRowOf(next)->next;
        return next;
    }
    if (line->heading) {
        out.put("# ");
        text(line);
        out.put("\n\n");
        return line->next;
    }
    if (plainStartsWith(line, "---")) {
        out.put("---\n\n");
        return line->next;
    }
    if (plainStartsWith(line, "** ")) {
        out.put("## ");
        text(line);
        out.put("\n\n");
        return line->next;
    }
    if (isBlankComment(line)) return line->next;
    if (plainStartsWith(line, "- ")) {
        // Each "- " item becomes a "* " item without its own two prefix characters. Its
        // continuation lines are indented two spaces, and a blank comment, a new "- " item or the
        // end of the comment closes the item.
        while (continuesComment(line) && plainStartsWith(line, "- ")) {
            out.put("* ");
            text(line, 2);
            out.put("\n");
            for (line = line->next;
                 continuesComment(line) && !isBlankComment(line) && !plainStartsWith(line, "- ");
                 line = line->next) {
                out.put("  ");
                text(line);
                out.put("\n");
            }
            out.put("\n");
        }
        out.put("\n");
        return line;
    }
    if (plainStartsWith(line, "See: ") || plainStartsWith(line, "see: ") ||
        plainStartsWith(line, "http:")) {
        out.put(lineMarkup(line, 0, 1));
        // Two trailing spaces give a hard line break, so the line stays on its own.
        out.put("  \n\n");
        return line->next;
    }
    if (plainText(line)[0] == ' ') {
        // Lines that start with a blank each end in a hard break, which keeps the author's line
        // layout.
        for (; continuesComment(line) && plainText(line)[0] == ' ' && !isBlankComment(line);
             line = line->next) {
            text(line);
            out.put("  \n");
        }
        out.put("\n");
        return line;
    }
    // A paragraph, ended by a blank line.
    NotebookLine* first = line;
    for (; line == first || continuesComment(line); line = line->next) {
        if (isBlankComment(line)) {
            line = line->next;
            break;
        }
        // A hard break inside the paragraph starts a new Markdown paragraph. The first line is
        // always written, and a blank comment is consumed so that the caller continues after it.
        if (line->hardBreak && line != first) out.put("\n\n");
        text(line);
        out.put("\n");
    }
    out.put("\n\n");
    return line;
}

}  // namespace

int exportMarkdown(NotebookEditor& editor, const char* path, const ExportOptions& options) {
    return buildAndWrite<MarkdownExport>(editor, path, options, "export markdown");
}

}  // namespace kalix
