// Answers of the help window's query field, the full-text search, name
// completion and the help line of a builtin.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "interpreter/builtin_table.h"
#include "interpreter/commands.h"
#include "interpreter/function_index.h"
#include "interpreter/functions.h"
#include "interpreter/maxima_services.h"
#include "interpreter/printing.h"
#include "interpreter/state_hand_over.h"
#include "interpreter/state_snapshot.h"
#include "notebook/help.h"
#include "notebook/help_database.h"
#include "notebook/help_user_functions.h"
#include "notebook/help_writer.h"
#include "notebook/maxima_help.h"

namespace kalix {

namespace {

// The most names a query or completion collects. It also sizes the alias array in candidates.
constexpr size_t candidateLimit = 128;
// The most matching lines shown for one entry by the full-text search.
constexpr int searchLinesPerEntry = 10;
// The byte limit of completion text and of the Maxima completion buffers.
constexpr size_t completionLimit = 32768;
// Bytes of the longest text of a name.
constexpr size_t shortNameLimit = nameTextSize - 1;

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

void trimTrailingBlanks(std::string& text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
}

// Records the function in the help history. It writes the alias line first when one was given,
// then the header, the help lines, and the defaults with a closing blank line when there are any.
void describeUserFunction(HelpWriter& out, header* function, const std::string& aliasName) {
    const char* name = nameText(function->name);
    addHelpHistory(name, 0);
    if (!aliasName.empty()) out.text(aliasName + " is an alias to ");
    out.text(std::string(name) + "\n\n");
    writeFunctionHeader(out, function, true);
    if (function->flags & userFunctionHidden) out.text("\nComment function.\n");
    out.text("\n");
    for (const std::string& line : functionHelpLines(function)) out.line(line);
    if (writeFunctionDefaults(out, function)) out.text("\n");
}

// A user function of exactly that name.
header* userFunctionNamed(const std::string& name) {
    // A name longer than any name text can be is rejected before the lookup.
    if (name.size() > shortNameLimit) return nullptr;
    header* function = findAnyFunction(name.c_str());
    // The lookup result is kept only when its name equals the query exactly.
    return function && name == nameText(function->name) ? function : nullptr;
}

// The user function of the name, or of an alias's target; describes it.
bool describeFunctionOrAlias(HelpWriter& out, const std::string& name) {
    if (header* function = userFunctionNamed(name)) {
        describeUserFunction(out, function, "");
        return true;
    }
    const char* target = resolveAlias(name.c_str());
    // The alias's target must itself be a user function. A target known only to the database does
    // not count here.
    if (header* function = target ? userFunctionNamed(nameText(target)) : nullptr) {
        describeUserFunction(out, function, name);
        return true;
    }
    return false;
}

// The interpreter's output of a listing, captured into the answer.
template <typename Listing>
void captureListing(std::string& answer, Listing listing) {
    size_t start = answer.size();
    // An answer already at the limit gets nothing more.
    if (start >= helpAnswerLimit) return;
    // The buffer holds what still fits, plus one zero byte.
    std::vector<char> buffer(helpAnswerLimit - start + 1, 0);
    char* savedDestination = captureDestination;
    char* savedLimit = captureLimit;
    int savedOverflow = captureOverflow;
    captureDestination = buffer.data();
    // The limit stops one byte short of the end, so the captured text always ends in zero.
    captureLimit = buffer.data() + buffer.size() - 1;
    captureOverflow = 0;
    listing();
    // The previous destination, limit and overflow flag are restored, so an enclosing capture
    // keeps working.
    captureDestination = savedDestination;
    captureLimit = savedLimit;
    captureOverflow = savedOverflow;
    // An error raised by the listing does not carry over into later interpreter work.
    errorCode = 0;
    answer += buffer.data();
}

struct QueryMarks {
    std::string text;
    bool databaseOnly = false;  // "_": no user functions, the whole name
    bool substring = false;     // "*"
};

QueryMarks readMarks(std::string query) {
    QueryMarks marks;
    // A lone "_" or "*" is not taken as a mark but stays the query text.
    if (query.size() > 1 && query[0] == '_') {
        marks.databaseOnly = true;
        query.erase(0, 1);
    }
    // "*" is read after "_", so "_*sin" sets both marks with text "sin".
    if (query.size() > 1 && query[0] == '*') {
        marks.substring = true;
        query.erase(0, 1);
    }
    marks.text = query;
    return marks;
}

bool nameMatches(const std::string& name, const QueryMarks& marks) {
    // Substring matching takes precedence over the databaseOnly exact match.
    if (marks.substring) return name.find(marks.text) != std::string::npos;
    if (marks.databaseOnly) return name == marks.text;
    return startsWith(name, marks.text.c_str());
}

std::vector<std::string> candidates(const QueryMarks& marks, bool interpreterReadable) {
    std::vector<std::string> names;
    for (const HelpEntry& entry : helpDatabase.entries())
        for (const std::string& topic : entry.topics)
            if (names.size() < candidateLimit && nameMatches(topic, marks)) names.push_back(topic);
    if (!interpreterReadable) return names;
    // User functions are searched only when the interpreter can be read and "_" is absent.
    if (!marks.databaseOnly)
        for (header* function : userFunctions())
            if (names.size() < candidateLimit && nameMatches(nameText(function->name), marks))
                names.push_back(nameText(function->name));
    const char* aliases[candidateLimit];
    // Aliases get only the slots that are left. Since names never exceeds candidateLimit, the
    // count is never negative.
    int n = collectAliasNames(marks.text.c_str(), aliases, 0, int(candidateLimit - names.size()));
    for (int i = 0; i < n; i++) names.push_back(aliases[i]);
    return names;
}

// Names shortest first (a stable order among equal lengths), each once.
std::vector<std::string> byLength(std::vector<std::string> names) {
    // A stable sort keeps the collecting order among names of equal length.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return a.size() < b.size();
    });
    std::vector<std::string> distinct;
    // Only the first copy of a repeated name is kept. For example, {"sin", "sinh", "sin"} gives
    // "sin", "sinh".
    for (std::string& name : names)
        if (std::find(distinct.begin(), distinct.end(), name) == distinct.end())
            distinct.push_back(std::move(name));
    return distinct;
}

