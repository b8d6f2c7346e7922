#include "interpreter/stored_names.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>

#include "base/checks.h"
#include "base/name_map.h"
#include "base/text.h"
#include "interpreter/builtin_table.h"
#include "interpreter/globals.h"
#include "interpreter/state.h"
#include "interpreter/state_hand_over.h"
#include "platform/host.h"

namespace kalix {

namespace {

struct LongText {
    std::string text;
    bool kept = false;  // during a sweep
};

// The table of long names, the computation thread's (the GUI thread's
// inside a hold): the text of each key, and the key of each text (views of
// the texts in `textOfKey`, whose nodes never move).
std::map<uint64_t, LongText> textOfKey;
std::unordered_map<std::string_view, uint64_t, NameHash, NameEqual> keyOfText;
uint64_t nextKey = 0;
// A sweep looks for unused texts once the table holds twice as many as the
// last one left, and at least this many: its cost is spread over the texts
// added since.
constexpr size_t sweepMinimum = 4096;
size_t sweepAt = sweepMinimum;

// Decimal digits of the largest key.
constexpr int keyDigitLimit = 20;

// The key of the text, added to the table when `add`; false when it is not
// there and not added.
bool keyOf(std::string_view text, bool add, uint64_t* key) {
    KALIX_CHECK(stateReadableByCaller());
    auto found = keyOfText.find(text);
    if (found != keyOfText.end()) {
        *key = found->second;
        return true;
    }
    if (!add) return false;
    *key = nextKey++;
    const std::string& kept = textOfKey[*key].text = std::string(text);
    keyOfText.emplace(kept, *key);
    return true;
}

// Characters a stored text may have: a name's and a prefix that marks a
// hidden function ("&").
constexpr size_t storedCharacterLimit = nameCharacterLimit + 1;

enum class LongName { key, cut, absent };

// The stored form of a text of 32 bytes or more (`bytes`) into `field`: its
// key, added to the table unless `add` is false (then absent when it is not
// there); a text of too many characters is cut.
LongName storeLongName(char* field, const char* text, size_t bytes, bool add) {
    std::memset(field, 0, storedNameSize);
    if (characterCount(text, bytes, systemCodePageIsUtf8) > storedCharacterLimit) {
        std::memcpy(field, text, characterPrefix(text, storedNameSize - 1, systemCodePageIsUtf8));
        return LongName::cut;
    }
    uint64_t key;
    if (!keyOf({text, bytes}, add, &key)) return LongName::absent;
    std::snprintf(field, storedNameSize, "%c%llu", longNameMark,
                  static_cast<unsigned long long>(key));
    return LongName::key;
}

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The key of a stored form that starts at `p` and ends before `end` at the
// latest: the mark, the digits of a number as printed, and the 0.
bool readKey(const char* p, const char* end, uint64_t* key) {
    if (p >= end || *p != longNameMark) return false;
    const char* digits = ++p;
    uint64_t value = 0;
    for (; p < end && isDecimalDigit(*p); p++) {
        if (p - digits == keyDigitLimit) return false;
        uint64_t digit = uint64_t(*p - '0');
        if (value > (UINT64_MAX - digit) / 10) return false;
        value = value * 10 + digit;
    }
    if (p == digits || p >= end || *p != 0) return false;
    if (*digits == '0' && p - digits > 1) return false;
    *key = value;
    return true;
}

}  // namespace

bool storeName(char* field, const char* text) {
    size_t bytes = strnlen(text, storedNameSize);
    if (bytes < storedNameSize) {
        std::memcpy(field, text, bytes);
        std::memset(field + bytes, 0, storedNameSize - bytes);
        return true;
    }
    return storeLongName(field, text, std::strlen(text), true) == LongName::key;
}

const char* lookupName(const char* name, char* field) {
    if (strnlen(name, storedNameSize) < storedNameSize) return name;
    return storeLongName(field, name, std::strlen(name), false) == LongName::absent ? nullptr
                                                                                    : field;
}

std::string storedName(const char* text) {
    char field[storedNameSize];
    storeName(field, text);
    return field;
}

const char* nameText(const char* stored) {
    if (!isNameKey(stored)) return stored;
    KALIX_CHECK(stateReadableByCaller());
    uint64_t key;
    if (!readKey(stored, stored + storedNameSize, &key)) return stored;
    auto found = textOfKey.find(key);
    return found == textOfKey.end() ? stored : found->second.text.c_str();
}

uint64_t nextLongNameKey() { return nextKey; }

size_t longNameCount() { return textOfKey.size(); }

LongNameSweep::LongNameSweep(uint64_t firstKey) : firstKey(firstKey) {
    KALIX_CHECK(stateReadableByCaller());
}

void LongNameSweep::keep(const char* stored) {
    uint64_t key;
    if (!readKey(stored, stored + storedNameSize, &key) || key < firstKey) return;
    auto found = textOfKey.find(key);
    if (found != textOfKey.end()) found->second.kept = true;
}

void LongNameSweep::keepIn(const void* area, size_t bytes) {
    const char* p = static_cast<const char*>(area);
    const char* end = p + bytes;
    while (p < end &&
           (p = static_cast<const char*>(std::memchr(p, longNameMark, size_t(end - p))))) {
        uint64_t key;
        if (readKey(p, end, &key) && key >= firstKey) {
            auto found = textOfKey.find(key);
            if (found != textOfKey.end()) found->second.kept = true;
        }
        p++;
    }
}

void LongNameSweep::finish() {
    for (auto entry = textOfKey.lower_bound(firstKey); entry != textOfKey.end();) {
        if (entry->second.kept) {
            entry->second.kept = false;
            ++entry;
            continue;
        }
        keyOfText.erase(entry->second.text);
        entry = textOfKey.erase(entry);
    }
    sweepAt = std::max(sweepMinimum, 2 * textOfKey.size());
}

void dropUnusedLongNames(uint64_t firstKey) {
    if (textOfKey.size() < sweepAt) return;
    LongNameSweep sweep(firstKey);
    if (ramstart && newram > ramstart) sweep.keepIn(ramstart, size_t(newram - ramstart));
    keepGlobalNames(sweep);
    keepAliasNames(sweep);
    sweep.finish();
}

}  // namespace kalix
