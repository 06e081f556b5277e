#pragma once

#include <optional>

#include <juce_core/juce_core.h>

namespace WebAddress
{
struct Parts
{
    juce::String scheme; // lower case
    juce::String host;   // lower case, without user info and port; never empty, no ':' outside brackets
    int port = 0;        // as written, else 80 for http and 443 for https
    bool hasUserInfo = false; // "user@" or "user:password@" before the host

    // Scheme, host and port: where credentials may go.
    bool isSameOrigin (const Parts& other) const
    {
        return scheme == other.scheme && host == other.host && port == other.port;
    }
};

// Scheme, host and port of an absolute "scheme://host/..." address; nullopt when there is no host
// or the port, where one is written, is not 1 to 5 digits up to 65535.
std::optional<Parts> split (const juce::String& address);

bool isLoopbackHost (const juce::String& host);

// A host (as `split` gives it) that a browser would reach on this machine or its local link:
// "localhost" and its sub-domains, and the IPv4 blocks 127/8 (loopback), 0/8 (this host) and
// 169.254/16 (link-local) in every spelling a browser reads as an address ("127.1", "0x7f000001",
// "2130706433", "0177.0.0.1", a trailing dot). A name that ends in a number but is no address
// counts too: browsers refuse it, and so do we. IPv6 literals are not judged here.
bool isLocalOnlyHost (const juce::String& host);

// http or https with a host, printable ASCII only, and none of the quotes, spaces and shell
// metacharacters that could break out of an argument. "?", "&", "=", "#" and "%" stay allowed.
// Refused as well: user info before the host (it hides the real host from a reader), a host that
// is only local (a page from the network must not reach services on this machine), a "%" in the
// host (browsers decode it) and IPv6 literals (brackets are refused whole).
bool isSafeLink (const juce::String& address);
} // namespace WebAddress
