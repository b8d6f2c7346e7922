#include "interpreter/stored_names.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "base/name_map.h"
#include "base/text.h"
#include "platform/host.h"

namespace kalix {

namespace {

// Guards the table of long names.
std::mutex tableMutex;
// The texts of long names by index and the index of each text. Appended by
// any thread that stores a name, read by any thread, under tableMutex; an
// entry is never changed or removed, so its text stays where it is.
std::deque<std::string> longTexts;
std::unordered_map<std::string_view, size_t, NameHash, NameEqual> longIndex;

constexpr size_t notStored = size_t(-1);

// The index of a long name's text; a text not in the table yet is added
// when `add`, else gives notStored.
size_t indexOf(std::string_view text, bool add) {
    std::lock_guard<std::mutex> hold(tableMutex);
    auto found = longIndex.find(text);
    if (found != longIndex.end()) return found->second;
    if (!add) return notStored;
    const std::string& kept = longTexts.emplace_back(text);
    longIndex.emplace(kept, longTexts.size() - 1);
    return longTexts.size() - 1;
}

// Characters a stored text may have: a name's and a prefix that marks a
// hidden function ("&").
constexpr size_t storedCharacterLimit = nameCharacterLimit + 1;

enum class LongName { key, cut, absent };

// The stored form of a text of 32 bytes or more (`bytes`) into `field`: its
// key, added to the table unless `add` is false (then absent when it is
// not there); a text of too many characters is cut.
LongName storeLongName(char* field, const char* text, size_t bytes, bool add) {
    std::memset(field, 0, storedNameSize);
    if (characterCount(text, bytes, systemCodePageIsUtf8) > storedCharacterLimit) {
        std::memcpy(field, text, characterPrefix(text, storedNameSize - 1, systemCodePageIsUtf8));
        return LongName::cut;
    }
    size_t index = indexOf({text, bytes}, add);
    if (index == notStored) return LongName::absent;
    std::snprintf(field, storedNameSize, "%c%zu", longNameMark, index);
    return LongName::key;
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
    size_t index = 0;
    const char* p = stored + 1;
    if (!isdigit(static_cast<unsigned char>(*p))) return stored;
    for (; isdigit(static_cast<unsigned char>(*p)); p++) {
        if (index > SIZE_MAX / 10 - 1) return stored;
        index = index * 10 + size_t(*p - '0');
    }
    if (*p) return stored;
    std::lock_guard<std::mutex> hold(tableMutex);
    return index < longTexts.size() ? longTexts[index].c_str() : stored;
}

}  // namespace kalix
