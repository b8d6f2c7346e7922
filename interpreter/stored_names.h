// Names as records store them.
//
// A name has at most 30 characters. In code page 65001 a character takes up
// to 4 bytes, so a name may not fit the 32-byte name field of a record,
// whose layout user libraries see. A name of at most 31 bytes is stored as
// it is. A longer one is stored as a key: `longNameMark` and the decimal
// number of its text in a table of long names. The same text always gets
// the same key while the table holds it, a number is never given twice,
// and no name typed or scanned begins with the mark, so stored names
// compare, hash and look up as texts do; only where a name enters from
// text (`storeName`) or leaves as text (`nameText`) is it converted.
//
// The table is the computation thread's, as the rest of the interpreter's
// state (state.h); the GUI thread reads it inside a hold of the handed-over
// state (state_hand_over.h). Texts no record, global, list or alias uses
// any more are dropped between statements (`dropUnusedLongNames`), so a
// session that makes many names does not keep them all.
#pragma once

#include <cstddef>
#include <cstdint>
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
// for (valid until the key's text is dropped).
const char* nameText(const char* stored);
// Whether the stored name is a key.
inline bool isNameKey(const char* stored) { return stored[0] == longNameMark; }

// --- dropping texts no name uses ----------------------------------------------

// The number the next new long name gets: every key given from now on is
// at least this.
uint64_t nextLongNameKey();
// Texts in the table.
size_t longNameCount();

// Marks the keys in use while texts are dropped.
class LongNameSweep {
  public:
    // Texts of keys from `firstKey` on may be dropped.
    explicit LongNameSweep(uint64_t firstKey);
    LongNameSweep(const LongNameSweep&) = delete;
    LongNameSweep& operator=(const LongNameSweep&) = delete;
    // The stored name is in use.
    void keep(const char* stored);
    // Every key anywhere in the bytes is in use (records hold names in
    // their heads, in parameter lists and in the elements they contain;
    // a chance match only keeps a text longer).
    void keepIn(const void* area, size_t bytes);
    // Drops the texts of the keys from `firstKey` on that were not kept.
    void finish();

  private:
    uint64_t firstKey;
};

// When the table has grown enough since the last time, drops the texts of
// keys from `firstKey` on that no record on the stack, global, global list
// or alias uses. Call it only where nothing else can hold such a key: no
// statement runs (firstKey 0), or a loop's pass has ended and `firstKey`
// was the next key when the loop's first pass began (what its command and
// the statements around it hold is older).
void dropUnusedLongNames(uint64_t firstKey);

}  // namespace kalix
