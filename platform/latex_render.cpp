// LaTeX formulas into PNG files through latex and dvipng.
#include "platform/latex_render.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "base/file_reading.h"
#include "base/settings.h"
#include "base/text.h"
#include "platform/child_process.h"
#include "platform/host.h"
#include "platform/processes.h"
#include "platform/tex_environment.h"

namespace kalix {

namespace {

// Appends '/' only when it is missing, so "/tmp" and "/tmp/" both give "/tmp/"; an empty directory
// stays empty, which leaves the work paths relative to the current directory.
std::string withSlash(std::string directory) {
    if (!directory.empty() && directory.back() != '/') directory += '/';
    return directory;
}

// True for any entry stat can reach, directories included; a failed stat, such as a dangling link
// or a denied search, counts as absent.
bool fileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Compares at most strlen(prefix) characters; a text shorter than the prefix compares unequal and
// gives false.
bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The format with its first "%s" replaced by `a` and its second by `b`.
std::string formatted(const char* format, const std::string& a, const std::string& b = "") {
    std::string out;
    int used = 0;
    // Any other '%' is copied as is, so no printf conversion ever runs on `a` or `b`.
    for (const char* p = format; *p; p++) {
        if (p[0] == '%' && p[1] == 's') {
            // The first "%s" takes `a`; the second and any later one take `b`. E.g. "%s\n%s" with
            // "cmd" and "err" gives "cmd\nerr".
            out += used++ == 0 ? a : b;
            p++;
        } else {
            out += *p;
        }
    }
    return out;
}

// A unique base name for the work files of one call.
std::string workBase() {
    // Shared by all threads. The atomic increment gives each call in this process its own number,
    // and the pid keeps processes sharing a work directory apart, e.g. "kalixtemp4711_3".
    static std::atomic<unsigned> counter{0};
    char name[64];
    std::snprintf(name, sizeof name, "kalixtemp%ld_%u", long(getpid()), ++counter);
    return name;
}

// ended: the child was reaped, or waitpid failed; stopped: `stop` asked for its end; gaveUp: the
// user declined to wait on after the first wait.
enum class WaitEnd { ended, stopped, gaveUp };

// Signals the child's process group (negative pid) and the child itself, then blocks until it is
// reaped, retrying on EINTR; the group signal reaches the programs a group-leading child started.
void endChild(pid_t child) {
    kill(-child, SIGTERM);
    kill(child, SIGTERM);
    int status;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
}

// Waits for the child; after `firstWait` ms (negative: never) asks whether
// to wait on. The exit status goes to `*status`.
WaitEnd waitForChild(pid_t child, int firstWait, const LatexStop& stop,
                     const LatexKeepWaiting& keepWaiting, const char* question, int* status) {
    // The process descriptor becomes readable when the child ends, so poll wakes at once; where
    // pidfd_open fails it is -1 and each step sleeps 2 ms instead.
    int pidfd = int(syscall(SYS_pidfd_open, child, 0));
    auto start = std::chrono::steady_clock::now();
    bool asked = false;
    WaitEnd end = WaitEnd::ended;
    for (;;) {
        // A non-blocking reap comes first, so a child that has already ended is collected before
        // `stop` or the question are considered.
        pid_t done = waitpid(child, status, WNOHANG);
        if (done == child) break;
        // Any error but EINTR, such as ECHILD, ends the wait as if the child had ended, with a
        // zeroed status.
        if (done < 0 && errno != EINTR) {
            *status = 0;
            break;
        }
        if (stop && stop()) {
            endChild(child);
            end = WaitEnd::stopped;
            break;
        }
        // The question is asked at most once, and a negative firstWait, as for dvipng, never asks.
        // E.g. with 10000 ms, `keepWaiting` is called once after about 10 s, and a true reply then
        // waits without limit.
        if (!asked && firstWait >= 0 &&
            std::chrono::steady_clock::now() - start > std::chrono::milliseconds(firstWait)) {
            asked = true;
            // A missing callback counts as declining.
            if (!keepWaiting || !keepWaiting(question)) {
                endChild(child);
                end = WaitEnd::gaveUp;
                break;
            }
        }
        if (pidfd >= 0) {
            pollfd watch{pidfd, POLLIN, 0};
            // Wakes on the child's end or after 20 ms, so `stop` is polled about 50 times a
            // second.
            poll(&watch, 1, 20);
        } else {
            usleep(2000);
        }
    }
    if (pidfd >= 0) close(pidfd);
    return end;
}

// Copies "kalpng.sty" of the current directory into the work directory
// (a new file renamed into place, so that parallel calls never see half).
bool copyKalpng(const std::string& directory) {
    if (!fileExists("kalpng.sty")) return false;
    // One mutex for all calls in this process, so two threads never write the same .partial file
    // at once.
    static std::mutex copying;
    std::lock_guard<std::mutex> guard(copying);
    std::string target = directory + "kalpng.sty";
    std::string partial = target + ".partial";
    if (!copyFile("kalpng.sty", partial.c_str(), 0)) return false;
    return std::rename(partial.c_str(), target.c_str()) == 0;
}

// The formula for the document, which LaTeX reads as UTF-8: a text behind
// the UTF-8 mark is UTF-8 already, another is in the code page.
std::string utf8Formula(const std::string& formula) {
    // E.g. "\xEF\xBB\xBF\alpha" gives "\alpha" unchanged; without the three-byte mark the whole
    // text goes through the code-page conversion.
    if (formula.compare(0, 3, "\xEF\xBB\xBF") == 0) return formula.substr(3);
    std::string converted;
    codePageToUtf8(formula.c_str(), converted);
    return converted;
}

// A file for a program's console output; -1 when it cannot be made.
int consoleFile(const std::string& path) {
    // Truncates a leftover file of the same name. O_CLOEXEC keeps the descriptor out of unrelated
    // children; startChild duplicates it onto latex's output.
    return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

// The unsigned number of `size` bytes at `at`; false past the end.
bool dviNumber(const std::string& dvi, size_t& at, int size, uint64_t& value) {
    // Written as a subtraction so that a large `at` or `size` cannot overflow. E.g. with 10 bytes
    // and `at` 8, two remain: size 4 fails and `at` is left as it was.
    if (dvi.size() - std::min(dvi.size(), at) < size_t(size)) return false;
    value = 0;
    // Big-endian: the bytes 0x01 0x02 give 258.
    for (int i = 0; i < size; i++) value = value << 8 | static_cast<unsigned char>(dvi[at++]);
    return true;
}

bool skipBytes(const std::string& dvi, size_t& at, uint64_t count) {
    // `count` comes from the file and may be huge; comparing it with what remains rejects it
    // without overflowing `at`.
    if (dvi.size() - std::min(dvi.size(), at) < count) return false;
    at += count;
    return true;
}

// The parameter bytes of a DVI command that has fixed ones; -1 for the
// commands with a text (specials, font definitions, the preamble) and the
// undefined ones.
int dviParameterBytes(int op) {
    // set_char 0–127, nop, eop, push, pop, w0, x0, y0, z0 and fnt_num_0..63 carry no parameters.
    if (op < 128 || op == 138 || op == 140 || op == 141 || op == 142 || op == 147 || op == 152 ||
        op == 161 || op == 166 || (op >= 171 && op <= 234))
        return 0;
    if (op == 132 || op == 137) return 8;  // rules
    if (op == 139) return 44;              // bop
    // The four-member families take 1 to 4 bytes, e.g. op 130 (set3) gives 130 − 127 = 3.
    if (op >= 128 && op <= 131) return op - 127;
    if (op >= 133 && op <= 136) return op - 132;
    if (op >= 143 && op <= 146) return op - 142;
    if (op >= 148 && op <= 151) return op - 147;
    if (op >= 153 && op <= 156) return op - 152;
    if (op >= 157 && op <= 160) return op - 156;
    if (op >= 162 && op <= 165) return op - 161;
    if (op >= 167 && op <= 170) return op - 166;
    if (op >= 235 && op <= 238) return op - 234;
    // Left for -1: xxx 239–242, fnt_def 243–246, pre, post and post_post 247–249, and 250–255,
    // which dviFileSpecial reads itself or takes as damage.
    return -1;
}

// A special that only sets colours, the paper or a source position, or
// names a PostScript header of the installation (LaTeX names one in every
// file; dvipng finds it by name, and uses it only for PostScript).
bool isHarmlessSpecial(const std::string& text) {
    // Leading blanks are skipped and the text is lowered, so " Color red" and "COLOR red" both
    // match; an all-blank special becomes empty and is not harmless.
    size_t start = text.find_first_not_of(" \t");
    std::string word = start == std::string::npos ? std::string() : text.substr(start);
    for (char& c : word) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* prefix : {"color ", "background ", "papersize=", "src:"})
        if (startsWith(word, prefix)) return true;
    // A header passes only as a bare name: "header=tex.pro" passes, while "header=/tmp/x.pro"
    // holds a '/' and is returned as a file special.
    return startsWith(word, "header=") && word.find('/') == std::string::npos;
}

std::string colourArgument(const LatexColour& c) {
    char text[96];
    // Channels 0–255 become fractions printed with %g, e.g. {255, 128, 0} gives "rgb 1 0.501961
    // 0".
    std::snprintf(text, sizeof text, "rgb %g %g %g", c.red / 255.0, c.green / 255.0,
                  c.blue / 255.0);
    return text;
}

// A Lua error as LuaTeX logs it, from its chunk ("[\\directlua]:1: ...")
// on: the line may begin with the names of files TeX was reading.
std::string luaErrorOf(const std::string& line) {
    // Tries every "]:" in turn, because earlier ones may belong to the file names at the start of
    // the line.
    for (size_t at = line.find("]:"); at != std::string::npos; at = line.find("]:", at + 1)) {
        size_t digits = at + 2;
        while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits])))
            digits++;
        // A chunk given as a string is named by its first line, brackets and all.
        size_t open = at > 0 && line[at - 1] == '"' ? line.rfind("[string \"", at) : line.npos;
        // Otherwise the nearest '[' before "]:" starts the chunk's name.
        if (open == line.npos) open = line.rfind('[', at);
        // Accepted only when digits and then ':' follow "]:". E.g. "(./a.tex [\directlua]:1: boom"
        // gives "[\directlua]:1: boom"; a line with no match is returned whole.
        if (digits > at + 2 && digits < line.size() && line[digits] == ':' &&
            open != std::string::npos)
            return line.substr(open);
    }
    return line;
}

}  // namespace

