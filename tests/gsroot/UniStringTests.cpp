#include "MemoryProbe.hpp"

#include <GSRoot/UniString.hpp>

#include <TestNames.hpp>
#include <TestPlatform.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using GS::UniString;

namespace {

std::u16string Units(const UniString& string) {
    // Takes the length from the string instead of stopping at a NUL, so a wrong length or a stray
    // NUL shows up in a comparison.
    return std::u16string(string.ToUStr(), string.GetLength());
}

struct Utf8Text {
    const char* utf8;
    std::u16string utf16;
};

const Utf8Text utf8Texts[] = {
    {"", u""},
    {"Ebene 1", u"Ebene 1"},
    {"Äpfel, Öl, Übel, Maß", u"Äpfel, Öl, Übel, Maß"},
    {"Grundriss \xF0\x9F\x8F\xA0 EG", u"Grundriss \U0001F3E0 EG"}, // outside the BMP: a surrogate pair
    {"\xE2\x82\xAC 5", u"\u20AC 5"},
};

class UniStringUtf8 : public testing::TestWithParam<Utf8Text> {};

TEST_P(UniStringUtf8, Utf8RoundTripsThroughUtf16) {
    const Utf8Text& c = GetParam();
    const UniString string(c.utf8);
    EXPECT_EQ(Units(string), c.utf16);
    EXPECT_EQ(string.GetLength(), c.utf16.size());
    EXPECT_EQ(string.ToUtf8(), c.utf8);
    EXPECT_EQ(UniString(c.utf16.c_str()).ToUtf8(), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(, UniStringUtf8, testing::ValuesIn(utf8Texts),
                         TestNames::ByMember<&Utf8Text::utf8>());

struct InvalidUtf8 {
    std::string utf8;
    std::u16string utf16;
};

const InvalidUtf8 invalidUtf8Texts[] = {
    {"\xFF", u"\uFFFD"},           {"a\xC3", u"a\uFFFD"}, // a sequence cut off at the end
    {"\xC3(", u"\uFFFD("},                                // a lead byte without its continuation
    {"x\x80y", u"x\uFFFDy"},                              // a stray continuation byte
    {"\xC0\xAF", u"\uFFFD\uFFFD"},                        // an overlong encoding of '/'
};

class UniStringInvalidUtf8 : public testing::TestWithParam<InvalidUtf8> {};

TEST_P(UniStringInvalidUtf8, InvalidTextBecomesReplacementCharacters) {
    const InvalidUtf8& c = GetParam();
    EXPECT_EQ(Units(UniString::FromUtf8(c.utf8.data(), c.utf8.size())), c.utf16);
}

INSTANTIATE_TEST_SUITE_P(, UniStringInvalidUtf8, testing::ValuesIn(invalidUtf8Texts),
                         TestNames::ByMember<&InvalidUtf8::utf8>());

// An encoded surrogate is not UTF-8 and becomes replacement characters: ICU writes one for each of its three
// bytes, Windows (wine 8 here) one for the lead byte and one for the rest.
TEST(UniString, EncodedSurrogateBecomesReplacementCharactersAsTheSystemCountsThem) {
    const std::u16string expected = TestPlatform::IsWindows ? u"\uFFFD\uFFFD" : u"\uFFFD\uFFFD\uFFFD";
    EXPECT_EQ(Units(UniString::FromUtf8("\xED\xA0\x80", 3)), expected);
}

TEST(UniString, LoneSurrogatesBecomeReplacementCharacters) {
    const char16_t loneSurrogates[] = {u'a', 0xD800, u'b', 0xDC00, 0};
    EXPECT_EQ(UniString(loneSurrogates).ToUtf8(), "a\xEF\xBF\xBD"
                                                  "b\xEF\xBF\xBD");
}

// A buffer of the caller's: the text fits with its NUL, or the buffer holds an empty text and the call fails.
struct Utf8Copy {
    const char16_t* text;
    std::size_t bufferSize;
    bool fits;
    std::string expected;
};

const char16_t loneSurrogate[] = {u'a', 0xD800, 0};
const Utf8Copy utf8Copies[] = {
    {u"", 1, true, ""},
    {u"Wände", 7, true, "W\xC3\xA4nde"}, // 6 bytes and the NUL
    {u"Wände", 6, false, ""},            // one byte short
    {u"Wände", 5, false, ""},            // the umlaut would be cut
    {u"\U0001F3E0", 5, true, "\xF0\x9F\x8F\xA0"},
    {loneSurrogate, 5, true, "a\xEF\xBF\xBD"},
};

class UniStringUtf8Copy : public testing::TestWithParam<Utf8Copy> {};

TEST_P(UniStringUtf8Copy, CopiesUtf8IntoABufferOnlyWhenItFits) {
    const Utf8Copy& c = GetParam();
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(UniString(c.text).CopyUtf8(buffer, c.bufferSize), c.fits);
    EXPECT_EQ(std::string(buffer), c.expected);
    EXPECT_EQ(buffer[c.bufferSize], 'x') << "wrote past the buffer";
}

INSTANTIATE_TEST_SUITE_P(, UniStringUtf8Copy, testing::ValuesIn(utf8Copies),
                         [](const testing::TestParamInfo<Utf8Copy>& info) {
                             return TestNames::Of(UniString(info.param.text).ToUtf8()) + "_in_" +
                                    std::to_string(info.param.bufferSize);
                         });

TEST(UniString, CopiesUtf8IntoNoBuffer) {
    EXPECT_FALSE(UniString("a").CopyUtf8(nullptr, 4));
}

TEST(UniString, LengthsCountNulsWhereTheCallerGivesThem) {
    // Given a length, the NUL in the middle is an ordinary character; without one the text would
    // end at "a".
    const UniString fromUtf8 = UniString::FromUtf8("a\0b", 3);
    EXPECT_EQ(fromUtf8.GetLength(), 3u);
    EXPECT_EQ(fromUtf8.ToUtf8(), std::string("a\0b", 3));
    const UniString fromUtf16(u"x\0y", 3);
    EXPECT_EQ(fromUtf16.GetLength(), 3u);
    // The terminator stands behind the counted units, at the index equal to the length.
    EXPECT_EQ(fromUtf16.ToUStr()[3], u'\0');
}

TEST(UniString, NullAndEmptyGiveAUsableEmptyString) {
    // Typed variables pick the UTF-8 or the UTF-16 constructor; a bare nullptr would not say which
    // is meant.
    const char* nullUtf8 = nullptr;
    const char16_t* nullUtf16 = nullptr;
    for (const UniString& empty :
         {UniString(), UniString(nullUtf8), UniString(nullUtf16), UniString(""), UniString(u""),
          UniString(nullUtf16, 0), UniString::FromUtf8(nullptr, 0)}) {
        EXPECT_TRUE(empty.IsEmpty());
        EXPECT_EQ(empty.GetLength(), 0u);
        // Asserted, because the next line reads through the pointer.
        ASSERT_NE(empty.ToUStr(), nullptr);
        EXPECT_EQ(empty.ToUStr()[0], u'\0');
        EXPECT_EQ(empty.ToUtf8(), "");
        EXPECT_TRUE(empty == "");
        // A null text counts as the empty text in comparisons as well.
        EXPECT_TRUE(empty == nullUtf8);
    }
}

TEST(UniString, CopiesAreIndependentAndMovesLeaveEmpty) {
    MemoryProbe probe;
    {
        UniString original("Ebene");
        UniString copy(original);
        copy += UniString(" 2");
        EXPECT_EQ(original, "Ebene");
        EXPECT_EQ(copy, "Ebene 2");

        UniString assigned("alt");
        assigned = original;
        // Going through a reference makes source and target the same object. An assignment that
        // let go of its old text before taking the new one would lose it here.
        const auto& sameObject = assigned;
        assigned = sameObject; // self-assignment keeps the contents
        EXPECT_EQ(assigned, "Ebene");

        UniString moved(std::move(copy));
        EXPECT_EQ(moved, "Ebene 2");
        EXPECT_TRUE(copy.IsEmpty()); // NOLINT(bugprone-use-after-move): the moved-from state is under test
        // A string that was moved from still has to give a readable empty text, not null.
        EXPECT_NE(copy.ToUStr(), nullptr);

        original = std::move(moved);
        EXPECT_EQ(original, "Ebene 2");
        EXPECT_TRUE(moved.IsEmpty()); // NOLINT(bugprone-use-after-move): the moved-from state is under test
    }
    EXPECT_EQ(probe.LiveAllocationsAdded(), 0);
}

TEST(UniString, AppendGrowsAndTakesItselfAsTail) {
    UniString text("ab");
    // Source and target are the same object, so the old text must stay readable until it has been
    // copied behind itself. The length goes from 2 to 4 and then to 8.
    text.Append(text);
    EXPECT_EQ(text, "abab");
    text += text;
    EXPECT_EQ(text, "abababab");

    UniString long_;
    // A thousand single-unit appends force the text to grow repeatedly; the checks below look at
    // the last unit and at the terminator behind it.
    for (int i = 0; i < 1000; ++i) {
        long_ += UniString(u"\u00C4");
    }
    EXPECT_EQ(long_.GetLength(), 1000u);
    EXPECT_EQ(long_.ToUStr()[999], u'\u00C4');
    EXPECT_EQ(long_.ToUStr()[1000], u'\0');

    EXPECT_EQ(UniString("Fehler: ") + UniString("-5"), "Fehler: -5");
}

TEST(UniString, FailedGrowthLeavesTheTextAlone) {
    MemoryProbe probe;
    UniString text("Ebene");
    const UniString tail(" mit einem Namen, der nicht mehr in den Block passt");
    GS::FailNthAllocation(1);
    EXPECT_THROW(text.Append(tail), GS::OutOfMemoryException);
    EXPECT_EQ(text, "Ebene");

    // A copy shares the text; the change that would give it a text of its own fails, and both stay.
    UniString copy(tail);
    GS::FailNthAllocation(1);
    EXPECT_THROW(copy.Append(UniString("!")), GS::OutOfMemoryException);
    GS::FailNthAllocation(0);
    EXPECT_EQ(copy, tail);
    EXPECT_EQ(copy.ToUStr(), tail.ToUStr());
}

// Copies share one block until one of them changes: each change is the changed string's alone, and the
// block goes with the last string that holds it.
TEST(UniString, CopiesShareTheirTextUntilOneChanges) {
    struct Case {
        const char* what;
        std::function<void(UniString&)> change;
        const char* changed;
    };
    // Each change is applied to one of three strings that share a block. Appending a string to
    // itself is the delicate one, as the shared text is read while the string moves to a block of
    // its own.
    const Case cases[] = {
        {"append", [](UniString& s) { s.Append(UniString(" 2")); }, "Ebene 2"},
        {"append to itself", [](UniString& s) { s += s; }, "EbeneEbene"},
        {"assign a text", [](UniString& s) { s = UniString("Dach"); }, "Dach"},
        {"assign the empty text", [](UniString& s) { s = UniString(); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryProbe probe;
        {
            const UniString original("Ebene");
            UniString copy(original);
            UniString assigned;
            assigned = original;
            EXPECT_EQ(copy.ToUStr(), original.ToUStr()) << "a copy shares the block";
            // Three strings and one live block: the copies added none, and neither did the empty
            // string before it was assigned to.
            EXPECT_EQ(probe.LiveAllocationsAdded(), 1);
            c.change(copy);
            EXPECT_EQ(copy, c.changed);
            EXPECT_EQ(original, "Ebene");
            EXPECT_EQ(assigned, "Ebene");
        }
        // Checked after the scope, when the strings are gone. A holder counted twice would leave a
        // block behind here.
        EXPECT_EQ(probe.LiveAllocationsAdded(), 0);
    }
}

// The count of a block's holders is kept across threads: copies made and dropped at once on several
// threads neither free the text early nor keep it.
TEST(UniString, CopiesOnSeveralThreadsReleaseTheTextOnce) {
    MemoryProbe probe;
    {
        const UniString shared("Erdgeschoss");
        std::vector<std::thread> threads;
        threads.reserve(4);
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&shared] {
                // Each round collects 16 copies, changes the last and drops them all. As 20000 /
                // 16 = 1250 without a remainder, the vector is empty when the thread ends.
                std::vector<UniString> held;
                held.reserve(16);
                for (int i = 0; i < 20000; ++i) {
                    held.push_back(shared);
                    if (held.size() == 16) {
                        held.back().Append(
                            UniString(" Nord")); // the one that changes takes a block of its own
                        // A failed ASSERT only returns from this lambda, so it ends the one thread
                        // and the others carry on.
                        ASSERT_EQ(held.front(), "Erdgeschoss");
                        held.clear();
                    }
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(shared, "Erdgeschoss");
        // With the threads joined, only the string shared still holds the block. A lost decrement
        // would show after the scope, a surplus one as a text freed too early.
        EXPECT_EQ(probe.LiveAllocationsAdded(), 1);
    }
    EXPECT_EQ(probe.LiveAllocationsAdded(), 0);
}

// A length the string cannot hold is refused before anything is read or written.
TEST(UniString, TooLongATextThrowsInsteadOfBeingCut) {
    // One more unit for the NUL would wrap this length to 0 in 32 bits. The other two are 2^31,
    // one more than a signed 32-bit number holds. The literals are only a few units long, so the
    // refusal must come before any reading.
    EXPECT_THROW(UniString(u"abc", 0xFFFFFFFFu), GS::OutOfMemoryException);
    EXPECT_THROW(UniString(u"abc", 0x80000000u), GS::OutOfMemoryException);
    EXPECT_THROW(UniString::FromUtf8("abc", std::size_t{1} << 31), GS::OutOfMemoryException);
}

std::size_t AvailableMemoryBytes() {
    std::ifstream info("/proc/meminfo");
    std::string key;
    std::size_t kilobytes = 0;
    // Reads a name and a number per line and skips the rest, such as the unit. If the file or the
    // entry is missing the result is 0, and the caller skips its test.
    while (info >> key >> kilobytes) {
        if (key == "MemAvailable:")
            return kilobytes * 1024;
        info.ignore(256, '\n');
    }
    return 0;
}

// 805 million code units: their UTF-8 size does not fit into 32 bits, and a surrogate pair stands across the
// 2^28th unit, where the conversion goes on in a new piece. It used to come back empty.
TEST(UniString, Utf8OfATextBeyond32BitSizes) {
    // The finished text takes 1.5 GiB as UTF-16 and 1.25 GiB as UTF-8. While it doubles, the old
    // and the new block can exist side by side.
    constexpr std::size_t neededBytes = std::size_t{4} << 30;
    if (AvailableMemoryBytes() < neededBytes)
        GTEST_SKIP() << "needs 4 GiB of free memory";
    const char16_t pattern[] = {0xD83D, 0xDE00, u'a'}; // "😀a": a pair at every 3k-th unit
    // The pattern has no NUL at its end, so the length must be given.
    UniString text(pattern, 3);
    // Each round doubles the text, from 3 units to 3 * 2^28 = 805306368.
    for (int doubling = 0; doubling < 28; ++doubling)
        text.Append(text);
    ASSERT_EQ(text.GetLength(), 3u << 28);
    // 2^28 - 1 is divisible by 3, so a repetition of the pattern starts there: the pair's first
    // half is the last unit before the cut and its second half the first one after it.
    ASSERT_EQ(text[(1u << 28) - 1], 0xD83D) << "a pair across the cut";
    const std::string utf8 = text.ToUtf8();
    // Three units become five bytes, four for the pair and one for the "a".
    ASSERT_EQ(utf8.size(), std::size_t{5} << 28);
    // 89478485 full repetitions lie before the cut, which puts the pair at byte 447392425. The
    // comparison starts one repetition earlier and covers three.
    const std::size_t aroundTheCut = std::size_t{5} * (((1u << 28) - 1) / 3);
    EXPECT_EQ(utf8.substr(aroundTheCut - 5, 15), "\xF0\x9F\x98\x80"
                                                 "a"
                                                 "\xF0\x9F\x98\x80"
                                                 "a"
                                                 "\xF0\x9F\x98\x80"
                                                 "a");
    EXPECT_EQ(utf8.substr(utf8.size() - 5), "\xF0\x9F\x98\x80"
                                            "a");
}

struct Utf8Equality {
    const char* string;
    const char* utf8;
    bool equal;
};

const Utf8Equality utf8Equalities[] = {
    {"Ebene", "Ebene", true},
    {"Ebene", "Eben", false},
    {"Eben", "Ebene", false},
    {"Ebene", "ebene", false},
    {"", "", true},
    {"", "x", false},
    {"Äpfel", "Äpfel", true},
    {"Äpfel", "Apfel", false},
    {"Ebene Ä", "Ebene Ö", false},
    {"a\xFF", "a\xFF", true}, // both sides decode to the same replacement
};

class UniStringUtf8Equality : public testing::TestWithParam<Utf8Equality> {};

TEST_P(UniStringUtf8Equality, EqualityWithUtf8Text) {
    const Utf8Equality& c = GetParam();
    const UniString string(c.string);
    EXPECT_EQ(string == c.utf8, c.equal);
    EXPECT_EQ(c.utf8 == string, c.equal);
    EXPECT_EQ(string != c.utf8, !c.equal);
    EXPECT_EQ(c.utf8 != string, !c.equal);
    EXPECT_EQ(string == UniString(c.utf8), c.equal);
}

INSTANTIATE_TEST_SUITE_P(, UniStringUtf8Equality, testing::ValuesIn(utf8Equalities),
                         [](const testing::TestParamInfo<Utf8Equality>& info) {
                             return TestNames::Of(std::string(info.param.string) + " / " + info.param.utf8);
                         });

struct CaseFolding {
    const char* left;
    const char* right;
    bool equal;
};

// ICU folds case fully, so "ß" is "ss" without regard to case; Windows maps case one character at a time and
// "ß" stays a letter of its own.
const CaseFolding caseFoldings[] = {
    {"Ebene", "EBENE", true},   {"Maße", "MASSE", !TestPlatform::IsWindows},
    {"Äpfel", "äPFEL", true},   {"Äpfel", "Apfel", false},
    {"Ebene", "Ebenen", false}, {"", "", true},
};

class UniStringCaseFolding : public testing::TestWithParam<CaseFolding> {};

TEST_P(UniStringCaseFolding, CaseInsensitiveEqualityFoldsAsTheSystemDoes) {
    const CaseFolding& c = GetParam();
    EXPECT_EQ(UniString(c.left).IsEqualIgnoringCase(c.right), c.equal);
    EXPECT_EQ(UniString(c.right).IsEqualIgnoringCase(c.left), c.equal);
}

INSTANTIATE_TEST_SUITE_P(, UniStringCaseFolding, testing::ValuesIn(caseFoldings),
                         [](const testing::TestParamInfo<CaseFolding>& info) {
                             return TestNames::Of(std::string(info.param.left) + " / " + info.param.right);
                         });

TEST(UniString, HashFollowsEquality) {
    // Equal strings must have equal hashes, whichever encoding they were built from, or a hash
    // table would miss them.
    EXPECT_EQ(UniString("Ebene").GetHashCode(), UniString(u"Ebene").GetHashCode());
    // No hash can promise different values for different texts. These fixed pairs only pin down
    // that case and the order of the units enter into it.
    EXPECT_NE(UniString("Ebene").GetHashCode(), UniString("ebene").GetHashCode());
    EXPECT_NE(UniString("ab").GetHashCode(), UniString("ba").GetHashCode());
}

} // namespace
