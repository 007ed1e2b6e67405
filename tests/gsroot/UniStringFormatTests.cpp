/*
 * Pins down what UniString::Printf makes of a format and its arguments by comparing the finished
 * text as UTF-8. The argument's own type decides how a number is printed, while the conversion
 * letter decides whether the argument fits. Three outcomes are told apart: a fitting argument is
 * printed, an unfitting one is used up without output, and an unknown conversion is copied and
 * uses none. The tables hold results, so their Printf calls have all run before the first
 * comparison.
 */
#include <GSRoot/UniString.hpp>
#include <GSRoot/ValueToStr.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using GS::UniString;

namespace {

// The field what only names the row in a failure message, since actual is already formatted when
// the row is built.
struct FormatCase {
    const char* what;
    UniString actual;
    const char* expected;
};

TEST(UniStringPrintf, FormatsEachConversion) {
    const UniString name("Ebene Ä");
    const char16_t* utf16 = u"Öl";
    // The variable gives the null its type, so it is passed as UTF-8 text.
    const char* nullText = nullptr;
    // The argument's width counts: -1 through %u gives 4294967295 as an int but 65535 as an Int16.
    // Likewise UINT64_MAX stays positive through %d, and 0x81060132 as an Int32 is 2164654386 -
    // 4294967296 = -2130312910.
    const std::vector<FormatCase> cases = {
        {"UTF-8 text", UniString::Printf("Kombination \"%s\"", "Keller"), "Kombination \"Keller\""},
        {"a UniString", UniString::Printf("%s!", name), "Ebene Ä!"},
        {"UTF-16 text", UniString::Printf("[%s]", utf16), "[Öl]"},
        {"a UniString format with umlauts", UniString::Printf(UniString("Fehler Code: %s"), "-5"),
         "Fehler Code: -5"},
        {"negative int", UniString::Printf("%d", -5), "-5"},
        {"%i", UniString::Printf("%i", 42), "42"},
        {"short", UniString::Printf("%d", static_cast<short>(-300)), "-300"},
        {"most negative 64-bit", UniString::Printf("%d", INT64_MIN), "-9223372036854775808"},
        {"largest unsigned 64-bit through %d", UniString::Printf("%d", UINT64_MAX), "18446744073709551615"},
        {"host code as signed", UniString::Printf("%d", static_cast<Int32>(0x81060132)), "-2130312910"},
        {"unsigned", UniString::Printf("%u", 7u), "7"},
        {"negative int through %u", UniString::Printf("%u", -1), "4294967295"},
        {"negative short through %u", UniString::Printf("%u", static_cast<Int16>(-1)), "65535"},
        {"length modifiers", UniString::Printf("%ld/%lld/%zu", 3L, -4LL, std::size_t{5}), "3/-4/5"},
        {"percent", UniString::Printf("100%% sicher"), "100% sicher"},
        {"several in order", UniString::Printf("%s=%d, %s=%u", "a", 1, name, 2u), "a=1, Ebene Ä=2"},
        {"no conversions", UniString::Printf("nur Text"), "nur Text"},
        {"empty format", UniString::Printf(""), ""},
        {"surplus arguments", UniString::Printf("%d", 1, 2, "drei"), "1"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(c.actual.ToUtf8(), c.expected) << c.what;
    }
    EXPECT_EQ(UniString::Printf("%s", nullText), "") << "a null text";
}

// Nothing undefined: a conversion without a fitting argument yields nothing and the rest goes on.
TEST(UniStringPrintf, ToleratesMissingAndMismatchedArguments) {
    // In "%d|%d" with 1.5 and 7, the double goes to the first conversion and prints nothing, so 7
    // still reaches the second. Were it not used up, the later arguments would shift.
    const std::vector<FormatCase> cases = {
        {"missing argument", UniString::Printf("%d und %s", 5), "5 und "},
        {"no arguments at all", UniString::Printf("a%sb%dc"), "abc"},
        {"text for %d", UniString::Printf("[%d]", "zwölf"), "[]"},
        {"number for %s", UniString::Printf("[%s]", 42), "[]"},
        {"double for %d, still used up", UniString::Printf("%d|%d", 1.5, 7), "|7"},
        {"text for %u", UniString::Printf("%u", UniString("x")), ""},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(c.actual.ToUtf8(), c.expected) << c.what;
    }
}

// What is not a conversion stays as typed and uses no argument.
TEST(UniStringPrintf, CopiesUnknownConversionsAsTyped) {
    // In "%5d|%d" the first part takes no argument, which leaves 8 for the second. In "%l%%d" the
    // "%l" is copied, "%%" becomes one percent sign and the "d" is plain text, so 3 is never used.
    const std::vector<FormatCase> cases = {
        {"unknown letter", UniString::Printf("%x %d", 7), "%x 7"},
        {"width", UniString::Printf("%5d|%d", 8), "%5d|8"},
        {"trailing percent", UniString::Printf("100%"), "100%"},
        {"trailing modifier", UniString::Printf("a%l"), "a%l"},
        {"percent before umlaut", UniString::Printf("%Ä%s", "x"), "%Äx"},
        {"modifier before percent", UniString::Printf("%l%%d", 3), "%l%d"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(c.actual.ToUtf8(), c.expected) << c.what;
    }
}

TEST(UniStringPrintf, TakesTheBufferOfValueToStr) {
    char16_t buffer[256];
    // Asserted rather than expected, because the buffer is read below and holds nothing defined if
    // the call fails.
    ASSERT_TRUE(GS::valuetostr(static_cast<Int32>(0x8106012D), buffer, 256));
    EXPECT_EQ(UniString::Printf("Fehler Code: %s", UniString(buffer)), "Fehler Code: -2130312915");
    // The bare buffer must give the same text as the UniString built from it.
    EXPECT_EQ(UniString::Printf("Fehler Code: %s", buffer), "Fehler Code: -2130312915");
}

} // namespace
