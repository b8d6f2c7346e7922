// Fallback fonts through fontconfig, opened on first use: a start that never
// makes a PDF does not load it.
#include "platform/font_fallback.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "numerics/shared_library.h"

namespace kalix {

namespace {

struct FontconfigLibrary {
    decltype(&FcPatternCreate) patternCreate;
    decltype(&FcPatternDestroy) patternDestroy;
    decltype(&FcPatternAddCharSet) patternAddCharSet;
    decltype(&FcPatternGetString) patternGetString;
    decltype(&FcPatternGetInteger) patternGetInteger;
    decltype(&FcPatternGetBool) patternGetBool;
    decltype(&FcPatternGetCharSet) patternGetCharSet;
    decltype(&FcCharSetCreate) charSetCreate;
    decltype(&FcCharSetAddChar) charSetAddChar;
    decltype(&FcCharSetHasChar) charSetHasChar;
    decltype(&FcCharSetDestroy) charSetDestroy;
    decltype(&FcObjectSetCreate) objectSetCreate;
    decltype(&FcObjectSetAdd) objectSetAdd;
    decltype(&FcObjectSetDestroy) objectSetDestroy;
    decltype(&FcFontList) fontList;
    decltype(&FcFontSort) fontSort;
    decltype(&FcFontSetDestroy) fontSetDestroy;
    decltype(&FcConfigSubstitute) configSubstitute;
    decltype(&FcDefaultSubstitute) defaultSubstitute;
    decltype(&FcConfigGetFontDirs) configGetFontDirs;
    decltype(&FcConfigGetConfigFiles) configGetConfigFiles;
    decltype(&FcStrListNext) strListNext;
    decltype(&FcStrListDone) strListDone;
};

bool openFontconfig(FontconfigLibrary& f, std::string& error) {
    // The symbols listed here and the fields of FontconfigLibrary must stay in step: a field
    // without a librarySymbol entry is never assigned.
    return openSharedLibrary({"libfontconfig.so.1"},
                             {librarySymbol("FcPatternCreate", f.patternCreate),
                              librarySymbol("FcPatternDestroy", f.patternDestroy),
                              librarySymbol("FcPatternAddCharSet", f.patternAddCharSet),
                              librarySymbol("FcPatternGetString", f.patternGetString),
                              librarySymbol("FcPatternGetInteger", f.patternGetInteger),
                              librarySymbol("FcPatternGetBool", f.patternGetBool),
                              librarySymbol("FcPatternGetCharSet", f.patternGetCharSet),
                              librarySymbol("FcCharSetCreate", f.charSetCreate),
                              librarySymbol("FcCharSetAddChar", f.charSetAddChar),
                              librarySymbol("FcCharSetHasChar", f.charSetHasChar),
                              librarySymbol("FcCharSetDestroy", f.charSetDestroy),
                              librarySymbol("FcObjectSetCreate", f.objectSetCreate),
                              librarySymbol("FcObjectSetAdd", f.objectSetAdd),
                              librarySymbol("FcObjectSetDestroy", f.objectSetDestroy),
                              librarySymbol("FcFontList", f.fontList),
                              librarySymbol("FcFontSort", f.fontSort),
                              librarySymbol("FcFontSetDestroy", f.fontSetDestroy),
                              librarySymbol("FcConfigSubstitute", f.configSubstitute),
                              librarySymbol("FcDefaultSubstitute", f.defaultSubstitute),
                              librarySymbol("FcConfigGetFontDirs", f.configGetFontDirs),
                              librarySymbol("FcConfigGetConfigFiles", f.configGetConfigFiles),
                              librarySymbol("FcStrListNext", f.strListNext),
                              librarySymbol("FcStrListDone", f.strListDone)},
                             error);
}

// The function-local static is initialised once, on the first call, and that initialisation is
// thread-safe by the language rules. Callers treat a null result as fontconfig being unavailable.
const FontconfigLibrary* fontconfig() {
    static LibraryTable<FontconfigLibrary> library(openFontconfig);
    return library.get();
}

// Owners of fontconfig's objects, released through the library's table.
struct FontSetRelease {
    // The deleter carries the table pointer, so a set is destroyed through the same loaded library
    // that created it.
    const FontconfigLibrary* fc;
    void operator()(FcFontSet* set) const { fc->fontSetDestroy(set); }
};
using FontSet = std::unique_ptr<FcFontSet, FontSetRelease>;
struct PatternRelease {
    const FontconfigLibrary* fc;
    void operator()(FcPattern* pattern) const { fc->patternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternRelease>;

// Returns what follows the last '/': "/usr/share/fonts/DejaVuSerif.ttf" gives "DejaVuSerif.ttf",
// and a path without a slash is returned whole.
std::string fileNameOf(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// The character sets of the installed fonts with those file names, one per
// name (null where none has it); `fonts` keeps them.
std::vector<FcCharSet*> mainCharSets(const FontconfigLibrary& fc,
                                     const std::vector<std::string>& names, FontSet& fonts) {
    // Every slot starts null, so a name that no listed font matches stays null, and fallbackFonts
    // reads that as missing every character.
    std::vector<FcCharSet*> sets(names.size(), nullptr);
    // An empty pattern matches every installed font in fontList.
    Pattern all(fc.patternCreate(), {&fc});
    FcObjectSet* objects = fc.objectSetCreate();
    if (!all || !objects) {
        if (objects) fc.objectSetDestroy(objects);
        return sets;
    }
    // Only the file and the character set are requested, so the listed patterns carry just these
    // two properties.
    fc.objectSetAdd(objects, FC_FILE);
    fc.objectSetAdd(objects, FC_CHARSET);
    // The returned FcCharSet pointers belong to the patterns in this set, so the caller must keep
    // `fonts` alive as long as it uses them.
    fonts = FontSet(fc.fontList(nullptr, all.get(), objects), {&fc});
    fc.objectSetDestroy(objects);
    for (int i = 0; fonts && i < fonts->nfont; i++) {
        FcChar8* file = nullptr;
        FcCharSet* characters = nullptr;
        if (fc.patternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch ||
            fc.patternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &characters) != FcResultMatch)
            continue;
        std::string name = fileNameOf(reinterpret_cast<const char*>(file));
        // A name keeps its first match, because later fonts with the same file name are ignored
        // once the slot is set.
        for (size_t k = 0; k < names.size(); k++)
            if (!sets[k] && names[k] == name) sets[k] = characters;
    }
    return sets;
}

// A face the PDF can take: outlines in a TrueType or OpenType file, not a
// named instance of a variable font.
bool usableFace(const FontconfigLibrary& fc, FcPattern* font, FontFace& face) {
    FcChar8* file = nullptr;
    FcChar8* format = nullptr;
    FcBool outline = FcFalse;
    int index = 0;
    // Each property must be present, and the outline flag must be true.
    if (fc.patternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
        fc.patternGetBool(font, FC_OUTLINE, 0, &outline) != FcResultMatch || !outline ||
        fc.patternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch)
        return false;
    const char* kind = reinterpret_cast<const char*>(format);
    // Only the format names TrueType and CFF pass. Any other format, such as bitmap or Type 1
    // fonts, is rejected.
    if (std::strcmp(kind, "TrueType") != 0 && std::strcmp(kind, "CFF") != 0) return false;
    // The result is not checked, so a face without an index keeps 0.
    fc.patternGetInteger(font, FC_INDEX, 0, &index);
    // Fontconfig keeps the named-instance number in the upper 16 bits of the index. Index 3 (face
    // 3) passes, while 0x10000 (instance 1 of face 0) is rejected.
    if (index < 0 || index >> 16 != 0) return false;
    // The file string belongs to the font's pattern, so it is copied into the std::string here.
    face.file = reinterpret_cast<const char*>(file);
    face.index = index;
    return true;
}

}  // namespace

std::vector<FontFace> fallbackFonts(const std::vector<std::string>& mainFontFiles,
                                    const std::vector<int>& characters) {
    std::vector<FontFace> faces;
    const FontconfigLibrary* fc = fontconfig();
    if (!fc) return faces;
    // The deleter holds fc even while the set is empty, so the set that mainCharSets fills is
    // released at return. The pointers in mainSets stay valid until then.
    FontSet mainFonts(nullptr, {fc});
    std::vector<FcCharSet*> mainSets = mainCharSets(*fc, mainFontFiles, mainFonts);
    std::vector<int> needed;
    for (int code : characters) {
        // A linear search drops repeats, so `needed` holds each code point at most once, in
        // first-seen order.
        if (code < 0x80 || std::find(needed.begin(), needed.end(), code) != needed.end()) continue;
        // A code is needed when any main set is null or lacks it. With no main font names the loop
        // never runs, `everywhere` stays true, and the result is empty.
        bool everywhere = true;
        for (FcCharSet* set : mainSets)
            everywhere = everywhere && set && fc->charSetHasChar(set, FcChar32(code));
        if (!everywhere) needed.push_back(code);
    }
    if (needed.empty()) return faces;

    // The fonts ranked for the needed characters (most of them first), as
    // the font configuration substitutes for a request without a family.
    Pattern request(fc->patternCreate(), {fc});
    FcCharSet* wanted = fc->charSetCreate();
    if (!request || !wanted) {
        if (wanted) fc->charSetDestroy(wanted);
        return faces;
    }
    for (int code : needed) fc->charSetAddChar(wanted, FcChar32(code));
    fc->patternAddCharSet(request.get(), FC_CHARSET, wanted);
    // The pattern keeps its own copy of the character set, so the local one is released at once.
    fc->charSetDestroy(wanted);
    // Configuration substitution runs first, then the defaults fill in whatever is still unset,
    // which gives the request a complete pattern for fontSort.
    fc->configSubstitute(nullptr, request.get(), FcMatchPattern);
    fc->defaultSubstitute(request.get());
    FcResult result;
    // With trim off, fontSort keeps even fonts that add no new coverage; the loop below does its
    // own pruning.
    FontSet ranked(fc->fontSort(nullptr, request.get(), FcFalse, nullptr, &result), {fc});
    // The loop ends as soon as every needed character is covered.
    for (int i = 0; ranked && i < ranked->nfont && !needed.empty(); i++) {
        FontFace face;
        FcCharSet* has = nullptr;
        if (!usableFace(*fc, ranked->fonts[i], face) ||
            fc->patternGetCharSet(ranked->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch)
            continue;
        // remove_if moves the uncovered codes to the front, and `kept` marks where the covered
        // ones begin. For example, with needed {0x3B1, 0x4E00} and a font that has only 0x3B1,
        // needed becomes {0x4E00} and the face is added.
        auto kept = std::remove_if(needed.begin(), needed.end(), [&](int code) {
            return fc->charSetHasChar(has, FcChar32(code));
        });
        // A face that covers none of the remaining characters is skipped, so every face returned
        // adds at least one character.
        if (kept == needed.end()) continue;
        needed.erase(kept, needed.end());
        faces.push_back(face);
    }
    return faces;
}

std::vector<std::string> fontConfigurationPaths() {
    std::vector<std::string> paths;
    const FontconfigLibrary* fc = fontconfig();
    if (!fc) return paths;
    // Font directories come first, then configuration files. A null list is skipped, and each list
    // is released once it has been read.
    for (FcStrList* list : {fc->configGetFontDirs(nullptr), fc->configGetConfigFiles(nullptr)}) {
        if (!list) continue;
        // Each path is copied into the vector before strListDone releases the list that holds it.
        while (FcChar8* path = fc->strListNext(list))
            paths.push_back(reinterpret_cast<const char*>(path));
        fc->strListDone(list);
    }
    return paths;
}

}  // namespace kalix
