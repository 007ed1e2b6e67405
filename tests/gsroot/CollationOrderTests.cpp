// CollationOrder must give exactly the order of UniString::operator<, on text it orders by primary weights
// and on text it hands to the collator's sort keys.
#include <GSRoot/Array.hpp>
#include <GSRoot/CollationOrder.hpp>
#include <GSRoot/UniString.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using GS::UniString;

namespace {

// Positions in the order CollationOrder gives.
std::vector<UniString> Ordered(const std::vector<UniString>& strings) {
    std::vector<const UniString*> pointers;
    pointers.reserve(strings.size());
    for (const UniString& string : strings)
        pointers.push_back(&string);
    std::vector<UInt32> order(strings.size());
    GS::CollationOrder(pointers.data(), static_cast<UInt32>(strings.size()), order.data());
    std::vector<UniString> ordered;
    ordered.reserve(order.size());
    for (const UInt32 position : order)
        ordered.push_back(strings[position]);
    return ordered;
}

// Every neighbour in order: none before the one ahead of it.
void ExpectInOperatorOrder(const std::vector<UniString>& ordered) {
    for (std::size_t i = 1; i < ordered.size(); ++i)
        ASSERT_FALSE(ordered[i] < ordered[i - 1])
            << "\"" << ordered[i].ToUtf8() << "\" after \"" << ordered[i - 1].ToUtf8() << "\"";
}

// Random text from `alphabet`, one to `longest` characters, each string once.
std::vector<UniString> RandomStrings(const std::u16string& alphabet, std::size_t count, std::size_t longest,
                                     unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> length(1, longest);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::vector<std::u16string> texts;
    for (std::size_t i = 0; i < count; ++i) {
        std::u16string text;
        for (std::size_t n = length(random); n > 0; --n)
            text.push_back(alphabet[pick(random)]);
        texts.push_back(text);
    }
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    std::shuffle(texts.begin(), texts.end(), random);
    std::vector<UniString> strings;
    strings.reserve(texts.size());
    for (const std::u16string& text : texts)
        strings.emplace_back(text.c_str(), static_cast<UInt32>(text.size()));
    return strings;
}

// Every Latin-1 character but the middle dot, which makes a contraction with "L".
std::u16string LatinAlphabet() {
    std::u16string alphabet;
    for (char16_t c = 0x01; c <= 0xFF; ++c) {
        if (c != u'\u00B7')
            alphabet.push_back(c);
    }
    return alphabet;
}

// Letters that names are made of, the accented ones and the sharp s, so that strings share long stretches
// that only accents, case or "ss" against "ß" tell apart.
const std::u16string NameLetters = u"aAäÄeEoOöÖsSßuUüÜ 1";

TEST(CollationOrder, OrdersLatinTextAsOperatorLess) {
    for (const unsigned seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        ExpectInOperatorOrder(Ordered(RandomStrings(LatinAlphabet(), 4000, 4, seed)));
        ExpectInOperatorOrder(Ordered(RandomStrings(NameLetters, 3000, 8, seed)));
    }
}

// A character beyond Latin-1, or one of a contraction, sends every string to the collator's sort keys.
TEST(CollationOrder, OrdersOtherTextAsOperatorLess) {
    ExpectInOperatorOrder(Ordered(RandomStrings(NameLetters + u"ΩωЖж€–\u0308", 3000, 6, 3)));
    ExpectInOperatorOrder(Ordered(RandomStrings(NameLetters + u"lL\u00B7", 3000, 6, 4)));
}

TEST(CollationOrder, TellsApartWhatOnlyAccentsCaseOrCodeUnitsSeparate) {
    const std::vector<UniString> strings = {"Äpfel",
                                            "apfel",
                                            "Apfel",
                                            "äpfel",
                                            "Masse",
                                            "Maße",
                                            "MASSE",
                                            "",
                                            "a",
                                            "A",
                                            "Ebene",
                                            "ebene",
                                            UniString(u"Ebene\u00AD"),
                                            UniString(u"Eb\u00ADene"),
                                            UniString(u"A\u0308pfel")};
    ExpectInOperatorOrder(Ordered(strings));
}

TEST(CollationOrder, SortByCollationMovesWholeElements) {
    struct Named {
        int number;
        UniString name;
    };
    GS::Array<Named> array;
    for (const char* name : {"Übersicht 2", "Zimmer", "Übersicht 10", "Außenanlagen", "Ärztehaus"})
        array.Push(Named{static_cast<int>(array.GetSize()), UniString(name)});
    GS::SortByCollation(array, [](const Named& element) -> const UniString& { return element.name; });
    std::vector<std::string> names;
    std::vector<int> numbers;
    for (const Named& element : array) {
        names.push_back(element.name.ToUtf8());
        numbers.push_back(element.number);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Ärztehaus", "Außenanlagen", "Übersicht 10", "Übersicht 2",
                                               "Zimmer"}));
    EXPECT_EQ(numbers, (std::vector<int>{4, 3, 2, 0, 1}));
}

} // namespace
