#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include <juce_core/juce_core.h>

namespace RestClient
{
inline constexpr int connectionTimeoutMs = 5000;
// Everything of one request (connecting, each redirect, the body) ends within this, well inside
// the 14 s that stopping the news thread waits.
inline constexpr int totalTimeoutMs = 10000;
inline constexpr int maxRedirects = 5;
inline constexpr size_t maxReplyBytes = 256 * 1024;
inline constexpr int maxJsonDepth = 16;

inline constexpr const char* connectionFailure = "HTTP request failed, check your internet connection";
inline constexpr const char* addressRefused = "HTTP request refused: https only, or http to this machine";
inline constexpr const char* headerRefused = "HTTP request refused: line break in a header";
inline constexpr const char* replyTooLarge = "HTTP reply larger than 262144 bytes";
inline constexpr const char* replyTooDeep = "JSON reply nested deeper than 16 levels";
inline constexpr const char* requestCancelled = "HTTP request cancelled";
} // namespace RestClient

struct RestResponse
{
    juce::Result result = juce::Result::ok();
    juce::StringPairArray headers;
    juce::var body;
    juce::String text;
    int status = 0; // 0 when no connection was made
};

struct RestRequest
{
    explicit RestRequest (const juce::String& baseAddress);

    // Sets or replaces (name compared ignoring case) a header on this request itself.
    RestRequest withHeader (const juce::String& name, const juce::String& value);

    // A copy of this request as a GET of `endpointToUse`.
    RestRequest withGetEndpoint (const juce::String& endpointToUse) const;

    RestResponse response;
    juce::URL url;
    juce::StringPairArray headers;
    juce::String verb;
    juce::String endpoint;
    juce::DynamicObject fields;
};

// Lets another thread abandon a running performRestRequest: the transfer is woken and the call
// returns at once. Once cancelled it stays cancelled.
class RestCancellation
{
public:
    void cancel();
    bool isCancelled() const noexcept { return cancelled.load(); }

private:
    friend class RestWakerRegistration;

    bool setWaker (std::function<void()> wakeTransfer);
    void clearWaker();

    std::mutex wakerMutex;
    std::function<void()> waker;
    std::atomic<bool> cancelled { false };
};

struct RestTransferOptions
{
    int connectionTimeoutMs = RestClient::connectionTimeoutMs;
    RestCancellation* cancellation = nullptr;
    int totalTimeoutMs = RestClient::totalTimeoutMs;
};

// Blocking: joins url and endpoint, sends the request through libcurl and reads a JSON reply of
// at most RestClient::maxReplyBytes, nested at most RestClient::maxJsonDepth deep, following at
// most RestClient::maxRedirects redirects, all within options.totalTimeoutMs. Stores the outcome in
// request.response and returns a copy of it. Only https addresses, or http to a loopback host, are
// contacted, redirects included; an "Authorization" header goes only to the scheme, host and port
// of the request's own address. A status other than 200 is not a failure; the caller inspects it.
// Nothing is logged.
RestResponse performRestRequest (RestRequest& request, const RestTransferOptions& options = {});

// "name: value\n" per header, in insertion order.
juce::String buildHeaderText (const juce::StringPairArray& headers);
