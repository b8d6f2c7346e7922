// The environment of the TeX programs Kalix starts.
#include "platform/tex_environment.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "base/registry.h"
#include "platform/child_process.h"
#include "platform/file_confinement.h"
#include "platform/font_fallback.h"

extern char** environ;

namespace kalix {

namespace {

// A search path a user's environment may set for kpathsea: "TEXINPUTS",
// "BIBINPUTS", "LUAINPUTS" ... and their forms for one program
// ("TEXINPUTS.latex", "TEXINPUTS_latex").
bool isInputPath(const std::string& name) {
    size_t at = name.find("INPUTS");
    if (at == std::string::npos) return false;
    size_t end = at + 6;
    return end == name.size() || name[end] == '.' || name[end] == '_';
}

bool isOverridden(const std::string& name) {
    for (const char* set : {"openin_any", "openout_any", "shell_escape", "max_print_line",
                            "TEXMFOUTPUT", "TEXMFDOTDIR", "TEXMFCACHE"})
        if (name == set) return true;
    return isInputPath(name);
}

// The system's folders and files a TeX run reads, and the folders it runs
// programs from.
const char* const systemReadPaths[] = {"/usr",           "/etc/texmf",       "/etc/fonts",
                                       "/var/lib/texmf", "/etc/ld.so.cache", "/dev/urandom"};
const char* const systemProgramFolders[] = {"/usr/bin", "/usr/lib", "/usr/lib64", "/usr/libexec",
                                            "/bin",     "/lib",     "/lib64",     "/usr/local/bin"};

// The kpathsea variables that name the installation's trees.
const char* const treeVariables[] = {"TEXMFROOT",      "TEXMFDIST", "TEXMFLOCAL", "TEXMFSYSVAR",
                                     "TEXMFSYSCONFIG", "TEXMFMAIN", "TEXMFVAR",   "TEXMFCONFIG",
                                     "TEXMFHOME",      "TEXMF",     "TEXMFCNF",   "OSFONTDIR"};

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash ? slash : 1);
}

// The trees kpsewhich names for the TeX program, each once, as absolute
// folders: "!!" (searched through ls-R only) and a trailing "//" (searched
// with the folders below) dropped.
std::vector<std::string> installationTrees(const std::string& program) {
    std::string real = program;
    if (char* resolved = realpath(program.c_str(), nullptr)) {
        real = resolved;
        std::free(resolved);
    }
    std::string kpsewhich = locateProgram(folderOf(real).c_str(), "kpsewhich");
    if (kpsewhich.empty()) kpsewhich = locateProgram(folderOf(program).c_str(), "kpsewhich");
    std::string variables;
    for (const char* name : treeVariables)
        variables += std::string(variables.empty() ? "" : ":") + "$" + name;
    std::string name = program.substr(program.rfind('/') + 1);
    std::string list =
        kpsewhich.empty()
            ? std::string()
            : programOutput({kpsewhich, "-progname=" + name, "-expand-braces=" + variables});
    std::vector<std::string> trees;
    std::istringstream in(list);
    std::string tree;
    while (std::getline(in, tree, ':')) {
        while (!tree.empty() && (tree.back() == '\n' || tree.back() == '/')) tree.pop_back();
        if (tree.compare(0, 2, "!!") == 0) tree.erase(0, 2);
        if (!tree.empty() && tree[0] == '/' &&
            std::find(trees.begin(), trees.end(), tree) == trees.end())
            trees.push_back(tree);
    }
    return trees;
}

// The folder is the home folder or holds it.
bool holdsHome(const std::string& folder, const std::string& home) {
    return home.compare(0, folder.size(), folder) == 0 &&
           (home.size() == folder.size() || home[folder.size()] == '/');
}

}  // namespace

std::vector<std::string> texEnvironment() {
    std::vector<std::string> environment;
    for (char** entry = environ; entry && *entry; entry++) {
        const char* equals = std::strchr(*entry, '=');
        std::string name = equals ? std::string(*entry, size_t(equals - *entry)) : *entry;
        if (!isOverridden(name)) environment.push_back(*entry);
    }
    environment.push_back("openin_any=p");
    environment.push_back("openout_any=p");
    environment.push_back("shell_escape=f");
    // A log line holds the whole of an error or a missing character.
    environment.push_back("max_print_line=10000");
    return environment;
}

std::string refusedFileLines(const std::string& console) {
    std::istringstream in(console);
    std::string line, refused;
    // kpathsea says it once for each name it tries.
    while (std::getline(in, line))
        if ((line.find("Not reading from ") != std::string::npos ||
             line.find("Not writing to ") != std::string::npos) &&
            refused.find(line + "\n") == std::string::npos)
            refused += line + "\n";
    return refused;
}

void allowTexInstallation(FileConfinement& confinement, const std::string& program) {
    for (const char* path : systemReadPaths) confinement.allow(path, FileAccess::read);
    for (const char* folder : systemProgramFolders) confinement.allow(folder, FileAccess::execute);
    confinement.allow("/dev/null", FileAccess::write);
    if (char* real = realpath(program.c_str(), nullptr)) {
        confinement.allow(folderOf(real), FileAccess::execute);
        std::free(real);
    }
    std::string home = userHomeDirectory();
    for (const std::string& tree : installationTrees(program))
        if (tree != "/" && !holdsHome(tree, home)) confinement.allow(tree, FileAccess::read);
    for (const std::string& path : fontConfigurationPaths())
        if (path != "/" && !holdsHome(path, home)) confinement.allow(path, FileAccess::read);
}

TexFontCache::TexFontCache() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    std::string base = xdg && xdg[0] == '/' ? xdg : userHomeDirectory() + "/.cache";
    std::error_code error;
    std::filesystem::create_directories(base + "/kalix/tex", error);
    if (error) return;
    // The lock lies beside the cache: a run may change all inside it.
    lock = open((base + "/kalix/tex.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock >= 0)
        while (flock(lock, LOCK_EX) != 0 && errno == EINTR) {}
    path = base + "/kalix/tex";
}

TexFontCache::~TexFontCache() {
    if (lock >= 0) close(lock);
}

}  // namespace kalix