void noteDeclinedWait(const LatexResult& result) {
    if (result.waitDeclined) writeIntSetting("latexsilent", 0);
}

LatexOptions latexOptionsFromSettings() {
    LatexOptions options;
    const char* directory = textSetting("latexdir");
    // An unset or empty "latexdir" falls back to the user work directory; firstWaitMilliseconds is
    // not a setting and keeps its default.
    options.workDirectory = withSlash(directory && *directory ? directory : getUserWorkDir());
    const char* bin = textSetting("latexbin");
    options.programDirectory = bin ? bin : "";
    options.silent = intSetting("latexsilent");
    options.larger = intSetting("latexlarger");
    options.ams = intSetting("latexams");
    options.antialias = intSetting("latexantialias");
    options.cleanup = intSetting("latexcleanup");
    return options;
}

std::string latexDocument(const std::string& formula, const LatexOptions& options,
                          bool withKalpng) {
    // 11pt by default, 12pt with `larger`.
    std::string document =
        options.larger ? "\\documentclass[12pt]{article}\n" : "\\documentclass[11pt]{article}\n";
    if (options.ams) document += "\\usepackage{amsmath}\n\\usepackage{amsfonts}\n";
    if (withKalpng) document += "\\usepackage{kalpng}\n";
    document += "\\thispagestyle{empty}\n\\begin{document}\n";
    // Only spaces are trimmed, so an indented "\begin{align*}" is still seen; a tab or newline in
    // front makes the text a displayed formula instead.
    size_t start = formula.find_first_not_of(' ');
    std::string text = start == std::string::npos ? std::string() : formula.substr(start);
    bool environment = startsWith(text, "\\begin{align*}") ||
                       startsWith(text, "\\begin{multline*}") ||
                       startsWith(text, "\\begin{gather*}");
    // These starred environments are written bare; anything else, e.g. "x^2", becomes
    // "\[\nx^2\n\]".
    if (environment)
        document += text + "\n";
    else
        document += "\\[\n" + text + "\n\\]\n";
    document += "\\end{document}\n";
    return document;
}