void writeCandidates(HelpWriter& out, const std::vector<std::string>& names) {
    // The first name, the shortest, becomes the current word. Callers pass a non-empty list.
    setCurrentHelpWord(names.front());
    int width = 0;
    for (const std::string& name : names) {
        width += int(name.size()) + 1;
        // Each name counts its length plus a blank. A name that would take the line past 60 starts
        // a new line.
        if (width > 60) {
            out.text("\n");
            width = int(name.size()) + 1;
        }
        out.text(name + " ");
    }
    out.text("\n");
}

bool answerSpecialQuery(std::string& answer, const std::string& query, bool interpreterReadable) {
    // "type " and "list " need a name after them, while "listvar " may stand alone.
    bool type = startsWith(query, "type ") && query.size() > 5;
    bool list = startsWith(query, "list ") && query.size() > 5;
    bool listvar = startsWith(query, "listvar ");
    if (!type && !list && !listvar) return false;
    // The interpreter's state is not read while it is computing.
    if (!interpreterReadable) {
        answer += "Kalix is computing; the answer comes when it waits for input.\n";
        return true;
    }
    // The word after the command starts at 8 bytes for "listvar " and at 5 for the others.
    std::string rest = query.substr(listvar ? 8 : 5);
    trimTrailingBlanks(rest);
    if (type)
        captureListing(answer, [&] { describeName(rest.c_str()); });
    else if (list)
        captureListing(answer, [&] { listNames(rest.c_str()); });
    else
        captureListing(answer, [&] { listVariables(rest.c_str()); });
    return true;
}

bool isFileQuery(const std::string& query) {
    // The name must be longer than 3 bytes, so "a.k" is not a file query but "ab.k" is.
    return (query.size() > 3 && query.compare(query.size() - 2, 2, ".k") == 0) ||
           startsWith(query, "load ");
}

}  // namespace

bool showHelpEntry(HelpWriter& out, std::string name, bool interpreterReadable) {
    // Only one trailing blank is removed.
    if (!name.empty() && name.back() == ' ') name.pop_back();
    const HelpEntry* entry = helpDatabase.findTopic(name);
    std::string topic = name;
    // Alias targets are looked up only when the interpreter can be read.
    if (!entry && interpreterReadable) {
        const char* target = resolveAlias(name.c_str());
        if (target && (entry = helpDatabase.findTopic(nameText(target)))) {
            out.text(name + " is an alias to ");
            topic = nameText(target);
        }
    }
    if (!entry) return false;
    // Found with no-break spaces: the name as the entry writes it.
    if (std::find(entry->topics.begin(), entry->topics.end(), topic) == entry->topics.end())
        topic = entry->topics.front();
    out.text(topic + "\n");
    addHelpHistory(topic, 0);
    for (const std::string& line : entry->lines) out.line(line);
    return true;
}

