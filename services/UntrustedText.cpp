#include "services/UntrustedText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace UntrustedText
{
namespace
{
bool isBlank (juce::juce_wchar c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The text as ASCII from its first non-blank character up to the first character that cannot
// belong to a number; a number never needs more.
std::string numberPrefix (const juce::String& text, const char* allowed)
{
    std::string ascii;
    auto p = text.getCharPointer();
    while (! p.isEmpty() && isBlank (*p))
        ++p;

    for (; ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == 0 || c >= 0x80 || std::strchr (allowed, (int) c) == nullptr)
            break;
        ascii += (char) c;
    }
    return ascii;
}

struct Parsed
{
    const char* stop;
    std::errc error;
    bool negative;
};

template <typename Number>
Parsed parseSigned (const std::string& ascii, Number& value)
{
    auto begin = ascii.data();
    const auto end = ascii.data() + ascii.size();
    const bool negative = begin != end && *begin == '-';

    if (begin != end && (*begin == '+' || *begin == '-'))
        ++begin;

    // One sign at most: from_chars would take a second '-' itself, and negating its smallest
    // value overflows.
    if (begin != end && (*begin == '+' || *begin == '-'))
        return { nullptr, std::errc {}, negative };

    const auto [stop, error] = std::from_chars (begin, end, value);
    return { stop == begin ? nullptr : stop, error, negative };
}

// Whether a decimal number that double cannot hold is too small rather than too large: its
// decimal exponent, counted from its first significant digit, is negative.
bool isTooSmall (const std::string& ascii)
{
    const auto mantissaEnd = ascii.find_first_of ("eE");
    const auto mantissa = ascii.substr (0, mantissaEnd);
    const auto point = std::min (mantissa.find ('.'), mantissa.size());
    const auto firstSignificant = mantissa.find_first_of ("123456789");

    if (firstSignificant == std::string::npos)
        return true;

    long long exponent = firstSignificant < point ? (long long) (point - firstSignificant) - 1
                                                  : -(long long) (firstSignificant - point);

    if (mantissaEnd != std::string::npos)
    {
        long long written = 0;
        const auto parsed = parseSigned (ascii.substr (mantissaEnd + 1), written);
        // The mantissa's own exponent is at most its length either way, so a written exponent
        // beyond that decides alone; it is also never added where the sum could overflow.
        if (parsed.error == std::errc::result_out_of_range || written > (long long) mantissa.size())
            return parsed.negative;
        exponent += parsed.negative ? -written : written;
    }

    return exponent < 0;
}
} // namespace

std::optional<int> leadingInt (const juce::String& text)
{
    long long value = 0;
    const auto parsed = parseSigned (numberPrefix (text, "+-0123456789"), value);

    if (parsed.stop == nullptr)
        return 0;

    if (parsed.error == std::errc::result_out_of_range)
        return std::nullopt;

    if (parsed.negative)
        value = -value;

    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;

    return (int) value;
}

std::optional<double> leadingDouble (const juce::String& text)
{
    const auto ascii = numberPrefix (text, "+-0123456789.eEinfatyINFATY");
    double value = 0.0;
    const auto parsed = parseSigned (ascii, value);

    if (parsed.stop == nullptr)
        return 0.0;

    if (parsed.error == std::errc::result_out_of_range)
    {
        if (! isTooSmall (ascii.substr (0, (size_t) (parsed.stop - ascii.data()))))
            return std::nullopt;
        value = 0.0;
    }

    if (! std::isfinite (value))
        return std::nullopt;

    return parsed.negative ? -value : value;
}

std::optional<int> wholeInt (const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto ascii = numberPrefix (trimmed, "+-0123456789");

    long long value = 0;
    const auto parsed = parseSigned (ascii, value);

    if (ascii.empty() || (int) ascii.size() != trimmed.length() || parsed.stop != ascii.data() + ascii.size())
        return std::nullopt;

    return leadingInt (trimmed);
}

juce::String fromUtf8 (const char* data, size_t numBytes)
{
    static constexpr char replacement[] = "\xef\xbf\xbd";

    const auto* bytes = reinterpret_cast<const juce::uint8*> (data);
    std::string clean;
    clean.reserve (numBytes);
    size_t i = 0;

    while (i < numBytes && bytes[i] != 0)
    {
        const auto lead = bytes[i];
        size_t length = 0;
        juce::uint32 codePoint = 0, minimum = 0;

        if (lead < 0x80)                      { length = 1; codePoint = lead; }
        else if (lead >= 0xc2 && lead < 0xe0) { length = 2; codePoint = lead & 0x1fu; minimum = 0x80; }
        else if (lead >= 0xe0 && lead < 0xf0) { length = 3; codePoint = lead & 0x0fu; minimum = 0x800; }
        else if (lead >= 0xf0 && lead < 0xf5) { length = 4; codePoint = lead & 0x07u; minimum = 0x10000; }

        bool valid = length > 0 && numBytes - i >= length;

        for (size_t k = 1; valid && k < length; ++k)
        {
            valid = (bytes[i + k] & 0xc0) == 0x80;
            codePoint = (codePoint << 6) | (bytes[i + k] & 0x3fu);
        }

        valid = valid && codePoint >= minimum && codePoint <= 0x10ffff && (codePoint < 0xd800 || codePoint > 0xdfff);

        if (valid)
            clean.append (data + i, length);
        else
            clean.append (replacement);

        i += valid ? length : 1;
    }

    if (clean.size() > (size_t) std::numeric_limits<int>::max())
        return {};

    return juce::String::fromUTF8 (clean.data(), (int) clean.size());
}
} // namespace UntrustedText
