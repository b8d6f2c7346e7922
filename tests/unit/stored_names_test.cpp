// Stored names: names of up to 31 bytes as they are, longer ones as keys
// into the table of long names.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "interpreter/stored_names.h"
#include "platform/host.h"
#include "program_fixture.h"

namespace kalix {

namespace {

class StoredNamesTest : public ::testing::Test {
  protected:
    void SetUp() override { systemCodePageIsUtf8 = 1; }
    void TearDown() override { systemCodePageIsUtf8 = 0; }

    static std::string repeated(const char* text, int n) {
        std::string out;
        for (int k = 0; k < n; k++) out += text;
        return out;
    }
    static std::string stored(const std::string& text) {
        char field[storedNameSize];
        std::memset(field, 'x', sizeof field);
        EXPECT_TRUE(storeName(field, text.c_str())) << text;
        EXPECT_EQ(field[storedNameSize - 1], 0) << text;
        return field;
    }
};

TEST_F(StoredNamesTest, ShortNamesStayAndLongOnesBecomeKeys) {
    struct Case {
        std::string text;
        bool key;
    } cases[] = {
        {"x", false},
        {std::string(30, 'a'), false},
        {std::string(29, 'a') + "\xC3\xA4", false},  // 31 bytes fit the field
        {repeated("\xC3\xA4", 16), true},
        {repeated("\xC3\xA4", 30), true},
        {repeated("\xE6\xBC\xA2", 30), true},
        {repeated("\xF0\x9F\x98\x80", 30), true},
        {"&" + repeated("\xE6\xBC\xA2", 30), true},  // a hidden function's name
    };
    for (const Case& c : cases) {
        std::string form = stored(c.text);
        EXPECT_EQ(isNameKey(form.c_str()), c.key) << c.text;
        EXPECT_EQ(nameText(form.c_str()), c.text);
        // The same text gives the same form, and a form stays what it is.
        EXPECT_EQ(stored(c.text), form);
        EXPECT_EQ(stored(form), form);
        char field[storedNameSize];
        EXPECT_STREQ(lookupName(c.text.c_str(), field), form.c_str());
    }
    EXPECT_NE(stored(repeated("\xC3\xA4", 17)), stored(repeated("\xC3\xA4", 18)));
}

TEST_F(StoredNamesTest, LookupsOfUnknownOrOverlongTextsAddNothing) {
    char field[storedNameSize];
    std::string unknown = repeated("\xCE\xB1", 20) + "unknown";
    EXPECT_EQ(lookupName(unknown.c_str(), field), nullptr);
    EXPECT_EQ(lookupName(unknown.c_str(), field), nullptr);
    // More than 31 characters: cut, as a record's field always held it.
    std::string overlong(40, 'q');
    EXPECT_FALSE(storeName(field, overlong.c_str()));
    EXPECT_EQ(std::string(field), std::string(31, 'q'));
    EXPECT_STREQ(lookupName(overlong.c_str(), field), std::string(31, 'q').c_str());
    // A form that is no key of the table is shown as it is.
    for (const char* raw : {"\x01", "\x01x",
                            "\x01"
                            "999999999",
                            "\x01"
                            "99999999999999999999999"})
        EXPECT_STREQ(nameText(raw), raw);
}

TEST_F(StoredNamesTest, InCodePage1252EveryByteIsACharacter) {
    systemCodePageIsUtf8 = 0;
    char field[storedNameSize];
    EXPECT_FALSE(storeName(field, repeated("\xE4", 32).c_str()));
    EXPECT_TRUE(storeName(field, repeated("\xE4", 30).c_str()));
    EXPECT_EQ(std::string(field), repeated("\xE4", 30));
}

// A sweep drops the texts of the keys from its first key on that nothing
// kept; a text dropped and stored again gets a new key.
TEST_F(StoredNamesTest, SweepsDropTheTextsNothingKept) {
    std::string older = stored(repeated("\xCE\xB3", 16) + "older");
    uint64_t first = nextLongNameKey();
    std::string inArea = repeated("\xCE\xB3", 16) + "area";
    std::string named = repeated("\xCE\xB3", 16) + "named";
    std::string unused = repeated("\xCE\xB3", 16) + "unused";
    std::string inAreaForm = stored(inArea), namedForm = stored(named), unusedForm = stored(unused);
    // A key inside other bytes, as a record holds it at any alignment.
    std::string area = "\x01x" + std::string(3, '\x01') + inAreaForm + std::string(1, '\0');
    area = area + "\x01" + "12";
    LongNameSweep sweep(first);
    sweep.keepIn(area.data(), area.size());
    sweep.keep(namedForm.c_str());
    sweep.finish();
    EXPECT_EQ(nameText(older.c_str()), repeated("\xCE\xB3", 16) + "older");
    EXPECT_EQ(nameText(inAreaForm.c_str()), inArea);
    EXPECT_EQ(nameText(namedForm.c_str()), named);
    EXPECT_STREQ(nameText(unusedForm.c_str()), unusedForm.c_str());
    char field[storedNameSize];
    EXPECT_EQ(lookupName(unused.c_str(), field), nullptr);
    std::string again = stored(unused);
    EXPECT_NE(again, unusedForm);
    EXPECT_EQ(nameText(again.c_str()), unused);
}

// The interpreter drops long names between statements and after the
// passes of a loop: a loop that makes names by the thousand leaves few
// texts, and every name still in use, or held by the statements around the
// loop, keeps its text.
class LongNamesInProgramsTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        systemCodePageIsUtf8 = 1;
    }
    void TearDown() override {
        systemCodePageIsUtf8 = 0;
        ProgramTest::TearDown();
    }