void searchHelpText(HelpWriter& out, const std::string& text, bool interpreterReadable) {
    out.text("Searching for \"" + text + "\"\n\n");
    auto writeMatches = [&](const std::string& name, const std::vector<std::string>& lines) {
        int written = 0;
        for (const std::string& line : lines) {
            if (line.find(text) == std::string::npos) continue;
            // Reaching the limit stops the entry's output. The name line is written before its
            // first matching line only.
            if (written == searchLinesPerEntry) break;
            if (written++ == 0) out.line(name + " :");
            out.line("  " + line);
        }
    };
    // User functions are searched first. The full check applies only before each database entry.
    if (interpreterReadable)
        for (header* function : userFunctions())
            writeMatches(nameText(function->name), functionHelpLines(function));
    for (const HelpEntry& entry : helpDatabase.entries()) {
        if (out.full()) return;
        writeMatches(entry.topics.front(), entry.lines);
    }
    // Maxima's info is searched after the Kalix help, unconditionally.
    searchMaximaInfo(out, text);
}

std::string answerHelpQuery(const std::string& typed, bool interpreterReadable) {
    std::string answer = helpHistoryText() + "\n" + std::string(70, '-') + "\n\n";
    HelpWriter out(&answer);
    // A "?" with at least three more characters runs the full-text search.
    if (typed.size() > 3 && typed[0] == '?') {
        searchHelpText(out, typed.substr(1), interpreterReadable);
        return answer;
    }
    if (answerSpecialQuery(answer, typed, interpreterReadable)) return answer;
    setCurrentHelpWord("");
    // An empty query asks for the topic list.
    std::string query = typed.empty() ? "Topics " : typed;
    // A trailing "(" becomes a blank, so "sin(" is asked for exactly as "sin ".
    if (query.size() > 1 && query.back() == '(') query.back() = ' ';
    if (isFileQuery(query)) {
        std::string file = startsWith(query, "load ") ? query.substr(5) : query;
        trimTrailingBlanks(file);
        if (interpreterReadable) printFileComments(out, file);
        return answer;
    }
    // "&" and a leading blank ask Maxima. Only "&" continues, and only with the name of a user
    // function, which is then described as well.
    if (query[0] == '&' || query[0] == ' ') {
        findMaximaHelp(out, query.substr(1));
        std::string name = query.substr(1);
        trimTrailingBlanks(name);
        if (query[0] == ' ' || !interpreterReadable || !userFunctionNamed(name)) return answer;
        out.text("\n");
        query = name;
    }
    QueryMarks marks = readMarks(query);
    std::vector<std::string> names = byLength(candidates(marks, interpreterReadable));
    // A name with a blank after it is asked for exactly, also where topics
    // of several words begin with it ("Variables", "Variables in Functions").
    std::string exact = marks.text.substr(0, marks.text.size() - 1);
    // For example, "Variables " clears the candidates. It then tries a user function "Variables"
    // and shows the entry "Variables".
    if (!marks.substring && marks.text.back() == ' ' && helpDatabase.findTopic(exact))
        names.clear();
    // Several candidates, or any result of a substring search, are listed rather than shown.
    if (names.size() > 1 || (marks.substring && !names.empty())) {
        writeCandidates(out, names);
        return answer;
    }
    if (names.size() == 1) {
        setCurrentHelpWord(names[0]);  // Enter shows it
        if (!marks.databaseOnly && interpreterReadable && describeFunctionOrAlias(out, names[0]))
            return answer;
        showHelpEntry(out, names[0], interpreterReadable);
        return answer;
    }
    size_t blank = marks.text.find(' ');
    // With a blank in the text, the word before it is tried as a user function or alias first.
    if (!marks.databaseOnly && interpreterReadable && blank != std::string::npos &&
        describeFunctionOrAlias(out, marks.text.substr(0, blank)))
        return answer;
    // When no entry is found, the full-text search is the last answer.
    if (!showHelpEntry(out, marks.text, interpreterReadable))
        searchHelpText(out, marks.text, interpreterReadable);
    return answer;
}

// --- completion and help lines -----------------------------------------------------

std::string helpLineOf(const std::string& name) {
    // The line that begins with "name(", after leading blanks, is preferred as a call line.
    // Otherwise the entry's first line is used.
    const HelpEntry* entry = helpDatabase.findTopic(name);
    if (!entry || entry->lines.empty()) return "";
    std::string call = name + "(";
    for (const std::string& line : entry->lines) {
        size_t start = line.find_first_not_of(" \t");
        if (start != std::string::npos && line.compare(start, call.size(), call) == 0)
            return line.substr(start);
    }
    return entry->lines.front();
}

