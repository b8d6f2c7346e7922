// Text conversions: the program's code page and UTF-8 (through iconv), and
// UTF-8 characters one at a time.
#include "base/text.h"

#include <iconv.h>
#include <langinfo.h>
#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace kalix {

// --- code pages -----------------------------------------------------------

static std::mutex conversionMutex;
// Stays 0 until a selectCodePage call succeeds, so codePageIsUtf8 reports 0 before any selection.
static int selectedCodePage = 0;
// The two directions in use as iconv descriptors; for code page 65001 both stay noConversion and
// convert copies the text instead of calling iconv.
static iconv_t toUtf8 = reinterpret_cast<iconv_t>(-1);
static iconv_t fromUtf8 = reinterpret_cast<iconv_t>(-1);
// The value iconv_open returns when it cannot open a conversion.
static const iconv_t noConversion = reinterpret_cast<iconv_t>(-1);

static iconv_t openConversion(const char* to, const char* from) { return iconv_open(to, from); }

// Single-byte code pages that iconv knows by another name than "CPnnnn".
struct NamedCodePage {
    int number;
    const char* name;
};
// Read both ways: codePageOfCharset maps a locale's name to a number, and selectCodePage maps a
// number to a name when the "CPnnnn" and "WINDOWS-nnnn" names fail.
static const NamedCodePage namedCodePages[] = {
    {28591, "ISO-8859-1"},  {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"},
    {28595, "ISO-8859-5"},  {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"},
    {28599, "ISO-8859-9"},  {28600, "ISO-8859-10"}, {28601, "ISO-8859-11"}, {28603, "ISO-8859-13"},
    {28604, "ISO-8859-14"}, {28605, "ISO-8859-15"}, {28606, "ISO-8859-16"}, {20866, "KOI8-R"},
    {21866, "KOI8-U"},      {874, "TIS-620"},
};

// Returns 65001 for a null or empty name, ASCII and UTF-8 names, and any name it cannot place;
// "WINDOWS-1250" gives 1250, "KOI8-R" gives 20866.
int codePageOfCharset(const char* charset) {
    if (!charset || !*charset) return 65001;
    // The C/POSIX locale names plain ASCII; it takes UTF-8 as modern tools do.
    if (strcasecmp(charset, "UTF-8") == 0 || strcasecmp(charset, "UTF8") == 0 ||
        strcasecmp(charset, "ANSI_X3.4-1968") == 0 || strcasecmp(charset, "ASCII") == 0 ||
        strcasecmp(charset, "US-ASCII") == 0)
        return 65001;
    // Tested before the table, so these spellings give 1252 and never the table's 28591.
    if (strcasecmp(charset, "ISO-8859-1") == 0 || strcasecmp(charset, "ISO8859-1") == 0)
        return 1252;
    for (const NamedCodePage& page : namedCodePages)
        if (strcasecmp(charset, page.name) == 0) return page.number;
    int number = 0;
    // The sscanf literals match case exactly: "CP1251" and "cp1251" give 1251, but "Cp1251" falls
    // through to 65001; "CP0" also gives 65001.
    if (std::sscanf(charset, "CP%d", &number) == 1 || std::sscanf(charset, "cp%d", &number) == 1 ||
        std::sscanf(charset, "WINDOWS-%d", &number) == 1 ||
        std::sscanf(charset, "windows-%d", &number) == 1)
        return number > 0 ? number : 65001;
    // A multi-byte set the program's 8-bit text cannot follow: UTF-8.
    return 65001;
}

int localeCodePage() { return codePageOfCharset(nl_langinfo(CODESET)); }

// Tries the names "CPn", then "WINDOWS-n", then the table's name; `name` keeps the name that
// opened, so the reverse direction uses the same one.
int selectCodePage(int codePageNumber) {
    std::lock_guard<std::mutex> lock(conversionMutex);
    iconv_t to = noConversion;
    iconv_t from = noConversion;
    if (codePageNumber != 65001) {
        char name[32];
        std::snprintf(name, sizeof name, "CP%d", codePageNumber);
        to = openConversion("UTF-8", name);
        if (to == noConversion) {
            std::snprintf(name, sizeof name, "WINDOWS-%d", codePageNumber);
            to = openConversion("UTF-8", name);
        }
        for (const NamedCodePage& page : namedCodePages) {
            // Skips every row once a conversion has opened, so only the first matching row is
            // tried.
            if (to != noConversion || page.number != codePageNumber) continue;
            std::snprintf(name, sizeof name, "%s", page.name);
            to = openConversion("UTF-8", name);
        }
        // Returning here closes nothing, so the previous code page and its descriptors stay in
        // force.
        if (to == noConversion) return 0;
        from = openConversion(name, "UTF-8");
        if (from == noConversion) {
            iconv_close(to);
            return 0;
        }
    }
    // The old descriptors are closed only after both new ones opened.
    if (toUtf8 != noConversion) iconv_close(toUtf8);
    if (fromUtf8 != noConversion) iconv_close(fromUtf8);
    toUtf8 = to;
    fromUtf8 = from;
    selectedCodePage = codePageNumber;
    return 1;
}

// Returns 0 for NUL, a stray continuation byte, C0, C1, F5 and above, a cut-off sequence, overlong
// E0 and F0 forms, surrogates (ED A0..BF) and code points past U+10FFFF (F4 90 and up);
// "\xE2\x82\xAC" gives 3. A NUL fails the continuation test, so reading stops at the terminator.
int utf8SequenceLength(const char* text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned lead = p[0];
    if (lead < 0x80) return lead ? 1 : 0;
    const int length = lead >= 0xC2 && lead <= 0xDF   ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
    for (int i = 1; i < length; i++)
        if ((p[i] & 0xC0) != 0x80) return 0;
    if (length == 3 && ((lead == 0xE0 && p[1] < 0xA0) || (lead == 0xED && p[1] >= 0xA0))) return 0;
    if (length == 4 && ((lead == 0xF0 && p[1] < 0x90) || (lead == 0xF4 && p[1] >= 0x90))) return 0;
    return length;
}

// False also for a NUL inside `bytes` or a sequence that runs past the end.
bool isValidUtf8(const char* text, size_t bytes) {
    size_t i = 0;
    while (i < bytes) {
        const int length = utf8SequenceLength(text + i);
        if (length == 0 || i + size_t(length) > bytes) return false;
        i += size_t(length);
    }
    return true;
}

// For "a\xC3\xA9" at offset 3: one byte back is a continuation, two back is C3 with length 2, so
// the result is 1. When the found lead byte does not start a sequence of exactly that length, the
// step is one byte.
size_t previousCharacter(const char* text, size_t offset, bool utf8) {
    if (offset == 0) return 0;
    if (!utf8) return offset - 1;
    // The lead byte of a sequence ending at offset lies at most three
    // continuation bytes back.
    for (size_t back = 1; back <= 4 && back <= offset; back++) {
        const auto byte = static_cast<unsigned char>(text[offset - back]);
        if ((byte & 0xC0) != 0x80) {
            return utf8SequenceLength(text + offset - back) == int(back) ? offset - back
                                                                         : offset - 1;
        }
    }
    return offset - 1;
}

// Counts steps of characterLength until `bytes` or a NUL; in a single-byte page every byte counts.
size_t characterCount(const char* text, size_t bytes, bool utf8) {
    if (!utf8) return bytes;
    size_t count = 0;
    for (size_t i = 0; i < bytes && text[i]; count++) i += size_t(characterLength(text + i, true));
    return count;
}

// The byte offset of character `index`, or the offset of the terminating NUL when the text is
// shorter.
size_t characterOffset(const char* text, size_t index, bool utf8) {
    size_t offset = 0;
    for (size_t k = 0; k < index && text[offset]; k++)
        offset += size_t(characterLength(text + offset, utf8));
    return offset;
}

// The most bytes of whole characters that fit in `bytes`; it stops at a character that would cross
// the limit or where characterLength gives 0.
size_t characterPrefix(const char* text, size_t bytes, bool utf8) {
    size_t offset = 0;
    for (int length;
         (length = characterLength(text + offset, utf8)) && offset + size_t(length) <= bytes;)
        offset += size_t(length);
    return offset;
}

// A one-byte character gives its unsigned byte value, so code page bytes come out as 128..255.
int characterCode(const char* text, bool utf8, int* length) {
    const int bytes = characterLength(text, utf8);
    int code = static_cast<unsigned char>(*text);
    if (bytes > 1) decodeUtf8Char(text, &code);
    if (length) *length = bytes;
    return code;
}

// A character the target cannot hold becomes "?"; returns how many did.
// Bytes that are not UTF-8 at all are taken as they are (text already in
// the code page). `out` may be the string `text` belongs to.
static int convert(iconv_t conversion, const char* text, std::string& out, bool fromUtf8Text) {
    // Built apart from `out` and moved in at the end, so `out` may alias the string holding
    // `text`.
    std::string result;
    int replaced = 0;
    size_t left = std::strlen(text);
    std::lock_guard<std::mutex> lock(conversionMutex);
    // Here fromUtf8Text copies the bytes unchanged; the other direction maps each byte that starts
    // no sequence through code page 1252.
    if (conversion == noConversion) {
        // Code page 65001: the program's text is UTF-8 that may hold bytes
        // of no sequence; toward UTF-8 they become their characters.
        if (fromUtf8Text)
            out.assign(text, left);
        else
            outsideTextToUtf8(text, left, out);
        return 0;
    }
    // Resets the descriptor's shift state before each text.
    iconv(conversion, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(text);
    char chunk[4096];
    while (left > 0) {
        char* o = chunk;
        size_t room = sizeof chunk;
        // iconv advances `in` and `left`; E2BIG only means the chunk is full, so after appending
        // it the loop goes on. Other errors leave `in` at the byte that failed.
        size_t converted = iconv(conversion, &in, &left, &o, &room);
        result.append(chunk, size_t(o - chunk));
        if (converted != size_t(-1) || errno == E2BIG) continue;
        size_t skip = 1;
        // A whole sequence the page cannot hold becomes one "?" and is skipped in full:
        // "\xE2\x82\xAC" into a page without the euro gives "?" for 3 bytes. A byte that starts no
        // sequence, or starts one cut off by the end, is copied and skipped alone.
        if (fromUtf8Text) {
            skip = size_t(utf8SequenceLength(in));
            if (skip > left) skip = 0;
            result += skip ? '?' : *in;
            if (skip) replaced++;
            if (!skip) skip = 1;
        } else {
            // From the code page each byte that fails becomes "?".
            result += '?';
            replaced++;
        }
        in += skip;
        left -= skip;
    }
    out = std::move(result);
    return replaced;
}

void codePageToUtf8(const char* text, std::string& out) { convert(toUtf8, text, out, false); }

void utf8ToCodePage(const char* text, std::string& out) { convert(fromUtf8, text, out, true); }

// The same conversion, returning how many characters became "?".
int utf8ToCodePageLosing(const char* text, std::string& out) {
    return convert(fromUtf8, text, out, true);
}

int codePageIsUtf8() { return selectedCodePage == 65001; }

// Copies a converted text into a 64 KB buffer; null when it does not fit.
static const char* intoBuffer(char* buffer, const std::string& text) {
    // 65536 bytes hold at most 65535 characters plus the NUL.
    if (text.size() >= 65536) return nullptr;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

// The result lives in a static buffer that the next call overwrites; ansiToUtf8 has a buffer of
// its own.
const char* utf8ToAnsi(const char* text) {
    static char buffer[65536];
    std::string converted;
    utf8ToCodePage(text, converted);
    return intoBuffer(buffer, converted);
}

const char* ansiToUtf8(const char* text) {
    static char buffer[65536];
    std::string converted;
    codePageToUtf8(text, converted);
    return intoBuffer(buffer, converted);
}

// The code points of the bytes 128..159 in code page 1252 (0: undefined).
static const char16_t codePage1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Bytes 128..159 with a table entry give it (0x80 gives U+20AC); undefined ones like 0x81, and all
// other bytes, give their own value.
int codePage1252Code(unsigned char byte) {
    if (byte < 128 || byte >= 160 || !codePage1252High[byte - 128]) return byte;
    return codePage1252High[byte - 128];
}

// U+20AC gives 128 through the table; code point 0x80 gives -1, since byte 0x80 means the euro;
// 0x81 gives 0x81.
int codePage1252Byte(int codePoint) {
    if (codePoint < 0) return -1;
    if (codePoint < 256 && codePage1252Code(static_cast<unsigned char>(codePoint)) == codePoint)
        return codePoint;
    for (int k = 0; k < 32; k++)
        if (codePage1252High[k] && codePoint == codePage1252High[k]) return 128 + k;
    return -1;
}

void codePage1252ToUtf8(const char* text, std::string& out) {
    std::string result;
    char buffer[4];
    for (const char* p = text; *p; p++)
        result.append(buffer, appendUtf8(codePage1252Code(static_cast<unsigned char>(*p)), buffer));
    out = std::move(result);
}

// --- text from outside -----------------------------------------------------

void outsideTextToUtf8(const char* text, size_t bytes, std::string& out) {
    // For "a\xE9b": "a" is copied as a run, 0xE9 starts no sequence and becomes C3 A9 (U+00E9),
    // then "b" follows. A NUL byte is also re-encoded, as one NUL.
    std::string result;
    result.reserve(bytes);
    size_t i = 0;
    while (i < bytes) {
        size_t start = i;
        int length;
        // Runs of whole sequences are copied at once.
        while (i < bytes && (length = utf8SequenceLength(text + i)) > 0 &&
               i + size_t(length) <= bytes)
            i += size_t(length);
        result.append(text + start, i - start);
        if (i == bytes) break;
        char buffer[4];
        result.append(buffer,
                      appendUtf8(codePage1252Code(static_cast<unsigned char>(text[i])), buffer));
        i++;
    }
    out = std::move(result);
}

// Text without a byte at or above 0x80 reads as not UTF-8 unless marked or the code page is UTF-8.
bool readsAsUtf8(const char* text, size_t bytes, bool marked) {
    if (marked || codePageIsUtf8()) return true;
    bool multiByte = false;
    for (size_t i = 0; i < bytes && !multiByte; i++)
        multiByte = static_cast<unsigned char>(text[i]) >= 0x80;
    return multiByte && isValidUtf8(text, bytes);
}

void outsideTextToCodePage(const char* text, size_t bytes, bool utf8, std::string& out) {
    if (!utf8) {
        out.assign(text, bytes);
    } else if (codePageIsUtf8()) {
        outsideTextToUtf8(text, bytes, out);
    } else {
        // The conversion keeps a byte of no sequence as it is: in 1252
        // exactly the rule.
        std::string piece(text, bytes);
        utf8ToCodePage(piece.c_str(), out);
    }
}

void programTextToUtf8(const char* text, std::string& out) {
    // A leading EF BB BF marks the text as UTF-8 already: it is dropped and only bytes of no
    // sequence are converted.
    if (std::strncmp(text, "\xEF\xBB\xBF", 3) == 0)
        outsideTextToUtf8(text + 3, std::strlen(text + 3), out);
    else
        codePageToUtf8(text, out);
}

// Writes one to four bytes without a terminator and returns the end; 0xE9 gives C3 A9.
char* appendUtf8(int codePoint, char* destination) {
    unsigned c = unsigned(codePoint);
    if (c < 0x80) {
        *destination++ = char(c);
    } else if (c < 0x800) {
        *destination++ = char(0xC0 | (c >> 6));
        *destination++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *destination++ = char(0xE0 | (c >> 12));
        *destination++ = char(0x80 | ((c >> 6) & 0x3F));
        *destination++ = char(0x80 | (c & 0x3F));
    } else {
        *destination++ = char(0xF0 | ((c >> 18) & 0x07));
        *destination++ = char(0x80 | ((c >> 12) & 0x3F));
        *destination++ = char(0x80 | ((c >> 6) & 0x3F));
        *destination++ = char(0x80 | (c & 0x3F));
    }
    return destination;
}

// Takes as many following bytes as the lead has high one bits after the first, stopping early at a
// NUL; the bytes are not checked to be continuations. For C3 A9: count 1, bits 0x29, payload 3,
// code 3 << 6 | 0x29 = 0xE9.
const char* decodeUtf8Char(const char* text, int* code) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    unsigned lead = *p++;
    if (lead < 0x80) {
        *code = int(lead);
        return reinterpret_cast<const char*>(p);
    }
    unsigned count = 0, mask = 63, bits = 0;
    while ((lead & 0xC0) == 0xC0 && *p != 0) {
        lead = (lead << 1) & 0xFF;
        count++;
        mask >>= 1;
        bits = (bits << 6) | (*p++ & 0x3F);
    }
    // Past five continuation bytes the lead byte holds no payload; its shift
    // would reach beyond the word.
    unsigned payload = (lead >> count) & mask;
    unsigned high = count < 6 ? payload << (6 * count) : 0;
    *code = int(high | bits);
    return reinterpret_cast<const char*>(p);
}

}  // namespace kalix
