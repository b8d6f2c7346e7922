// The export commands: save, export, run lualatex or pdflatex, open the result.
#include "notebook/export_commands.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "base/base_directory.h"
#include "base/file_reading.h"
#include "base/settings.h"
#include "base/text.h"
#include "notebook/export_common.h"
#include "platform/child_process.h"
#include "platform/file_confinement.h"
#include "platform/latex_render.h"
#include "platform/tex_environment.h"

namespace kalix {

// "file://" and the absolute path.
static std::string fileAddress(const std::string& path) {
    if (!path.empty() && path[0] == '/') return "file://" + path;
    char current[4096];
    std::string folder = getcwd(current, sizeof current) ? current : "";
    return "file://" + folder + "/" + path;
}

void NotebookHost::openInBrowser(const char* page) {
    std::string browser = textSetting("browserstring");
    std::vector<std::string> arguments = {browser.empty() ? "xdg-open" : browser, page};
    std::string error;
    if (!startProgram(arguments, std::string(), error))
        showMessage(("Could not open the browser!\nTry editing the browser settings.\nCommand "
                     "Line was:\n" +
                     commandLineText(arguments))
                        .c_str());
}

void NotebookHost::openWithViewer(const char* path) {
    std::string viewer = locateProgram("", "xdg-open");
    std::string error;
    if (!viewer.empty()) startProgram({viewer, path}, std::string(), error);
}

// --- after the save ------------------------------------------------------------------------

int exportHtmlAfterSave(NotebookEditor& editor, int saved, int open) {
    std::string path = notebookPathWith(editor, ".html");
    if (!saved || path.empty()) return 0;
    if (!exportHtml(editor, path.c_str(), exportOptionsFromSettings())) return 0;
    if (open && intSetting("openexportedhtml"))
        editor.getHost().openInBrowser(fileAddress(path).c_str());
    return 1;
}

int exportMarkdownAfterSave(NotebookEditor& editor, int saved, int open) {
    std::string path = notebookPathWith(editor, ".md");
    if (!saved || path.empty()) return 0;
    if (!exportMarkdown(editor, path.c_str(), exportOptionsFromSettings())) return 0;
    if (open && intSetting("openexportedhtml"))
        editor.getHost().openInBrowser(fileAddress(path).c_str());
    return 1;
}

// The characters the log says no font had, each as itself and its code
// ("漢 (U+6F22)"), separated by commas: lualatex writes "Missing
// character: There is no X (U+XXXX)", pdflatex "Unicode character X
// (U+XXXX)" in its error.
static std::string missingCharacters(const std::string& log) {
    std::string list;
    for (const char* marker : {"There is no ", "Unicode character "}) {
        for (size_t at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1)) {
            size_t open = log.find(" (U+", at);
            size_t close = open == std::string::npos ? open : log.find(')', open);
            if (close == std::string::npos || close - at > 40) continue;
            std::string character = log.substr(at, close + 1 - at).substr(std::strlen(marker));
            if (list.find(character) == std::string::npos)
                list += (list.empty() ? "" : ", ") + character;
        }
    }
    std::string shown;
    utf8ToCodePage(list.c_str(), shown);
    return shown;
}

// Said where the kernel cannot confine lualatex and pdflatex stands in.
static const char unconfinedNote[] =
    "This system cannot keep lualatex to the notebook's folder, so pdflatex ran in its "
    "place: characters its fonts lack may be missing.";

// The first error of a TeX log, in the code page: its message up to the
// input line it names (not TeX's help after it), cut short when long.
static std::string logReason(const std::string& log) {
    std::string error = latexLogError(log), reason;
    size_t at = 0;
    for (int lines = 0; at < error.size() && lines < 4; lines++) {
        size_t end = error.find('\n', at);
        end = end == std::string::npos ? error.size() : end + 1;
        bool inputLine = error.compare(at, 2, "l.") == 0;
        at = end;
        if (inputLine) break;
    }
    utf8ToCodePage(error.substr(0, std::min<size_t>(at, 600)).c_str(), reason);
    if (!reason.empty() && reason.back() != '\n') reason += "...\n";
    return reason;
}