    // The text with each "<x>" replaced by a name of 30 characters: 29 of
    // the letter `names` gives for x, then x.
    static std::string withNames(std::string text) {
        static const std::map<char, const char*> letters = {
            {'v', "\xC3\xA4"}, {'g', "\xD0\xB6"}, {'l', "\xCF\x88"}, {'f', "\xE6\xBC\xA2"},
            {'p', "\xC3\x9F"}, {'a', "\xCE\xB1"}, {'x', "\xC3\xBC"}, {'t', "\xC3\xAB"},
            {'m', "\xC5\x91"}, {'i', "\xC3\xB6"},
        };
        for (size_t at; (at = text.find('<')) != std::string::npos;) {
            char x = text[at + 1];
            std::string name;
            for (int k = 0; k < 29; k++) name += letters.at(x);
            text.replace(at, 3, name + x);
        }
        return text;
    }
};

TEST_F(LongNamesInProgramsTest, NamesInUseOutliveLoopsThatMakeManyNames) {
    // The loops make names of 20 letters and a number and forget them.
    ASSERT_EQ(run(withNames(R"(<v>=1;
gset("<g>", 2);
glist("<l>"); glistadd("<l>", 3);
function <f>(<p>=4) := <p>
alias <a> <f>
function maker(n)
  <x>=6;
  for <i>=1 to n; gset("åååååååååååååååååååå"+<i>, 0); gremove("åååååååååååååååååååå"+<i>); end;
  return <x>
endfunction
<t>=maker(5000)+maker(5000);
)")),
              0)
        << output();
    output();
    // The name is read before the loops run and shown after them.
    run(withNames("<m>(maker(20000))\n"));
    EXPECT_NE(output().find(withNames("Function <m> not found.")), std::string::npos);
    ASSERT_EQ(run(withNames(R"(<v>, gvar("<g>"), glistget("<l>", 1), <f>(), <a>(), <t>
listvar <t>
type <f>
)")),
              0);
    EXPECT_EQ(output(), withNames(R"(1
2
3
4
4
12
<t>12
function <f> (<p> ..
)

## Default for <p> : 4

useglobal; return <p> 
endfunction
)"));
    // 30000 names were made, a few thousand are left at most.
    EXPECT_LT(longNameCount(), size_t(10000));
}

}  // namespace

}  // namespace kalix
