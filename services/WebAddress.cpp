#include "services/WebAddress.h"

namespace WebAddress
{
namespace
{
constexpr juce::uint64 noNumber = ~(juce::uint64) 0;

// One dot-separated part as a browser reads it: "0x" hex, leading-zero octal, else decimal.
// Values above 32 bits are capped at 2^32 (too large for any part); noNumber when not a number.
juce::uint64 ipv4PartValue (juce::String part)
{
    int radix = 10;
    if (part.startsWithIgnoreCase ("0x"))
    {
        radix = 16;
        part = part.substring (2);
    }
    else if (part.length() > 1 && part.startsWithChar ('0'))
    {
        radix = 8;
        part = part.substring (1);
    }
    else if (part.isEmpty())
    {
        return noNumber;
    }

    const auto digits = juce::String ("0123456789abcdef").substring (0, radix);
    constexpr juce::uint64 cap = (juce::uint64) 1 << 32;
    juce::uint64 value = 0;

    for (auto p = part.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto digit = digits.indexOfChar (juce::CharacterFunctions::toLowerCase (*p));
        if (digit < 0)
            return noNumber;
        value = juce::jmin (value * (juce::uint64) radix + (juce::uint64) digit, cap);
    }
    return value;
}

// Whether a browser takes the host for an IPv4 address: its last label is a number.
bool endsInANumber (const juce::StringArray& labels)
{
    const auto& last = labels[labels.size() - 1];
    return (last.isNotEmpty() && last.containsOnly ("0123456789")) || ipv4PartValue (last) != noNumber;
}

// The address such a host stands for, as a browser computes it; nullopt when it is none.
std::optional<juce::uint32> ipv4Address (const juce::StringArray& labels)
{
    if (labels.size() > 4)
        return std::nullopt;

    juce::uint64 address = 0;
    for (int i = 0; i < labels.size(); ++i)
    {
        const auto value = ipv4PartValue (labels[i]);
        const bool last = i == labels.size() - 1;
        // The last part fills the bytes the others left: "127.1" is 127.0.0.1.
        const auto limit = last ? (juce::uint64) 1 << (8 * (5 - labels.size())) : (juce::uint64) 256;
        if (value == noNumber || value >= limit)
            return std::nullopt;
        address = last ? (address << (8 * (5 - labels.size()))) | value : (address << 8) | value;
    }
    return (juce::uint32) address;
}
} // namespace

std::optional<Parts> split (const juce::String& address)
{
    const auto schemeEnd = address.indexOf ("://");
    if (schemeEnd <= 0)
        return std::nullopt;

    auto authority = address.substring (schemeEnd + 3);
    const auto authorityEnd = authority.indexOfAnyOf ("/?#");
    if (authorityEnd >= 0)
        authority = authority.substring (0, authorityEnd);

    const bool hasUserInfo = authority.containsChar ('@');
    auto host = authority.fromLastOccurrenceOf ("@", false, false);
    juce::String portText;

    if (host.startsWithChar ('['))
    {
        portText = host.fromFirstOccurrenceOf ("]", false, false);
        host = host.upToFirstOccurrenceOf ("]", true, false);
    }
    else if (host.containsChar (':'))
    {
        // The first colon ends the host: "http://:80:127.0.0.1/" has no host at all, whatever a
        // cut at the last colon would make of it.
        portText = host.fromFirstOccurrenceOf (":", true, false);
        host = host.upToFirstOccurrenceOf (":", false, false);
    }

    if (host.isEmpty())
        return std::nullopt;

    const auto scheme = address.substring (0, schemeEnd).toLowerCase();
    int port = scheme == "https" ? 443 : scheme == "http" ? 80 : 0;

    if (portText.isNotEmpty())
    {
        const auto digits = portText.substring (1);
        if (! portText.startsWithChar (':') || digits.isEmpty() || digits.length() > 5
            || ! digits.containsOnly ("0123456789") || digits.getIntValue() > 65535)
            return std::nullopt;
        port = digits.getIntValue();
    }

    return Parts { scheme, host.toLowerCase(), port, hasUserInfo };
}

bool isLoopbackHost (const juce::String& host)
{
    if (host == "localhost" || host == "[::1]" || host == "::1")
        return true;

    const auto octets = juce::StringArray::fromTokens (host, ".", {});
    if (octets.size() != 4 || octets[0] != "127")
        return false;

    for (const auto& octet : octets)
        if (octet.isEmpty() || octet.length() > 3 || ! octet.containsOnly ("0123456789") || octet.getIntValue() > 255)
            return false;

    return true;
}

bool isLocalOnlyHost (const juce::String& host)
{
    // "localhost." and "127.0.0.1." are the same hosts; more dots are refused alike.
    auto name = host.toLowerCase();
    while (name.endsWithChar ('.'))
        name = name.dropLastCharacters (1);

    if (name == "localhost" || name.endsWith (".localhost"))
        return true;

    const auto labels = juce::StringArray::fromTokens (name, ".", {});
    if (labels.isEmpty() || ! endsInANumber (labels))
        return false;

    const auto address = ipv4Address (labels);
    if (! address.has_value())
        return true;

    const auto firstByte = *address >> 24;
    return firstByte == 127 || firstByte == 0 || (*address >> 16) == 0xa9fe;
}

bool isSafeLink (const juce::String& address)
{
    for (auto p = address.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c <= 0x20 || c >= 0x7f || juce::String ("\"'`<>\\{}|^$;()[]!*").containsChar (c))
            return false;
    }

    const auto parts = split (address);
    return parts.has_value() && (parts->scheme == "http" || parts->scheme == "https") && ! parts->hasUserInfo
        && ! parts->host.containsChar ('%') && ! isLocalOnlyHost (parts->host);
}
} // namespace WebAddress
