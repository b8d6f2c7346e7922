// File names between the code page and the locale's character set.
#include "base/file_names.h"

#include "base/text.h"

namespace kalix {

namespace {

// Names cross where the file system speaks UTF-8 and the code page is
// another. A locale of a single-byte set names its files in that set, the
// code page users get there: its names stay as they are.
bool namesCross() { return localeCodePage() == 65001 && !codePageIsUtf8(); }

}  // namespace

std::string fileSystemName(const char* name) {
    if (!namesCross()) return name;
    std::string utf8;
    codePageToUtf8(name, utf8);
    return utf8;
}

std::string codePageName(const char* path) {
    if (!namesCross()) return path;
    std::string name;
    utf8ToCodePage(path, name);
    return name;
}

}  // namespace kalix
