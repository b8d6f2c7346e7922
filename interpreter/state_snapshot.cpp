/*
 * Builds an immutable copy of the interpreter state for readers on other threads, and publishes
 * it. takeStateSnapshot walks the function records from `ramstart` to `functionsEnd` for their
 * names, then sorts and deduplicates a copy of them so each distinct name gets one hint, which
 * `hintOf` finds by binary search. publishStateSnapshot builds the copy before taking the lock,
 * and under the lock only swaps the shared pointer, so a reader still holding an older copy keeps
 * it alive.
 */
#include "interpreter/state_snapshot.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "interpreter/builtin_table.h"
#include "interpreter/function_index.h"
#include "interpreter/functions.h"
#include "interpreter/state_hand_over.h"

namespace kalix {

namespace {

// Guards `published`; held only to swap or copy the pointer.
std::mutex publishMutex;
// Written by the computation thread, read by any thread, under publishMutex.
std::shared_ptr<const StateSnapshot> published;

// Comparator for lower_bound: it orders an entry before a searched name by the entry's name alone.
bool byName(const std::pair<std::string, std::string>& entry, const std::string& name) {
    return entry.first < name;
}

}  // namespace

const std::string* StateSnapshot::hintOf(const std::string& name) const {
    auto found = std::lower_bound(functionHints.begin(), functionHints.end(), name, byName);
    // lower_bound gives the first entry not below the name, so a match needs an exact compare;
    // names are unique after the dedup.
    return found != functionHints.end() && found->first == name ? &found->second : nullptr;
}

const std::string* StateSnapshot::aliasTarget(const std::string& name) const {
    // Linear scan in map order; the first alias of that name wins.
    for (const auto& alias : aliases)
        if (alias.first == name) return &alias.second;
    return nullptr;
}

bool StateSnapshot::findsFunction(const std::string& name) const {
    if (hintOf(name)) return true;
    const std::string* target = aliasTarget(name);
    // The alias is followed one step only: an alias of an alias is not resolved.
    return target && hintOf(*target);
}

StateSnapshot takeStateSnapshot() {
    KALIX_CHECK(stateReadableByCaller());
    StateSnapshot copy;
    copy.yacasMode = yacasMode;
    // Keys run 1 to functionKeyCount, so slot 0 of the copy stays empty.
    for (int k = 1; k <= functionKeyCount; k++) copy.functionKeys[size_t(k)] = functionKeyTexts[k];
    // A null `ramstart` gives no names; each step moves by the record's own size.
    for (char* p = ramstart; p && p < functionsEnd; p += recordAt(p)->size) {
        const header* record = recordAt(p);
        if (record->kind == kindFunction) copy.functionNames.emplace_back(nameText(record->name));
    }
    // Sorted on a copy so `functionNames` keeps its stored order and its duplicates.
    std::vector<std::string> names = copy.functionNames;
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (std::string& name : names) {
        // The record a lookup of the name finds (the oldest of a name
        // stored twice).
        header* found = findStoredFunction(name.c_str());
        // A name no lookup finds still gets an entry, with an empty hint.
        std::string hint = found ? buildFunctionHeader(found, 1) : "";
        copy.functionHints.emplace_back(std::move(name), std::move(hint));
    }
    copy.aliases = aliasList();
    return copy;
}

void publishStateSnapshot() {
    auto copy = std::make_shared<const StateSnapshot>(takeStateSnapshot());
    std::lock_guard<std::mutex> hold(publishMutex);
    published = std::move(copy);
}

std::shared_ptr<const StateSnapshot> publishedStateSnapshot() {
    // One shared empty copy, made once, is handed out until the first publish.
    static const auto empty = std::make_shared<const StateSnapshot>();
    std::lock_guard<std::mutex> hold(publishMutex);
    return published ? published : empty;
}

}  // namespace kalix
