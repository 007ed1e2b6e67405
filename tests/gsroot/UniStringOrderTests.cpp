#include <GSRoot/Array.hpp>
#include <GSRoot/UniString.hpp>

#include <TestNames.hpp>
#include <TestPlatform.hpp>
#include <gtest/gtest.h>

#include <clocale>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using GS::UniString;

namespace {

// Written as bytes so that the two forms stay different in the source, where they would look the
// same. The "p" is no hex digit and therefore ends the escape before it.
const char* const precomposedAUmlaut = "\xC3\x84pfel"; // U+00C4
const char* const combiningAUmlaut = "A\xCC\x88pfel";  // A + U+0308, canonically the same text

// Pairs in the order a German reader puts them: the first sorts before the second.
struct OrderedPair {
    const char* before;
    const char* after;
};

const OrderedPair germanOrder[] = {
    {"Apfel", "Äpfel"}, // the accent only counts after the base letters
    {"Äpfel", "Bad"},   // "Ä" sorts with "A", not after "Z"
    {"Äpfel", "Zelt"},
    {"ähnlich", "Ahorn"}, // base letters decide first: n before o
    {"a", "A"},           // lower case first, and only after base letters and accents
    {"ebene", "Ebene"},
    {"Ebene", "Ebene 1"}, // a prefix first
    {"Ebene 1", "Ebene 2"},
    {"Öl", "Ost"},
    {"Masse", "Maße"},
    {"Übel", "Ufer"},
    {"", "A"},
};

class UniStringGermanOrder : public testing::TestWithParam<OrderedPair> {};

TEST_P(UniStringGermanOrder, FollowsGermanCollation) {
    const OrderedPair& c = GetParam();
    EXPECT_TRUE(UniString(c.before) < UniString(c.after));
    EXPECT_FALSE(UniString(c.after) < UniString(c.before));
}

INSTANTIATE_TEST_SUITE_P(, UniStringGermanOrder, testing::ValuesIn(germanOrder),
                         [](const testing::TestParamInfo<OrderedPair>& info) {
                             return TestNames::Of(std::string(info.param.before) + " < " + info.param.after);
                         });

// Strings that the collation cannot tell apart are still ordered, one way only, and never equal.
struct AlikePair {
    std::u16string left;
    std::u16string right;
};

std::vector<AlikePair> AlikePairs() {
    return {
        {UniString(precomposedAUmlaut).ToUStr(), UniString(combiningAUmlaut).ToUStr()},
        {u"ab", u"a\u0001b"}, // a control character that collation ignores
        {u"Ebene", u"Ebene\u200B"},
    };
}

UniString FromUnits(const std::u16string& text) {
    return UniString(text.c_str(), static_cast<UInt32>(text.size()));
}

class UniStringAlikePair : public testing::TestWithParam<AlikePair> {};

TEST_P(UniStringAlikePair, DistinctStringsNeverCompareEqual) {
    const UniString left = FromUnits(GetParam().left);
    const UniString right = FromUnits(GetParam().right);
    EXPECT_NE(left < right, right < left);
    EXPECT_FALSE(left < left);
    EXPECT_FALSE(right < right);
}

INSTANTIATE_TEST_SUITE_P(, UniStringAlikePair, testing::ValuesIn(AlikePairs()),
                         [](const testing::TestParamInfo<AlikePair>& info) {
                             return TestNames::Of(FromUnits(info.param.left).ToUtf8() + " / " +
                                                  FromUnits(info.param.right).ToUtf8());
                         });

TEST(UniStringOrder, SortsNamesDeterministically) {
    const char* const names[] = {"Zelt",  "Bad",     combiningAUmlaut, "apfel",   "Ahorn", precomposedAUmlaut,
                                 "Apfel", "Ebene 2", "ebene",          "Ebene 10"};
    // Digits are compared as characters, so "Ebene 10" comes before "Ebene 2". The two spellings
    // of "Äpfel" are equal for the collation, and the tie-break puts the one starting with a plain
    // "A" first.
    const char* const expected[] = {"Ahorn", "apfel", "Apfel",    combiningAUmlaut, precomposedAUmlaut,
                                    "Bad",   "ebene", "Ebene 10", "Ebene 2",        "Zelt"};
    GS::Array<UniString> list;
    for (const char* name : names) {
        list.Push(UniString(name));
    }
    // The second pass sorts a list that is already in order and must not move anything.
    for (int pass = 0; pass < 2; ++pass) {
        list.Sort([](const UniString& a, const UniString& b) { return a < b; });
        // Guards the index into expected in the loop below.
        ASSERT_EQ(list.GetSize(), std::size(expected));
        for (UInt32 i = 0; i < list.GetSize(); ++i) {
            EXPECT_EQ(list[i], expected[i]) << "position " << i;
        }
    }
}

TEST(UniStringOrder, IsSafeFromManyThreadsAndLeavesTheLocaleAlone) {
    // A null argument only asks for the locale. The answer is copied because a later setlocale
    // call may overwrite the returned text.
    const std::string localeBefore = std::setlocale(LC_ALL, nullptr);
    constexpr int nameCount = 200;
    std::vector<UniString> names;
    names.reserve(nameCount);
    for (int i = 0; i < nameCount; ++i) {
        // 7919 and 200 share no factor, so the numbers 0 to 199 each occur once in scrambled
        // order: 0, 119, 38 and so on. No two names are equal, which leaves only one correct
        // result.
        names.push_back(UniString::Printf("%s %d", i % 3 == 0 ? "Äpfel" : (i % 3 == 1 ? "apfel" : "Bad"),
                                          i * 7919 % nameCount));
    }
    // Each call fills a list of its own and only reads names, so the threads share nothing they
    // write to.
    const auto sorted = [&names] {
        GS::Array<UniString> list;
        for (const UniString& name : names) {
            list.Push(name);
        }
        list.Sort([](const UniString& a, const UniString& b) { return a < b; });
        return list;
    };
    const GS::Array<UniString> reference = sorted();
    // Sized before the threads start: each writes to its own element, and the references they hold
    // stay valid.
    std::vector<GS::Array<UniString>> results(6);
    std::vector<std::thread> threads;
    threads.reserve(results.size());
    for (auto& result : results) {
        threads.emplace_back([&result, &sorted] { result = sorted(); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const auto& result : results) {
        EXPECT_TRUE(result == reference);
    }
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), localeBefore);
}

// Where the German collations of the two systems differ (ICU's "de" on Linux, the system's "de-DE" on
// Windows), each orders the pair its own way: punctuation comes before digits and letters on both, but the
// marks are ranked differently among themselves, and so are "ß" and "SS", which differ at the third level.
struct SystemOrder {
    const char* name;
    const char* firstWithIcu; // the other one comes first on Windows
    const char* secondWithIcu;
};

void PrintTo(const SystemOrder& row, std::ostream* out) {
    *out << row.name;
}

class UniStringOrderOfTheSystem : public testing::TestWithParam<SystemOrder> {};

TEST_P(UniStringOrderOfTheSystem, DiffersAsNamed) {
    const UniString icuFirst(GetParam().firstWithIcu);
    const UniString icuSecond(GetParam().secondWithIcu);
    const UniString& first = TestPlatform::IsWindows ? icuSecond : icuFirst;
    const UniString& second = TestPlatform::IsWindows ? icuFirst : icuSecond;
    EXPECT_TRUE(first < second);
    EXPECT_FALSE(second < first);
}

INSTANTIATE_TEST_SUITE_P(UniStringOrder, UniStringOrderOfTheSystem,
                         testing::Values(SystemOrder{"space_and_hyphen", "Ebene 1", "Ebene-1"},
                                         SystemOrder{"exclamation_mark_and_apostrophe", "!Ebene", "'Ebene"},
                                         SystemOrder{"capital_SS_and_sharp_s", "SS", "ß"}),
                         [](const testing::TestParamInfo<SystemOrder>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
