// The builtin table assembled from the families, its name index, lookup
// and call, and the alias map.
#include "interpreter/builtin_table.h"
#include "base/name_map.h"
#include "interpreter/error_codes.h"
#include "interpreter/functions.h"
#include "interpreter/machine_stack.h"
#include "interpreter/state_hand_over.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kalix {

namespace {

// The table starts as one terminator row with a null name, so builtinTable points at a valid,
// empty table before sortBuiltins runs.
std::vector<BuiltinRecord> sortedRows{{nullptr, 0, 0, nullptr}};
NameMap<int> builtinIndex;
NameMap<std::string> aliasMap;

}  // namespace

// Reassigned after every rebuild, because appending rows to sortedRows may move its storage.
const BuiltinRecord* builtinTable = sortedRows.data();
int builtinCount = 0;

int compareBuiltins(const BuiltinRecord* a, const BuiltinRecord* b) {
    int byName = std::strcmp(a->name, b->name);  // compares as unsigned bytes
    if (byName) return byName;
    // A row for any number of arguments (-1) compares equal to every count of its name, so this is
    // no strict order on its own. For example, ("max", -1) against ("max", 2) gives 0.
    if (a->nargs == -1 || b->nargs == -1) return 0;
    return (a->nargs > b->nargs) - (a->nargs < b->nargs);
}

void reportRefusedRow(const char* table, const char* name, const char* why) {
    std::fprintf(stderr, "Kalix: the %s row \"%s\" is left out: %s.\n", table, name ? name : "",
                 why);
}

static void indexBuiltinName(const char* name, int row) {
    builtinIndex.insert_or_assign(std::string(name), row);
}

void sortBuiltinFamilies(const BuiltinFamily* const* families, size_t count) {
    sortedRows.clear();
    for (size_t f = 0; f < count; f++) {
        if (!families[f]) continue;
        for (size_t i = 0; i < families[f]->count; i++) {
            const BuiltinRecord& row = families[f]->rows[i];
            // Only rows with both a name and a handler enter the table; the others are reported
            // and dropped.
            if (row.name && row.handler)
                sortedRows.push_back(row);
            else
                reportRefusedRow("builtin", row.name, "it has no name or no handler");
        }
    }
    // Rows of one name by ascending count; the tie-break keeps the order
    // total even if a name had a row for any count beside others.
    std::sort(sortedRows.begin(), sortedRows.end(),
              [](const BuiltinRecord& a, const BuiltinRecord& b) {
                  int order = compareBuiltins(&a, &b);
                  // Where compareBuiltins ties, the counts decide. Rows of one name therefore run
                  // in ascending count, with a -1 row first, and findRow then returns that row for
                  // every n.
                  return order ? order < 0 : a.nargs < b.nargs;
              });
    // Two rows of one name and count: the second could never be called.
    for (size_t i = 1; i < sortedRows.size(); i++)
        if (std::strcmp(sortedRows[i].name, sortedRows[i - 1].name) == 0 &&
            sortedRows[i].nargs == sortedRows[i - 1].nargs)
            reportRefusedRow("builtin", sortedRows[i].name, "its name and count are taken");
    // The count excludes the terminator row appended next.
    builtinCount = static_cast<int>(sortedRows.size());
    sortedRows.push_back({nullptr, 0, 0, nullptr});
    builtinTable = sortedRows.data();

    // Sorting keeps the rows of one name together, so the index maps each name to the first row of
    // its run only.
    builtinIndex.clear();
    for (int i = 0; i < builtinCount; i++)
        if (i == 0 || std::strcmp(builtinTable[i].name, builtinTable[i - 1].name) != 0)
            indexBuiltinName(builtinTable[i].name, i);
}

void sortBuiltins() { sortBuiltinFamilies(builtinFamilies, builtinFamilyCount); }

