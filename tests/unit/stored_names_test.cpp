// Stored names: names of up to 31 bytes as they are, longer ones as keys
// into the table of long names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "interpreter/stored_names.h"
#include "platform/host.h"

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
    for (const char* raw : {"\x01", "\x01x", "\x01" "999999999", "\x01" "99999999999999999999999"})
        EXPECT_STREQ(nameText(raw), raw);
}

TEST_F(StoredNamesTest, InCodePage1252EveryByteIsACharacter) {
    systemCodePageIsUtf8 = 0;
    char field[storedNameSize];
    EXPECT_FALSE(storeName(field, repeated("\xE4", 32).c_str()));
    EXPECT_TRUE(storeName(field, repeated("\xE4", 30).c_str()));
    EXPECT_EQ(std::string(field), repeated("\xE4", 30));
}

// Texts are read while other threads add names: a text once returned stays.
TEST_F(StoredNamesTest, TextsStayWhileOtherThreadsAddNames) {
    std::string first = stored(repeated("\xE2\x88\x91", 12));
    const char* text = nameText(first.c_str());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++)
        threads.emplace_back([t] {
            for (int k = 0; k < 500; k++) {
                std::string name = repeated("\xCE\xB2", 12) + std::to_string(t) + "_" +
                                   std::to_string(k);
                char field[storedNameSize];
                storeName(field, name.c_str());
                EXPECT_EQ(nameText(field), name);
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(nameText(first.c_str()), text);
    EXPECT_EQ(std::string(text), repeated("\xE2\x88\x91", 12));
}

}  // namespace

}  // namespace kalix
