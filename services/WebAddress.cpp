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
    juce::String portText;

    if (host.startsWithChar ('['))
    {
        portText = host.fromFirstOccurrenceOf ("]", false, false);
        host = host.upToFirstOccurrenceOf ("]", true, false);
    }
    else if (host.containsChar (':'))
    {
        portText = host.fromLastOccurrenceOf (":", true, false);
        host = host.upToLastOccurrenceOf (":", false, false);
    }

    if (host.isEmpty())
        return std::nullopt;

    const auto scheme = address.substring (0, schemeEnd).toLowerCase();
    int port = scheme == "https" ? 443 : scheme == "http" ? 80 : 0;

    if (portText.isNotEmpty())
    {
        const auto digits = portText.substring (1);
        const bool isPort = portText.startsWithChar (':') && digits.isNotEmpty() && digits.length() <= 5
                         && digits.containsOnly ("0123456789") && digits.getIntValue() <= 65535;
        port = isPort ? digits.getIntValue() : -1;
    }

    return Parts { scheme, host.toLowerCase(), port };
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
