#include <GSRoot/ValueToStr.hpp>

#include <TestNames.hpp>
#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

struct Decimal {
    Int32 value;
    UInt32 bufferSize;
    bool fits;
    std::u16string text; // what the buffer holds afterwards
};

const Decimal decimals[] = {
    {0, 256, true, u"0"},
    {-5, 256, true, u"-5"},
    {42, 3, true, u"42"}, // exactly the digits and the NUL
    {42, 2, false, u""},  // one short
    {INT32_MAX, 11, true, u"2147483647"},
    {INT32_MIN, 12, true, u"-2147483648"},
    {INT32_MIN, 11, false, u""},
    {static_cast<Int32>(0x81060132), 256, true, u"-2130312910"},
    {0, 1, false, u""},
    {-1, 2, false, u""},
};

class ValueToStrDecimal : public testing::TestWithParam<Decimal> {};

TEST_P(ValueToStrDecimal, WritesSignedDecimalsThatFit) {
    const Decimal& c = GetParam();
    char16_t buffer[257];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(GS::valuetostr(c.value, buffer, c.bufferSize), c.fits);
    EXPECT_EQ(std::u16string(buffer), c.text);
    EXPECT_EQ(buffer[c.bufferSize], u'#') << "wrote past the given size";
}

INSTANTIATE_TEST_SUITE_P(, ValueToStrDecimal, testing::ValuesIn(decimals),
                         [](const testing::TestParamInfo<Decimal>& info) {
                             return TestNames::Of(std::to_string(info.param.value) + " in " +
                                                  std::to_string(info.param.bufferSize));
                         });

TEST(ValueToStr, NoRoomAtAllLeavesTheBufferAlone) {
    char16_t buffer[1] = {u'#'};
    EXPECT_FALSE(GS::valuetostr(7, buffer, 0));
    EXPECT_EQ(buffer[0], u'#');
    EXPECT_FALSE(GS::valuetostr(7, nullptr, 16));
}

} // namespace
