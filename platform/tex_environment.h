// The environment of every TeX program Kalix starts (latex and dvipng for
// formulas, lualatex or pdflatex for the PDF export): a notebook may come
// from anyone, so its TeX reads and writes only in the run's own folder
// and the TeX installation.
#pragma once

#include <string>
#include <vector>

namespace kalix {

// Ours, with kpathsea "paranoid" for reading and writing (no absolute
// names, no parent folders, no dot files), shell escape off, and without
// the variables that would widen a search beyond the installation
// (TEXINPUTS and the other "...INPUTS" paths, TEXMFOUTPUT, TEXMFDOTDIR).
std::vector<std::string> texEnvironment();

// The lines of a TeX program's console output in which kpathsea refused a
// file ("Not reading from ...", "Not writing to ..."), each ended by "\n".
std::string refusedFileLines(const std::string& console);

}  // namespace kalix