int latexResolution(const LatexRequest& request, const LatexOptions& options) {
    // E.g. antialias at 300 dpi with scaleWithFont and fontSize 24: round(24 × 300 / 16) = 450. A
    // fontSize of 0 would give 0, which is raised to 1.
    int resolution = options.antialias ? 300 : 100;
    if (request.scaleWithFont)
        resolution = int(std::lround(double(request.fontSize) * resolution / 16.0));
    return resolution < 1 ? 1 : resolution;
}

std::vector<std::string> dvipngArguments(const LatexRequest& request, const LatexOptions& options,
                                         const std::string& png) {
    // "-T tight" crops the picture to its ink; `png` is used as given, and renderLatexToPng passes
    // a name relative to the work directory, where dvipng runs.
    std::vector<std::string> words = {
        "-o", png, "-D", std::to_string(latexResolution(request, options)), "-T", "tight"};
    words.push_back("-bg");
    words.push_back(request.transparent ? "Transparent" : colourArgument(request.background));
    if (request.hasForeground) {
        words.push_back("-fg");
        words.push_back(colourArgument(request.foreground));
    }
    return words;
}

std::string dviFileSpecial(const std::string& dvi) {
    size_t at = 0;
    uint64_t value = 0;
    // The preamble: its identification, three numbers and a comment.
    if (dvi.empty() || static_cast<unsigned char>(dvi[0]) != 247 || !skipBytes(dvi, at, 14) ||
        !dviNumber(dvi, at, 1, value) || !skipBytes(dvi, at, value))
        return "(a damaged DVI file)";
    // Every command is walked up to the postamble, so no special on any page escapes the check.
    while (at < dvi.size()) {
        int op = static_cast<unsigned char>(dvi[at++]);
        // Reaching post means every page was read without a file special.
        if (op == 248) return std::string();  // the postamble: the pages are over
        int fixed = dviParameterBytes(op);
        if (fixed >= 0) {
            if (!skipBytes(dvi, at, uint64_t(fixed))) break;
        } else if (op >= 239 && op <= 242) {
            // xxx1..4 carry a length of 1 to 4 bytes; a length running past the file's end counts
            // as damage.
            if (!dviNumber(dvi, at, op - 238, value) || value > dvi.size() - at) break;
            std::string text = dvi.substr(at, value);
            // The first special that is not harmless is returned whole, for the message.
            if (!isHarmlessSpecial(text)) return text;
            at += value;
        } else if (op >= 243 && op <= 246) {
            uint64_t area = 0, name = 0;
            // fnt_def1..4: a font number of 1 to 4 bytes, then checksum, scale and design size (12
            // bytes), then the area and name lengths and the names themselves.
            if (!skipBytes(dvi, at, uint64_t(op - 242) + 12) || !dviNumber(dvi, at, 1, area) ||
                !dviNumber(dvi, at, 1, name) || !skipBytes(dvi, at, area + name))
                break;
        } else {
            // pre met again, post_post or the undefined opcodes 250–255 end the walk as damage.
            break;
        }
    }
    // A file that ends before its postamble is damaged too, so a truncated DVI never passes.
    return "(a damaged DVI file)";
}

