#include "services/WebAddress.h"

namespace WebAddress
{
std::optional<Parts> split (const juce::String& address)
{
    const auto schemeEnd = address.indexOf ("://");
    if (schemeEnd <= 0)
        return std::nullopt;

    auto authority = address.substring (schemeEnd + 3);
    const auto authorityEnd = authority.indexOfAnyOf ("/?#");
    if (authorityEnd >= 0)
        authority = authority.substring (0, authorityEnd);

    auto host = authority.fromLastOccurrenceOf ("@", false, false);

    if (host.startsWithChar ('['))
        host = host.upToFirstOccurrenceOf ("]", true, false);
    else if (host.containsChar (':'))
        host = host.upToLastOccurrenceOf (":", false, false);

    if (host.isEmpty())
        return std::nullopt;

    return Parts { address.substring (0, schemeEnd).toLowerCase(), host.toLowerCase() };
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

bool isSafeLink (const juce::String& address)
{
    for (auto p = address.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c <= 0x20 || c >= 0x7f || juce::String ("\"'`<>\\{}|^$;()[]!*").containsChar (c))
            return false;
    }

    const auto parts = split (address);
    return parts.has_value() && (parts->scheme == "http" || parts->scheme == "https");
}
} // namespace WebAddress