// A folder of the run's own for what the TeX program writes, removed with
// all in it at the end.
class LatexWorkFolder {
  public:
    LatexWorkFolder() {
        std::error_code error;
        std::string pattern =
            (std::filesystem::temp_directory_path(error) / "kalix-pdf-XXXXXX").string();
        if (!error && mkdtemp(pattern.data()))
            path = pattern;
        else
            failure = error ? error.value() : errno;
    }
    ~LatexWorkFolder() {
        std::error_code error;
        if (!path.empty()) std::filesystem::remove_all(path, error);
    }
    std::string path;  // "" when it could not be made, for the reason `failure`
    int failure = 0;
};

// Lets the TeX run read the notebook's folder as kpathsea's paranoid
// setting would (its entries that are no dot files, and the LaTeX file),
// the TeX installation, and write only in its work folder and the font
// cache.
static void confineTexRun(FileConfinement& confinement, const std::string& program,
                          const std::string& tex, const std::string& work,
                          const std::string& fontCache) {
    allowTexInstallation(confinement, program);
    confinement.allowVisibleEntries(directoryOf(tex), FileAccess::read);
    confinement.allow(tex, FileAccess::read);
    confinement.allow(work, FileAccess::write);
    if (!fontCache.empty()) confinement.allow(fontCache, FileAccess::write);
}

// The program that makes the PDF: lualatex (with Unicode fonts) where the
// kernel can confine it, else pdflatex; `note` says so where lualatex was
// passed over.
struct PdfProgram {
    std::string path;  // "" when there is none
    bool lualatex = false;
    bool confined = false;
    std::string note;  // a line for each message, or ""
};

static PdfProgram pdfProgram() {
    const char* programs = textSetting("latexbin");
    PdfProgram program;
    program.confined = fileConfinementVersion() > 0;
    program.path = locateProgram(programs, "lualatex");
    program.lualatex = program.confined && !program.path.empty();
    if (!program.confined && !program.path.empty())
        program.note = std::string("\n") + unconfinedNote;
    if (!program.lualatex) program.path = locateProgram(programs, "pdflatex");
    return program;
}

// Runs the program on the ".tex" file in its folder, writing into `work`;
// lualatex keeps its fonts in Kalix's own font cache (in `work` when that
// cannot be made).
static ProgramRun runTexProgram(const PdfProgram& program,
                                const std::vector<std::string>& arguments, const std::string& tex,
                                const std::string& work) {
    std::vector<std::string> environment = texEnvironment();
    std::unique_ptr<TexFontCache> cache;
    if (program.lualatex) {
        cache = std::make_unique<TexFontCache>();
        std::string fonts = cache->folder().empty() ? work + "/fonts" : cache->folder();
        environment.push_back("TEXMFCACHE=" + fonts);
    }
    FileConfinement confinement;
    if (program.confined)
        confineTexRun(confinement, program.path, tex, work, cache ? cache->folder() : "");
    return runProgram(arguments, directoryOf(tex), intSetting("latexsilent"), &environment,
                      program.confined ? &confinement : nullptr);
}

