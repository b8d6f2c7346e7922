// The environment of every TeX program Kalix starts (latex and dvipng for
// formulas, lualatex or pdflatex for the PDF export): a notebook may come
// from anyone, so its TeX reads and writes only in the run's own folder
// and the TeX installation. kpathsea's settings hold TeX's own file names
// to that; a run whose Lua code opens files past kpathsea (lualatex) is
// also confined by the kernel to the folders named here.
#pragma once

#include <string>
#include <vector>

namespace kalix {

class FileConfinement;

// Ours, with kpathsea "paranoid" for reading and writing (no absolute
// names, no parent folders, no dot files), shell escape off, log lines
// unbroken, and without the variables that would widen a search beyond
// the installation (TEXINPUTS and the other "...INPUTS" paths,
// TEXMFOUTPUT, TEXMFDOTDIR) or name the user's own font cache
// (TEXMFCACHE).
std::vector<std::string> texEnvironment();

// The lines of a TeX program's console output in which kpathsea refused a
// file ("Not reading from ...", "Not writing to ..."), each ended by "\n".
std::string refusedFileLines(const std::string& console);

// Lets a confined run of the TeX program `program` (a path) read the TeX
// installation it belongs to (the trees that kpsewhich beside it names,
// and Debian's), the fonts and font configuration fontconfig knows and the
// system's programs and libraries, and run the programs of the system's
// folders and of the TeX program's own. A tree that would hold the home
// folder is left out.
void allowTexInstallation(FileConfinement& confinement, const std::string& program);

// Kalix's own cache for lualatex's fonts (luaotfload's font database and
// loaded fonts), "$XDG_CACHE_HOME/kalix/tex" (by default under
// "~/.cache"): a notebook's run may write there, never in the user's own
// TeX cache, which the user's other TeX runs trust. While one is held the
// cache is locked, so that runs of several Kalix processes do not fill it
// at once.
class TexFontCache {
  public:
    TexFontCache();  // makes the folder when missing, then waits for the lock
    ~TexFontCache();
    TexFontCache(const TexFontCache&) = delete;
    TexFontCache& operator=(const TexFontCache&) = delete;
    // "" when the folder cannot be made.
    const std::string& folder() const { return path; }

  private:
    std::string path;
    int lock = -1;
};

}  // namespace kalix
