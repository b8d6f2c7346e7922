// Confinement of a child process to the folders and files named for it,
// through the kernel's Landlock: the rest of the file system is closed to
// it for reading, writing and running programs, whatever the program
// itself allows (a TeX run's Lua code opens files past kpathsea's checks).
// The rules are gathered in the parent; the child enters them between fork
// and exec, and they hold for it and everything it starts.
#pragma once

#include <cstdint>
#include <string>

namespace kalix {

enum class FileAccess {
    read,     // read files, list folders
    execute,  // read, and run programs
    write,    // read, write, create and remove files and folders
};

// The Landlock version of the running kernel; 0 when it has none or it is
// switched off.
int fileConfinementVersion();

// The rules of one confinement. Not copied: it owns the kernel's rule set.
class FileConfinement {
  public:
    FileConfinement();
    ~FileConfinement();
    FileConfinement(const FileConfinement&) = delete;
    FileConfinement& operator=(const FileConfinement&) = delete;

    // False when the kernel cannot confine: a child must then not be
    // started as if it were confined.
    bool usable() const { return ruleset >= 0; }
    // Lets the child use `path`: a folder with all beneath it, or one file
    // (a link is followed). False when it does not exist.
    bool allow(const std::string& path, FileAccess access);
    // Lets the child use each entry of `folder` whose name does not begin
    // with "." (so not the folder itself, nor what links in it point to),
    // as kpathsea's paranoid setting lets TeX read a folder.
    void allowVisibleEntries(const std::string& folder, FileAccess access);
    // The rule set, for enterFileConfinement in the child.
    int descriptor() const { return ruleset; }

  private:
    bool allowOpened(int fd, FileAccess access);

    int ruleset = -1;
    uint64_t handled = 0;  // the kinds of access the rule set closes
};

// In a child between fork and exec (only async-signal-safe calls):
// confines the calling process to the rule set for good. 0, or an errno
// value.
int enterFileConfinement(int ruleset);

}  // namespace kalix
