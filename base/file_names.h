// File names between the program's code page and the file system's
// encoding, UTF-8 on a UTF-8 or the C locale. A name the interpreter holds
// is text of the code page; what goes to the system and comes back from it
// is a name of the file system. In code page 65001, and under a locale of
// a single-byte set, the names stay as they are.
#pragma once

#include <string>

namespace kalix {

// The file system's name of a name in the code page.
std::string fileSystemName(const char* name);
// The name in the code page of a file system's name; a character the code
// page cannot hold becomes "?".
std::string codePageName(const char* path);

}  // namespace kalix
