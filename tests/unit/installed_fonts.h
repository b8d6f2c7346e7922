// What the machine's own tools say about the installed fonts and a PDF,
// for tests that compare the PDF export with them.
#pragma once

#include <cstdio>
#include <string>

namespace kalix {

// The output of a command line (the tests' own fixed commands).
inline std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, got);
        pclose(pipe);
    }
    return out;
}

// Whether an installed font has the character, as fc-list tells.
inline bool installedFontHas(int code) {
    char query[64];
    std::snprintf(query, sizeof query, "fc-list ':charset=%x' file", code);
    return !commandOutput(query).empty();
}

// The text of a PDF file, as pdftotext reads it.
inline std::string pdfText(const std::string& pdf) {
    return commandOutput("pdftotext -enc UTF-8 '" + pdf + "' -");
}

}  // namespace kalix
