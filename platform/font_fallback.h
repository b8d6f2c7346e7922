// Installed fonts for characters that a document's own fonts lack, as the
// system's font configuration (fontconfig, opened on first use) knows them:
// what the PDF of a notebook falls back to.
#pragma once

#include <string>
#include <vector>

namespace kalix {

// A face of an installed font file (`index`: its face in a collection).
struct FontFace {
    std::string file;
    int index = 0;
};

// For the characters (code points) that one of the main fonts lacks, the
// installed outline fonts that have them, best first as the font
// configuration ranks them, each named once and only while it has a
// character the ones before it lack. The main fonts are named by their
// file names without folder ("DejaVuSerif.ttf"); a name no installed font
// has counts as lacking every character. Characters below U+0080 are taken
// as present. Empty when fontconfig cannot be opened.
std::vector<FontFace> fallbackFonts(const std::vector<std::string>& mainFontFiles,
                                    const std::vector<int>& characters);

// The folders fontconfig takes fonts from (those below them too) and the
// configuration files it has read: what a program that finds fonts the way
// fontconfig does reads. Empty when fontconfig cannot be opened.
std::vector<std::string> fontConfigurationPaths();

}  // namespace kalix