namespace {

// The search word: backslash escapes taken plainly, "__" as one "_".
std::string plainWord(const std::string& word) {
    std::string out;
    for (size_t i = 0; i < word.size(); i++) {
        // For example, "a\_b" gives "a_b" and "x__y" gives "x_y". A trailing backslash stays as it
        // is.
        if (word[i] == '\\' && i + 1 < word.size()) {
            out += word[++i];
        } else if (word[i] == '_' && i + 1 < word.size() && word[i + 1] == '_') {
            out += '_';
            i++;
        } else {
            out += word[i];
        }
    }
    return out;
}

// The hint of a name: a user function's header with its help line, else a
// builtin's help line; the name becomes the status help. False when it is
// neither.
bool hintFor(const std::string& name, const StateSnapshot& state, NameCompletion& result) {
    const std::string* target = state.aliasTarget(name);
    // The alias target is used only when no function has the name itself.
    std::string resolved = target && !state.findsFunction(name) ? *target : name;
    // A name too long for name text skips the state's hints and goes to the builtin table.
    const std::string* hint = resolved.size() > shortNameLimit ? nullptr : state.hintOf(resolved);
    if (hint) {
        result.hint = *hint;
    } else if (const BuiltinRecord* row = findBuiltin(resolved.c_str(), -1);
               row && resolved == row->name) {
        result.hint = helpLineOf(resolved);
    } else {
        return false;
    }
    // The completed name is the only candidate.
    result.names = {name};
    result.candidates = name;
    setStatusHelp(name, 0);
    return true;
}

}  // namespace

NameCompletion completeName(const std::string& typed, const StateSnapshot& state) {
    NameCompletion result;
    std::string word = plainWord(typed);
    std::vector<std::string> names;
    // Matching is by prefix. The first candidateLimit names, in collecting order, are kept.
    auto add = [&](const std::string& name) {
        if (names.size() < candidateLimit && startsWith(name, word.c_str())) names.push_back(name);
    };
    // Builtins, user functions, commands and aliases are collected in that order, so that order
    // settles ties in length.
    for (int i = 0; i < builtinCount; i++) add(builtinTable[i].name);
    for (const std::string& name : state.functionNames) add(name);
    for (int i = 0; i < commandCount; i++) add(commandTable[i].name);
    for (const auto& alias : state.aliases) add(alias.first);

    size_t open = word.find('(');
    // When nothing matches and the word holds "(", the name before it gets the hint. For example,
    // "sin(x" gives the hint of "sin".
    if (names.empty() && open != std::string::npos) {
        hintFor(word.substr(0, open), state, result);
        return result;
    }
    std::vector<std::string> distinct = byLength(names);
    // A single match that has a hint returns that hint instead of the list.
    if (distinct.size() == 1 && hintFor(distinct[0], state, result)) return result;
    for (const std::string& name : distinct) {
        // The list stops before the candidate text would pass completionLimit bytes.
        if (result.candidates.size() + name.size() + 1 > completionLimit) break;
        result.names.push_back(name);
        result.candidates += name + " ";
    }
    result.hint = result.candidates;
    return result;
}

MaximaCompletion completeMaximaName(const std::string& word, int index) {
    MaximaCompletion result;
    if (word.empty()) return result;
    std::vector<char> names(completionLimit, 0), help(completionLimit, 0);
    result.more = findMaximaFunctions(word.c_str(), names.data(), help.data(), index);
    // The last byte is forced to zero, so both buffers end in zero whatever was written.
    names.back() = 0;
    help.back() = 0;
    result.help = help.data();
    for (const char* at = names.data(); *at;) {
        const char* end = std::strchr(at, ' ');
        if (!end) end = at + std::strlen(at);
        // Pieces between blanks become names. Empty ones from doubled blanks are skipped.
        if (end > at) result.names.emplace_back(at, size_t(end - at));
        at = *end ? end + 1 : end;
    }
    // A word that ends in "(" and has help sets the status help for the name without the "(".
    // Otherwise a single name sets it.
    if (word.back() == '(' && !result.help.empty())
        setStatusHelp(word.substr(0, word.size() - 1), 1);
    else if (result.names.size() == 1)
        setStatusHelp(result.names[0], 1);
    return result;
}

}  // namespace kalix
