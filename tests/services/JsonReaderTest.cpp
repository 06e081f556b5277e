/*
 * Tests JsonReader::parse, which turns a byte range into a juce::var tree under a nesting limit
 * and reports a Status. The local parse wrapper fixes that limit at 16 unless a test passes
 * another, so 16 levels parse and 17 give tooDeep. Every refused document must leave the result
 * void rather than a partial tree, and an empty or blank text is ok with a void result.
 */
#include <gtest/gtest.h>

#include "services/JsonReader.h"
#include "support/HostileDocuments.h"

namespace
{
JsonReader::Outcome parse (const std::string& text, juce::var& result, int maxDepth = 16)
{
    return JsonReader::parse (text.data(), text.size(), maxDepth, result);
}
} // namespace

TEST (JsonReader, BuildsTheVarTreeWithTheFrameworksNumberKinds)
{
    juce::var result;
    // Integers that fit int become int and wider ones int64, while one beyond 64 bits falls back
    // to double; 2147483648 is one past the int maximum.
    ASSERT_EQ (parse ("\xef\xbb\xbf [1, 2147483648, -3000000000, 18446744073709551621, 1.5, true, null, \"s\\u00e9\","
                      " {\"a\": {\"b\": [ ]}}]",
                      result).status,
               JsonReader::Status::ok);

    ASSERT_TRUE (result.isArray());
    ASSERT_EQ (result.size(), 9);
    EXPECT_TRUE (result[0].isInt());
    EXPECT_TRUE (result[1].isInt64());
    EXPECT_EQ ((juce::int64) result[2], -3000000000LL);
    EXPECT_TRUE (result[3].isDouble());
    EXPECT_DOUBLE_EQ ((double) result[4], 1.5);
    EXPECT_TRUE (result[5].isBool());
    EXPECT_TRUE (result[6].isVoid());
    EXPECT_EQ (result[7].toString(), juce::String (juce::CharPointer_UTF8 ("s\xc3\xa9")));
    EXPECT_TRUE (result[8]["a"]["b"].isArray());

    // Nothing at all is no document, but no error either.
    for (const auto* empty : { "", "  \r\n" })
    {
        EXPECT_EQ (parse (empty, result).status, JsonReader::Status::ok);
        EXPECT_TRUE (result.isVoid());
    }
}

TEST (JsonReader, RefusesHostileAndBrokenText)
{
    // The size passed is the string's length, so the zero byte case hands all 7 bytes to the
    // reader instead of stopping at the zero. Unclosed braces are expected to give invalid and
    // unclosed brackets tooDeep.
    const struct
    {
        const char* label;
        std::string text;
        JsonReader::Status status;
    } cases[] = {
        { "minus quote, then 80000 levels", HostileDocuments::jsonMinusQuoteThenDeepNesting(), JsonReader::Status::invalid },
        { "17 levels", std::string (17, '[') + std::string (17, ']'), JsonReader::Status::tooDeep },
        { "100000 levels", std::string (100000, '{'), JsonReader::Status::invalid },
        { "100000 arrays", std::string (100000, '['), JsonReader::Status::tooDeep },
        { "a scalar", "5", JsonReader::Status::invalid },
        { "trailing text", "[1] x", JsonReader::Status::invalid },
        { "zero byte inside", std::string ("[1]\0[2]", 7), JsonReader::Status::invalid },
        { "invalid UTF-8 in a string", "[\"\xff\x3e\"]", JsonReader::Status::invalid },
        { "number beyond double", "[1e400]", JsonReader::Status::invalid },
        { "NaN", "[NaN]", JsonReader::Status::invalid },
        { "single quotes", "['a']", JsonReader::Status::invalid },
        { "empty property name", "{\"\": 1}", JsonReader::Status::invalid },
        { "cut short", "[{\"id\": 1,", JsonReader::Status::invalid },
    };

    for (const auto& c : cases)
    {
        juce::var result;
        EXPECT_EQ (parse (c.text, result).status, c.status) << c.label;
        // Even after a refusal the result must stay void.
        EXPECT_TRUE (result.isVoid()) << c.label;
    }

    juce::var sixteen;
    // Sixteen levels is the deepest the default limit of 16 accepts.
    EXPECT_EQ (parse (std::string (16, '[') + std::string (16, ']'), sixteen).status, JsonReader::Status::ok);
}
