// Host services for files: tests, copies, removal, directories and the one
// shared directory search of `dir` and `searchfile`.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/host.h"

namespace kalix {

int checkFileExists(const char* name) { return access(name, F_OK) == 0; }

namespace {

// Waits until the FIFO has data or its writer has gone, asking
// `interrupted` (null: no wait, false at once). False when it said stop.
bool waitForWriter(int fd, bool (*interrupted)()) {
    if (!interrupted) return false;
    for (;;) {
        pollfd ready = {fd, POLLIN, 0};
        if (poll(&ready, 1, 100) > 0) return true;
        if (interrupted()) return false;
    }
}

// A descriptor of the file, opened without waiting (the open of a FIFO
// would wait for a writer) and then made blocking; -1 for a directory or a
// socket, and for a FIFO that `interrupted` stopped (`stopped` set) or that
// nobody may wait for. A device is taken: reading /dev/zero is as good as
// a file.
int openToRead(const char* name, int access, bool (*interrupted)(), bool* stopped) {
    *stopped = false;
    const int fd = open(name, access | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat status;
    bool usable = fstat(fd, &status) == 0 && !S_ISDIR(status.st_mode) && !S_ISSOCK(status.st_mode);
    if (usable && S_ISFIFO(status.st_mode)) {
        usable = waitForWriter(fd, interrupted);
        *stopped = !usable && interrupted;
    }
    const int flags = usable ? fcntl(fd, F_GETFL) : -1;
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

FILE* openFileToRead(const char* name, const char* mode, bool (*interrupted)(), bool* stopped) {
    bool stop;
    const int fd = openToRead(name, std::strchr(mode, '+') ? O_RDWR : O_RDONLY, interrupted, &stop);
    if (stopped) *stopped = stop;
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, mode);
    if (!file) close(fd);
    return file;
}

namespace {

bool writeAll(int fd, const char* bytes, size_t n) {
    while (n > 0) {
        ssize_t written = write(fd, bytes, n);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        n -= size_t(written);
    }
    return true;
}

// Copies block by block; with `escapeStops` Escape between two blocks
// stops it (a source without end, such as a device, would fill the disk).
bool copyBytes(int in, int out, bool escapeStops) {
    std::vector<char> buffer(size_t(1) << 16);
    for (;;) {
        if (escapeStops && checkEscape()) return false;
        ssize_t n = read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!writeAll(out, buffer.data(), size_t(n))) return false;
    }
}

// A part of a copy is no copy: the target written is removed when it is
// a file of its own, emptied when a link leads to it; a device stays.
void dropPartialCopy(int out, const char* to) {
    struct stat written;
    struct stat named;
    if (fstat(out, &written) != 0 || !S_ISREG(written.st_mode)) return;
    if (lstat(to, &named) == 0 && S_ISREG(named.st_mode) && named.st_dev == written.st_dev &&
        named.st_ino == written.st_ino)
        unlink(to);
    else if (ftruncate(out, 0) != 0) {
        // Nothing more can be done about it.
    }
}

}  // namespace

int copyFile(const char* from, const char* to, int escapeStops) {
    bool (*escape)() = escapePressed;
    bool stopped;
    int in = openToRead(from, O_RDONLY, escapeStops ? escape : nullptr, &stopped);
    if (in < 0) return 0;
    struct stat source;
    struct stat target;
    // Copying a file onto itself would empty it before it is read.
    bool refused =
        fstat(in, &source) != 0 || (stat(to, &target) == 0 && target.st_dev == source.st_dev &&
                                    target.st_ino == source.st_ino);
    int out =
        refused ? -1 : open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, source.st_mode & 07777);
    bool ok = out >= 0 && copyBytes(in, out, escapeStops != 0);
    close(in);
    if (out >= 0 && !ok) dropPartialCopy(out, to);
    if (out >= 0 && close(out) != 0) ok = false;
    return ok ? 1 : 0;
}

int removeFile(const char* name) { return unlink(name) == 0 ? 1 : 0; }

int makeDirectory(const char* name) {
    mkdir(name, 0777);
    return checkFileExists(name);
}

namespace {

// The search of `findNextFile`: every match, found when it starts.
std::vector<std::string> foundNames;
size_t nextFound = 0;
bool searchActive = false;

// The file part of a pattern for fnmatch: "*" and "?" are the only
// wildcards, every other character stands for itself.
std::string wildcardPattern(const char* pattern) {
    std::string text;
    for (const char* p = pattern; *p; p++) {
        if (*p == '[' || *p == '\\') text += '\\';
        text += *p;
    }
    return text;
}

bool isDirectory(const std::string& directory, const dirent* entry) {
    if (entry->d_type == DT_DIR) return true;
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) return false;
    struct stat info;
    return stat((directory + "/" + entry->d_name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void startSearch(const char* pattern) {
    foundNames.clear();
    nextFound = 0;
    std::string text = pattern;
    size_t slash = text.rfind('/');
    std::string directory = ".";
    if (slash != std::string::npos) directory.assign(text, 0, slash == 0 ? 1 : slash);
    std::string files = wildcardPattern(slash == std::string::npos ? pattern : pattern + slash + 1);
    DIR* listing = opendir(directory.c_str());
    if (!listing) return;
    std::vector<std::pair<std::string, bool>> found;  // name, directory
    while (const dirent* entry = readdir(listing)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        if (fnmatch(files.c_str(), name, 0) != 0) continue;
        found.emplace_back(name, isDirectory(directory, entry));
    }
    closedir(listing);
    std::sort(found.begin(), found.end());
    foundNames.reserve(found.size());
    for (auto& [name, isDir] : found) {
        foundNames.push_back(std::move(name));
        if (isDir) foundNames.back() += '/';
    }
}

}  // namespace

const char* findNextFile(const char* pattern) {
    if (pattern) {
        startSearch(pattern);
        searchActive = true;
    }
    if (!searchActive || nextFound >= foundNames.size()) {
        searchActive = false;
        foundNames.clear();
        nextFound = 0;
        return nullptr;
    }
    return foundNames[nextFound++].c_str();
}

}  // namespace kalix
