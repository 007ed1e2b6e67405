/*
 * Checks GS::Guid's conversion between the dashed text form and four 32-bit words, in both
 * directions. One table holds good texts with their expected words and upper-case output, the
 * other holds texts that must be rejected. Rejection shows in two ways: the constructor yields the
 * zero Guid, while Parse returns false and leaves its output untouched.
 */
#include <GSRoot/Guid.hpp>

#include <TestNames.hpp>
#include <gtest/gtest.h>

#include <string>

using GS::Guid;

namespace {

struct TextForm {
    const char* text;
    UInt32 words[4];
    const char* upperCase;
};

// The words cut the 32 digits into runs of eight, ignoring the dashes. In the third row, groups
// 0002 and 0003 join into 0x00020003, and 0004 joins the first four digits of the last group into
// 0x00040000.
const TextForm textForms[] = {
    {"E4A229BD-4A98-4205-B5F5-09DF891811E0",
     {0xE4A229BD, 0x4A984205, 0xB5F509DF, 0x891811E0},
     "E4A229BD-4A98-4205-B5F5-09DF891811E0"},
    {"e4a229bd-4a98-4205-b5f5-09df891811e0",
     {0xE4A229BD, 0x4A984205, 0xB5F509DF, 0x891811E0},
     "E4A229BD-4A98-4205-B5F5-09DF891811E0"},
    {"00000001-0002-0003-0004-000000000005",
     {1, 0x00020003, 0x00040000, 5},
     "00000001-0002-0003-0004-000000000005"},
    {"FFFFFFFF-FFFF-FFFF-ffff-FFFFFFFFFFFF",
     {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
     "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF"},
};

class GuidText : public testing::TestWithParam<TextForm> {};

TEST_P(GuidText, ReadsTheTextFormIntoFourWords) {
    const TextForm& c = GetParam();
    const Guid guid(c.text);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(guid.GetWord(i), c.words[i]) << "word " << i;
    }
    // Holds for the present rows because each has a non-zero word; a row for the zero Guid would
    // fail here.
    EXPECT_FALSE(guid.IsNull());
    EXPECT_EQ(guid.ToString(), c.upperCase);
    EXPECT_EQ(Guid(guid.ToString().c_str()), guid);
}

INSTANTIATE_TEST_SUITE_P(, GuidText, testing::ValuesIn(textForms), TestNames::ByMember<&TextForm::text>());

TEST(Guid, ComparesTheWordsNotTheText) {
    EXPECT_EQ(Guid("E4A229BD-4A98-4205-B5F5-09DF891811E0"), Guid("e4a229bd-4a98-4205-b5f5-09df891811e0"));
    EXPECT_NE(Guid("E4A229BD-4A98-4205-B5F5-09DF891811E0"), Guid("E4A229BD-4A98-4205-B5F5-09DF891811E1"));
}

const char* const badTexts[] = {
    nullptr,
    "",
    "E4A229BD-4A98-4205-B5F5-09DF891811E",   // one digit short
    "E4A229BD-4A98-4205-B5F5-09DF891811E0F", // one digit too many
    "E4A229BD-4A98-4205-B5F5-09DF891811EG",  // not a hex digit
    "E4A229BD4A98-4205-B5F5-09DF891811E0-",  // a dash out of place
    "E4A229BD 4A98 4205 B5F5 09DF891811E0",
    "{E4A229BD-4A98-4205-B5F5-09DF891811E0}",
    "+4A229BD-4A98-4205-B5F5-09DF891811E0",
};

class GuidBadText : public testing::TestWithParam<const char*> {};

TEST_P(GuidBadText, BadTextsGiveTheZeroGuidAndChangeNothing) {
    const char* const text = GetParam();
    // Starts from a non-zero value, so that a failed Parse that cleared its output would be
    // noticed.
    const Guid kept("00000001-0002-0003-0004-000000000005");
    EXPECT_TRUE(Guid(text).IsNull());
    Guid out = kept;
    EXPECT_FALSE(Guid::Parse(text, &out));
    EXPECT_EQ(out, kept);
}

INSTANTIATE_TEST_SUITE_P(, GuidBadText, testing::ValuesIn(badTexts),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // The table contains a null pointer, which gets a readable name here
                             // instead of being passed on as text.
                             return TestNames::Of(info.param == nullptr ? "null" : info.param);
                         });

TEST(Guid, ParseNeedsSomewhereToWrite) {
    EXPECT_FALSE(Guid::Parse("E4A229BD-4A98-4205-B5F5-09DF891811E0", nullptr));
}

TEST(Guid, ZeroGuidAndWordsOutOfRange) {
    const Guid zero;
    EXPECT_TRUE(zero.IsNull());
    EXPECT_EQ(zero.ToString(), "00000000-0000-0000-0000-000000000000");
    EXPECT_TRUE(Guid("00000000-0000-0000-0000-000000000000").IsNull());
    Guid parsed;
    // IsNull cannot tell a rejected text from a valid all-zero one; the result of Parse can.
    EXPECT_TRUE(Guid::Parse("00000000-0000-0000-0000-000000000000", &parsed)); // zero, yet a good text
    const Guid guid("E4A229BD-4A98-4205-B5F5-09DF891811E0");
    // Indexes -1 and 4 lie just outside the range 0 to 3. This Guid has no zero word, so a 0
    // cannot have come from one of its own words.
    EXPECT_EQ(guid.GetWord(-1), 0u);
    EXPECT_EQ(guid.GetWord(4), 0u);
}

} // namespace