// lualatex or pdflatex on the ".tex" file. A notebook's LaTeX may try to
// read or write any file (lualatex's Lua code passes kpathsea's checks), so
// the run is confined: it reads the notebook's folder and the TeX
// installation and writes only in a work folder of its own, from where the
// PDF (and the log when it reported errors) is copied beside the notebook.
// Characters no font had are named.
static int runPdfLatex(NotebookHost& host, const std::string& tex) {
    PdfProgram program = pdfProgram();
    if (program.path.empty()) {
        host.showMessage(("Program pdflatex could not be found.\nPlease configure Latex in the "
                          "Menu!" +
                          program.note)
                             .c_str());
        return 0;
    }
    std::string name = tex.substr(directoryOf(tex).size());
    LatexWorkFolder work;
    std::vector<std::string> arguments = {program.path, "-interaction=nonstopmode",
                                          "-output-directory=" + work.path, name};
    ProgramRun run;
    if (work.path.empty())
        run.error = std::string("No work folder: ") + std::strerror(work.failure);
    else
        run = runTexProgram(program, arguments, tex, work.path);
    if (!run.started) {
        host.showMessage(("Could not start the Latex process!\nCommand Line was:\n" +
                          commandLineText(arguments) + "\n" + run.error)
                             .c_str());
        return 0;
    }
    std::string stem = tex.substr(0, tex.size() - 4);
    std::string made = work.path + "/" + name.substr(0, name.size() - 4);
    for (const char* extension : {".aux", ".toc", ".out", ".nav", ".snm"})
        deleteFileIfPresent((stem + extension).c_str());
    std::string log, pdf;
    if (!readWholeFile((made + ".log").c_str(), log)) {
        host.showMessage(
            ("Latex did not produce log file!\nMaybe setup Latex in the menu!" + program.note)
                .c_str());
        return 0;
    }
    std::string missing = missingCharacters(log);
    if (!missing.empty()) missing = "\nNo font at hand has the characters " + missing;
    // A PDF made in spite of errors is kept, as TeX left it.
    bool hasPdf = readWholeFile((made + ".pdf").c_str(), pdf);
    if (hasPdf && !replaceFile(stem + ".pdf", pdf)) {
        host.showMessage(("Could not write\n" + stem + ".pdf").c_str());
        return 0;
    }
    if (run.exitStatus != 0 || !hasPdf) {
        replaceFile(stem + ".log", log);
        host.showMessage(("Latex reported errors while making the PDF.\n" + logReason(log) +
                          "See the log file\n" + stem + ".log" + missing + program.note)
                             .c_str());
        return 0;
    }
    deleteFileIfPresent((stem + ".log").c_str());
    if (!missing.empty())
        host.showMessage(("The PDF lacks characters." + missing + program.note).c_str());
    if (intSetting("openexportedpdf")) host.openWithViewer((stem + ".pdf").c_str());
    return 1;
}

int exportPdfAfterSave(NotebookEditor& editor, int saved, int pdf) {
    std::string tex = notebookPathWith(editor, ".tex");
    if (!saved || tex.empty()) return 0;
    if (!exportLatex(editor, tex.c_str(), exportOptionsFromSettings(1), programDir.getText()))
        return 0;
    if (!pdf || intSetting("disablelatex") || intSetting("generatelatexfileonly")) return 1;
    return runPdfLatex(editor.getHost(), tex);
}

// --- the commands ----------------------------------------------------------------------

void exportHtmlCommand(NotebookEditor& editor, SaveWorker& worker) {
    worker.run([&editor] { return exportHtmlAfterSave(editor, saveNotebook(editor), 1); });
}

void exportMarkdownCommand(NotebookEditor& editor, SaveWorker& worker) {
    worker.run([&editor] { return exportMarkdownAfterSave(editor, saveNotebook(editor), 1); });
}

void exportPdfCommand(NotebookEditor& editor, SaveWorker& worker) {
    worker.run([&editor] { return exportPdfAfterSave(editor, saveNotebook(editor), 1); });
}

void startSaveAndExport(NotebookEditor& editor, SaveWorker& worker) {
    worker.run([&editor] { return exportHtmlAfterSave(editor, saveToCurrentFile(editor), 1); });
}

void openExportedHtml(NotebookEditor& editor) {
    if (!saveNotebook(editor)) return;
    editor.getHost().openInBrowser(fileAddress(notebookPathWith(editor, ".html")).c_str());
}

}  // namespace kalix
