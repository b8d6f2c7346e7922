// Landlock through its system calls (no library needed).
#include "platform/file_confinement.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

// Kinds of access newer than some kernel headers.
#ifndef LANDLOCK_ACCESS_FS_REFER
#define LANDLOCK_ACCESS_FS_REFER (1ULL << 13)
#endif
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
#endif

namespace kalix {

namespace {

constexpr uint64_t readAccess = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;
constexpr uint64_t executeAccess = readAccess | LANDLOCK_ACCESS_FS_EXECUTE;
constexpr uint64_t writeAccess = readAccess | LANDLOCK_ACCESS_FS_WRITE_FILE |
                                 LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
                                 LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                                 LANDLOCK_ACCESS_FS_TRUNCATE;
// What a rule on a file (not a folder) may hold.
constexpr uint64_t fileAccess = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE |
                                LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_TRUNCATE;

// Every kind of access the kernel's version can close. Moving a file
// between folders (REFER) is closed from version 2 on and never allowed,
// so no link can carry a file outside into an allowed folder.
uint64_t handledAccess(int version) {
    uint64_t access = (LANDLOCK_ACCESS_FS_MAKE_SYM << 1) - 1;
    if (version >= 2) access |= LANDLOCK_ACCESS_FS_REFER;
    if (version >= 3) access |= LANDLOCK_ACCESS_FS_TRUNCATE;
    return access;
}

uint64_t accessBits(FileAccess access) {
    switch (access) {
        case FileAccess::read:
            return readAccess;
        case FileAccess::execute:
            return executeAccess;
        case FileAccess::write:
            return writeAccess;
    }
    return 0;
}

}  // namespace

int fileConfinementVersion() {
    long version =
        syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return version > 0 ? int(version) : 0;
}

FileConfinement::FileConfinement() {
    int version = fileConfinementVersion();
    if (version <= 0) return;
    landlock_ruleset_attr attributes = {};
    attributes.handled_access_fs = handledAccess(version);
    ruleset = int(syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0));
    if (ruleset >= 0) handled = attributes.handled_access_fs;
}

FileConfinement::~FileConfinement() {
    if (ruleset >= 0) close(ruleset);
}

bool FileConfinement::allowOpened(int fd, FileAccess access) {
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISLNK(info.st_mode)) return false;
    uint64_t bits = accessBits(access) & handled;
    if (!S_ISDIR(info.st_mode)) bits &= fileAccess;
    landlock_path_beneath_attr rule = {};
    rule.allowed_access = bits;
    rule.parent_fd = fd;
    return syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) == 0;
}

bool FileConfinement::allow(const std::string& path, FileAccess access) {
    if (ruleset < 0) return false;
    int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) return false;
    bool added = allowOpened(fd, access);
    close(fd);
    return added;
}

void FileConfinement::allowVisibleEntries(const std::string& folder, FileAccess access) {
    if (ruleset < 0) return;
    DIR* listing = opendir(folder.c_str());
    if (!listing) return;
    while (dirent* entry = readdir(listing)) {
        if (entry->d_name[0] == '.') continue;
        int fd = openat(dirfd(listing), entry->d_name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        allowOpened(fd, access);
        close(fd);
    }
    closedir(listing);
}

int enterFileConfinement(int ruleset) {
    // Without this the kernel lets only a privileged process confine itself.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return errno;
    if (syscall(SYS_landlock_restrict_self, ruleset, 0) != 0) return errno;
    return 0;
}

}  // namespace kalix