std::string latexLogError(const std::string& log) {
    std::istringstream in(log);
    std::string line, previous, error;
    // searching until an error starts; inError gathers a TeX error's lines; inTraceback skips a
    // Lua traceback's indented lines.
    enum { searching, inError, inTraceback } state = searching;
    while (std::getline(in, line)) {
        // Drops the '\r' of CRLF line ends, so the prefix tests and the length test see the bare
        // line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (state == searching) {
            if (startsWith(line, "! ")) {
                state = inError;
                error = line + "\n";
            } else if (line == "stack traceback:") {
                state = inTraceback;
                // The Lua message is on the line just before the traceback, hence `previous`.
                error = luaErrorOf(previous) + "\n";
            }
            previous = line;
            continue;
        }
        if (state == inTraceback) {
            // The traceback's lines are indented; the input line follows them.
            if (startsWith(line, "l.")) return error + line + "\n";
            // An unindented or empty line before any "l." line ends the traceback, and the Lua
            // error is returned without an input line.
            if (line.empty() || (line[0] != '\t' && line[0] != ' ')) break;
            continue;
        }
        // A TeX error ends at the first line shorter than 3 characters, e.g. an empty one; the end
        // of the log ends it too.
        if (line.size() < 3) break;
        error += line + "\n";
    }
    return error;
}

