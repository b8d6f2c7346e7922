// Names as records store them.
//
// A name has at most 30 characters. In code page 65001 a character takes up
// to 4 bytes, so a name may not fit the 32-byte name field of a record,
// whose layout user libraries see. A name of at most 31 bytes is stored as
// it is. A longer one is stored as a key: `longNameMark` and the decimal
// index of its text in a table of the process that only grows (so a text
// it returns stays valid). The same text always gets the same key and no
// name typed or scanned begins with the mark, so stored names compare,
// hash and look up as texts do; only where a name enters from text
// (`storeName`) or leaves as text (`nameText`) is it converted.
#pragma once

#include <cstddef>
#include <string>

namespace kalix {

constexpr char longNameMark = '\x01';
// Characters of a name, and bytes of its stored form with the 0.
constexpr int nameCharacterLimit = 30;
constexpr size_t storedNameSize = 32;
// Bytes of the longest text of a name (4 bytes a character) with its 0.
constexpr size_t nameTextSize = nameCharacterLimit * 4 + 1;

// The stored form of `text` into `field` (storedNameSize bytes). A text of
// at most 31 bytes is kept as it is, so a stored form stays what it is. A
// text of more than 31 characters (a name and a one-character prefix)
// gives false and its first 31 bytes (cut between characters), as a
// record's field always held.
bool storeName(char* field, const char* text);
// The stored form of a text as a string (for names kept in strings).
std::string storedName(const char* text);
// For a lookup by a name given as text or stored: the name itself when it
// fits the field, else its stored form in `field` (what storeName gives);
// null when no name of that text is stored (the table is left as it is).
const char* lookupName(const char* name, char* field);

// The text of a stored name: the name itself, or the text its key stands
// for. Any thread.
const char* nameText(const char* stored);
// Whether the stored name is a key.
inline bool isNameKey(const char* stored) { return stored[0] == longNameMark; }

}  // namespace kalix
