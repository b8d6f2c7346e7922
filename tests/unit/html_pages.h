// What xmllint's HTML parser says of an exported page: "" when it takes
// the page without a word (valid UTF-8 among the rest).
#pragma once

#include <cstdio>
#include <string>

namespace kalix {

inline std::string xmllintComplaints(const std::string& page) {
    std::string command = "xmllint --html --noout '" + page + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "xmllint could not start";
    std::string out;
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
    return out;
}

}  // namespace kalix