LatexResult renderLatexToPng(const LatexRequest& request, const LatexOptions& options,
                             const LatexStop& stop, const LatexKeepWaiting& keepWaiting) {
    LatexResult result;
    // withSlash again, so options built without the trailing '/' still give valid paths.
    const std::string directory = withSlash(options.workDirectory);
    const std::string base = workBase();
    // All work files share `base`, e.g. "/tmp/kalixtemp4711_3.tex", with .log, .aux, .dvi, .png
    // and .console beside it.
    const std::string tex = directory + base + ".tex", log = directory + base + ".log",
                      aux = directory + base + ".aux", dvi = directory + base + ".dvi",
                      png = directory + base + ".png", console = directory + base + ".console";

    {
        std::ofstream file(tex, std::ios::binary | std::ios::trunc);
        if (!file) {
            result.message = "Could not open temporary file!\nSet the latex directory in the menu";
            return result;
        }
        // copyKalpng runs first, and its result decides whether the document loads kalpng.
        file << latexDocument(utf8Formula(request.formula), options, copyKalpng(directory));
        file.close();
        // A failed write or close counts too, and the incomplete .tex is removed.
        if (!file) {
            std::remove(tex.c_str());
            result.message = "Could not open temporary file!\nSet the latex directory in the menu";
            return result;
        }
    }
    // cleanUp(true) removes the work files whatever `cleanup` says; cleanUp(false) keeps them when
    // cleanup is off. It returns the first file it could not remove, or "". The console file is
    // always removed, and the png never.
    auto cleanUp = [&](bool all) {
        std::remove(console.c_str());
        if (!options.cleanup && !all) return std::string();
        for (const std::string* name : {&log, &aux, &dvi, &tex})
            if (fileExists(*name) && std::remove(name->c_str()) != 0) return *name;
        return std::string();
    };

    std::string latex = locateProgram(options.programDirectory.c_str(), "latex");
    if (latex.empty()) {
        cleanUp(true);
        result.message = "Latex could not be found.\nPlease configure Latex in the Menu!";
        result.latexMissing = 1;
        return result;
    }
    std::vector<std::string> words = {latex};
    if (options.silent) words.push_back("-interaction=nonstopmode");
    // The name is relative: latex runs with the work directory as its current directory.
    words.push_back(base + ".tex");
    // The console tells which files kpathsea refused; unless silent it is
    // the program's own.
    const std::vector<std::string> environment = texEnvironment();
    // Silent runs write to the .console file for the refused-file check; when that file cannot be
    // made, the output goes to /dev/null.
    int output = options.silent ? consoleFile(console) : childStreamInherited;
    pid_t child = 0;
    // A group of its own (true), so that endChild's group signal also reaches the programs latex
    // starts.
    int failed = startChild(latex, words, childStreamNull, output < 0 ? childStreamNull : output,
                            true, directory.c_str(), &child, &environment);
    // The child has its own copy, so the parent's is closed whether or not the start succeeded.
    if (output >= 0) close(output);
    if (failed) {
        cleanUp(true);
        result.message = formatted("Could not start the Latex process!\nCommand Line was:\n%s\n%s",
                                   commandLineText(words), std::strerror(failed));
        return result;
    }
    int status = 0;
    WaitEnd end = waitForChild(
        child, options.firstWaitMilliseconds, stop, keepWaiting,
        "Waiting for Latex takes longer than expected.\nMaybe Latex has to install packages?\n"
        "Continue Waiting?",
        &status);
    if (end == WaitEnd::gaveUp) {
        // Giving up removes every work file, the .tex included.
        cleanUp(true);
        result.waitDeclined = 1;
        result.message = formatted("Waiting for the Latex process failed!\n%s\nPlease retry.",
                                   commandLineText(words));
        return result;
    }
    std::string logText;
    // A stopped latex is reported like a missing log, and its log is not read.
    if (end == WaitEnd::stopped || !readWholeFile(log.c_str(), logText)) {
        cleanUp(true);
        result.message = "Latex did not produce log file!\nMaybe setup Latex in the menu!";
        return result;
    }
    // A file refused is an error even where the formula went on without it.
    std::string consoleText;
    // May fail, e.g. in a run that is not silent, where no console file exists; consoleText then
    // stays empty.
    readWholeFile(console.c_str(), consoleText);
    std::string error;
    // The log is read as UTF-8 and the message goes back to the code page; refusedFileLines adds
    // the console's refusals after the log's error.
    utf8ToCodePage((latexLogError(logText) + refusedFileLines(consoleText)).c_str(), error);
    // A log without an error still fails when latex produced no .dvi.
    if (!error.empty() || !fileExists(dvi)) {
        cleanUp(false);
        result.formulaError = !error.empty();
        result.message = error.empty() ? "Latex did not produce log file!\nMaybe setup Latex in "
                                         "the menu!"
                                       : error;
        return result;
    }
    std::string dviText;
    readWholeFile(dvi.c_str(), dviText);
    // dvipng runs only when this is empty; a damaged DVI is refused the same way, its message
    // standing inside the \special{...}.
    std::string special = dviFileSpecial(dviText);
    if (!special.empty()) {
        cleanUp(false);
        result.formulaError = 1;
        // A long special is cut to 200 characters plus "...".
        if (special.size() > 200) special = special.substr(0, 200) + "...";
        result.message = "dvipng was not run: the formula asks it to read a file.\n\\special{" +
                         special + "}\nFormulas read no files.";
        return result;
    }

    std::string dvipng = locateProgram(options.programDirectory.c_str(), "dvipng");
    if (dvipng.empty()) {
        cleanUp(false);
        result.message = "Program dvipng could not be found.\nPlease configure Latex in the Menu!";
        return result;
    }
    words = {dvipng};
    // The png name is relative to the work directory, the child's current directory.
    for (std::string& word : dvipngArguments(request, options, base + ".png"))
        words.push_back(word);
    words.push_back(base + ".dvi");
    failed = startChild(dvipng, words, childStreamNull, childStreamNull, true, directory.c_str(),
                        &child, &environment);
    if (failed) {
        cleanUp(false);
        result.message = formatted(
            "Could not start the dvipng process!\nSetup Latex in the menu!\nCommand Line "
            "was:\n%s\n%s",
            commandLineText(words), std::strerror(failed));
        return result;
    }
    // No first wait for dvipng (-1): only `stop` can end it early.
    end = waitForChild(child, -1, stop, keepWaiting, "", &status);
    // Runs before the checks, so the .log, .aux, .dvi and .tex go whether dvipng succeeded or not,
    // provided cleanup is on.
    std::string stuck = cleanUp(false);
    // Success needs a normal exit with code 0 and an existing png; otherwise any png written is
    // removed.
    if (end != WaitEnd::ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        !fileExists(png)) {
        std::remove(png.c_str());
        result.message = "Waiting for the dvipng process failed!";
        // A stopped dvipng keeps the waiting message; one that ended but failed gets this one.
        if (end == WaitEnd::ended) result.message = "Program dvipng did not produce the image!";
        return result;
    }
    // A work file left behind fails the call, with its path in the message.
    if (!stuck.empty()) {
        result.message = "Could not remove\n" + stuck;
        return result;
    }
    result.png = png;
    return result;
}

}  // namespace kalix