// The first row of the name that accepts n arguments; `known` tells
// whether the name has rows at all.
static const BuiltinRecord* findRow(const char* name, int n, bool* known) {
    auto found = builtinIndex.find(std::string_view(name));
    *known = found != builtinIndex.end();
    if (!*known) return nullptr;
    // A linear walk through the name's run stops at the first row whose name differs, or at
    // builtinCount.
    for (int i = found->second; i < builtinCount && std::strcmp(builtinTable[i].name, name) == 0;
         i++) {
        const BuiltinRecord* row = &builtinTable[i];
        // A call with n == -1 takes the first row of the name, whatever its count.
        if (row->nargs == -1 || n == -1 || row->nargs == n) return row;
    }
    return nullptr;
}

const BuiltinRecord* findBuiltin(const char* name, int n) {
    bool known = false;
    const BuiltinRecord* row = findRow(name, n, &known);
    // A known name with no fitting count gives null; the alias map is consulted only for names
    // with no rows at all.
    if (known) return row;
    const char* replacement = resolveAlias(name);
    // Only one alias step is taken: the replacement is looked up directly, and its own alias is
    // not followed.
    return replacement ? findRow(replacement, n, &known) : nullptr;
}

void runBuiltinHandler(const BuiltinRecord* row, header* first) {
    // The guard runs a plain function on a void pointer, so the row and argument travel in one
    // struct and the lambda captures nothing.
    struct Call {
        const BuiltinRecord* row;
        header* first;
    } call{row, first};
    if (!runGuardedAgainstOverflow(
            [](void* p) {
                auto* c = static_cast<Call*>(p);
                c->row->handler(c->first);
            },
            &call))
        reportMachineStackOverflow();
}

int callBuiltin(const char* name, int n, header* first) {
    const BuiltinRecord* row = findBuiltin(name, n);
    if (!row) return 0;
    if (n == 0) {
        // With no arguments the stack top moves back to `first`, if given, and the handler
        // receives null.
        if (first) newram = reinterpret_cast<char*>(first);
        runBuiltinHandler(row, nullptr);
    } else {
        runBuiltinHandler(row, first);
    }
    return 1;
}

void callRequiredBuiltin(const char* name, int n, header* first) {
    if (callBuiltin(name, n, first)) return;
    reportBuiltinArity(name, n);
    // The missing row is reported first; the error code is set afterwards.
    errorCode = errorFailed;
}

void addAlias(const char* alias, const char* text) {
    aliasMap.insert_or_assign(std::string(alias), std::string(text));
}

const char* resolveAlias(const char* name) {
    KALIX_CHECK(stateReadableByCaller());
    char field[storedNameSize];
    // The name is replaced by its stored form, which may live in the local `field` buffer. A null
    // result means the name has no stored form and so no alias.
    name = lookupName(name, field);
    if (!name) return nullptr;
    auto found = aliasMap.find(std::string_view(name));
    return found == aliasMap.end() ? nullptr : found->second.c_str();
}

void clearAliases() { aliasMap.clear(); }

void keepAliasNames(LongNameSweep& sweep) {
    for (const auto& entry : aliasMap) {
        // Both the alias and its target are kept, since either may be a long name.
        sweep.keep(entry.first.c_str());
        sweep.keep(entry.second.c_str());
    }
}

std::vector<std::pair<std::string, std::string>> aliasList() {
    std::vector<std::pair<std::string, std::string>> list;
    for (auto& entry : aliasMap)
        list.emplace_back(nameText(entry.first.c_str()), nameText(entry.second.c_str()));
    return list;
}

int collectAliasNames(const char* prefix, const char** names, int n, int maximum) {
    KALIX_CHECK(stateReadableByCaller());
    // Asked at name lookups whether any alias exists: answer that at once.
    if (aliasMap.empty()) return n;
    size_t length = std::strlen(prefix);
    for (auto& entry : aliasMap) {
        // Once the array is full, the walk stops and the returned n equals maximum.
        if (n >= maximum) break;
        const char* name = nameText(entry.first.c_str());
        // Matching is done on the text, so an empty prefix matches every alias.
        if (std::strncmp(name, prefix, length) == 0) names[n++] = name;
    }
    return n;
}

}  // namespace kalix
