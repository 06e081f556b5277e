#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "services/UntrustedText.h"

TEST (UntrustedText, LeadingNumbersAreReadWithoutOverflow)
{
    const struct
    {
        const char* text;
        std::optional<int> asInt;
        std::optional<double> asDouble;
    } cases[] = {
        { "42", 42, 42.0 },
        { "  -7px", -7, -7.0 },
        { "+3", 3, 3.0 },
        { "wide", 0, 0.0 },
        { "", 0, 0.0 },
        { "-", 0, 0.0 },
        // One sign at most.
        { "--5", 0, 0.0 },
        { "+-5", 0, 0.0 },
        { "-+5", 0, 0.0 },
        { "++5", 0, 0.0 },
        { " --9223372036854775808", 0, 0.0 },
        { "--1e400", 0, 0.0 },
        { "-9223372036854775808", std::nullopt, -9223372036854775808.0 },
        { "0.9", 0, 0.9 },
        { "1e3", 1, 1000.0 },
        { "2147483647", 2147483647, 2147483647.0 },
        { "-2147483648", std::numeric_limits<int>::min(), -2147483648.0 },
        { "2147483648", std::nullopt, 2147483648.0 },
        { "99999999999", std::nullopt, 99999999999.0 },
        { "18446744073709551621", std::nullopt, 18446744073709551621.0 },
        { "1e9999999999", 1, std::nullopt },
        { "1e4294967297", 1, std::nullopt },
        { "-1e400", -1, std::nullopt },
        { "1e-400", 1, 0.0 },
        { "0.0000001e-320", 0, 0.0 },
        // Exponents near the limits of a 64-bit integer, with the mantissa's own exponent on top.
        { "1000e9223372036854775807", 1000, std::nullopt },
        { "123e9223372036854775806", 123, std::nullopt },
        { "1e9223372036854775807", 1, std::nullopt },
        { "-5e9223372036854775807", -5, std::nullopt },
        { "0.001e-9223372036854775807", 0, 0.0 },
        { "-0.01e-9223372036854775807", 0, -0.0 },
        { "12e-9223372036854775807", 12, 0.0 },
        { "1e-9223372036854775808", 1, 0.0 },
        { "1e99999999999999999999", 1, std::nullopt },
        { "1e-99999999999999999999", 1, 0.0 },
        { "nan", 0, std::nullopt },
        { "inf", 0, std::nullopt },
        { "-infinity", 0, std::nullopt },
        { "\xc3\xa9", 0, 0.0 },
    };

    for (const auto& c : cases)
    {
        const auto text = juce::String (juce::CharPointer_UTF8 (c.text));
        EXPECT_EQ (UntrustedText::leadingInt (text), c.asInt) << c.text;
        EXPECT_EQ (UntrustedText::leadingDouble (text), c.asDouble) << c.text;
    }
}

TEST (UntrustedText, WholeIntegersOnly)
{
    EXPECT_EQ (UntrustedText::wholeInt ("42"), 42);
    EXPECT_EQ (UntrustedText::wholeInt (" -42 "), -42);
    for (auto* text :
         { "", "-", "--5", "+-5", "1.9", "42x", "4 2", "1-2", "2147483648", "18446744073709551621", "nan", "true" })
        EXPECT_EQ (UntrustedText::wholeInt (text), std::nullopt) << text;
}

TEST (UntrustedText, InvalidUtf8BecomesReplacementCharacters)
{
    const auto text = [] (const char* bytes, size_t size) { return UntrustedText::fromUtf8 (bytes, size); };
    const juce::String replacement = juce::String::charToString (0xfffd);

    EXPECT_EQ (text ("ab", 2), "ab");
    EXPECT_EQ (text ("Caf\xc3\xa9", 5), juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9")));
    EXPECT_EQ (text ("\xf0\x9f\x8e\xb8", 4).length(), 1);
    EXPECT_EQ (text ("a\xff\x3e", 3), "a" + replacement + ">");
    EXPECT_EQ (text ("a\xc3", 2), "a" + replacement);          // cut short at the end of the bytes
    EXPECT_EQ (text ("\xe2\x82", 2), replacement + replacement);
    EXPECT_EQ (text ("\xc0\xaf", 2), replacement + replacement); // overlong
    EXPECT_EQ (text ("\xed\xa0\x80", 3).length(), 3);           // surrogate
    EXPECT_EQ (text ("a\0b", 3), "a");
}
