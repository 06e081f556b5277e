#pragma once

#include <optional>

#include <juce_core/juce_core.h>

namespace WebAddress
{
struct Parts
{
    juce::String scheme; // lower case
    juce::String host;   // lower case, without user info and port
    int port = 0;        // as written, else 80 for http and 443 for https; -1 when not a port number

    // Scheme, host and port: where credentials may go.
    bool isSameOrigin (const Parts& other) const
    {
        return port >= 0 && scheme == other.scheme && host == other.host && port == other.port;
    }
};

// Scheme, host and port of an absolute "scheme://host/..." address; nullopt when there is no host.
std::optional<Parts> split (const juce::String& address);

bool isLoopbackHost (const juce::String& host);

// http or https with a host, printable ASCII only, and none of the quotes, spaces and shell
// metacharacters that could break out of an argument. "?", "&", "=", "#" and "%" stay allowed.
bool isSafeLink (const juce::String& address);
} // namespace WebAddress
