// The environment of the TeX programs Kalix starts.
#include "platform/tex_environment.h"

#include <cstring>
#include <sstream>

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
    for (const char* set :
         {"openin_any", "openout_any", "shell_escape", "TEXMFOUTPUT", "TEXMFDOTDIR"})
        if (name == set) return true;
    return isInputPath(name);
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

}  // namespace kalix
