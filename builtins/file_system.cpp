// Builtins for files and directories: filecopy, fileexists, fileremove,
// makedir, changedir, dir and searchfile. The host does the work and
// reports success; the builtins report failures.
#include <string>
#include <vector>

#include "base/file_names.h"
#include "builtins/builtin_helpers.h"
#include "builtins/system_values.h"
#include "interpreter/builtin_table.h"
#include "interpreter/output.h"
#include "interpreter/values.h"
#include "platform/host.h"

namespace kalix {

namespace {

// Implements the file-system builtins as thin wrappers over host calls. Each builtin checks its
// arguments against a Signature through Arguments and stops if the check fails. It then calls the
// host and either reports a failure with fail or pushes a result that moveResult puts in place of
// the arguments starting at `first`. The rows table binds each name and argument count to its
// builtin for KALIX_BUILTIN_FAMILY.
constexpr Signature filecopySignature = {"filecopy", "two strings", {{takesString}, {takesString}}};
// The word "fileexists" in fileremove's message is the design's own.
constexpr Signature fileexistsSignature = {"fileexists", "a string", {{takesString}}};
constexpr Signature makedirSignature = {"makedir", "string", {{takesString}}};
// changedir(dir, ...): only the first argument counts.
constexpr Signature changedirSignature = {"cd", "string", {{takesString}}};
// Unlike the other signatures, this one names no builtin and gives its own refusal code and
// message.
constexpr Signature dirSignature = {.rules = {{takesString}},
                                    .refusal = {errorFailed, "Need a file pattern for dir!\n"}};
constexpr Signature searchfileSignature = {"searchfile", "string", {{takesString}}};

void builtinFilecopy(header* first) {
    const Arguments a(first, filecopySignature);
    if (!a) return;
    if (!copyFile(a.fileName(0).c_str(), a.fileName(1).c_str(), 1)) {
        fail(errorFailed, "Error while copying\n%s to %s\n", a.text(0), a.text(1));
        return;
    }
    moveResult(first, pushMarker(markerNoResult));
}

void builtinFileexists(header* first) {
    const Arguments a(first, fileexistsSignature);
    if (!a) return;
    moveResult(first, pushReal(checkFileExists(a.fileName(0).c_str())));
}

void builtinFileremove(header* first) {
    const Arguments a(first, fileexistsSignature);
    if (!a) return;
    // A file that is not there is removed already: no error. One that
    // stays is reported.
    const std::string path = a.fileName(0);
    // Removal counts as failed only when the host call fails and the file is still there
    // afterwards.
    if (!removeFile(path.c_str()) && checkFileExists(path.c_str())) {
        fail(errorFailed, "Could not remove %s!\n", a.text(0));
        return;
    }
    moveResult(first, pushCString(""));
}

void builtinMakedir(header* first) {
    const Arguments a(first, makedirSignature);
    if (!a) return;
    moveResult(first, pushReal(makeDirectory(a.fileName(0).c_str())));
}

void builtinChangedir(header* first) {
    // A null `first` means changedir got no argument: it passes an empty name and leaves the
    // pushed result in place, since there are no arguments to replace.
    if (!first) {
        pushFileName(changeDirectory(""));
        return;
    }
    const Arguments a(first, changedirSignature);
    if (!a) return;
    std::string directory = changeDirectory(a.fileName(0).c_str());
    moveResult(first, pushFileName(directory.c_str()));
}

void builtinDir(header* first) {
    const Arguments a(first, dirSignature);
    if (!a) return;
    std::vector<std::string> names;
    // A pattern starts the host's search and nullptr continues it; the loop collects names until
    // the host returns null.
    for (const char* name = findNextFile(a.fileName(0).c_str()); name; name = findNextFile(nullptr))
        names.push_back(codePageName(name));
    moveResult(first, pushNameVector(names));
}

void builtinSearchfile(header* first) {
    const char* name;
    // With an argument, searchfile starts a new search; without one, it continues the host's
    // current search.
    if (first) {
        const Arguments a(first, searchfileSignature);
        if (!a) return;
        name = findNextFile(a.fileName(0).c_str());
    } else {
        name = findNextFile(nullptr);
    }
    // An empty string is pushed once no further match exists.
    header* result = pushFileName(name ? name : "");
    if (first) moveResult(first, result);
}

// Both searchfile rows map to one function, which tells the arities apart by whether `first` is
// null.
const BuiltinRecord rows[] = {
    {"changedir", -1, 0, builtinChangedir},  {"dir", 1, 0, builtinDir},
    {"filecopy", 2, 0, builtinFilecopy},     {"fileexists", 1, 0, builtinFileexists},
    {"fileremove", 1, 0, builtinFileremove}, {"makedir", 1, 0, builtinMakedir},
    {"searchfile", 0, 0, builtinSearchfile}, {"searchfile", 1, 0, builtinSearchfile},
};

}  // namespace

KALIX_BUILTIN_FAMILY(fileSystemBuiltins, rows);

}  // namespace kalix
