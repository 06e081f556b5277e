#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <juce_core/juce_core.h>

// A small HTTP/1.1 server on 127.0.0.1 (port chosen by the system) for tests. Each connection
// carries one request, answered by the handler; the server records every request. Stalling and
// trickling replies end when the client goes away or the server is destroyed, and in any case
// after maxConnectionLifetimeMs.
class LoopbackHttpServer
{
public:
    static constexpr int maxConnectionLifetimeMs = 30000;

    struct Request
    {
        juce::String method;
        juce::String target; // path and query as sent
        juce::StringArray headerLines; // "Name: value", in the order received
        juce::StringPairArray headers; // names compared ignoring case
        juce::String body;
    };

    struct Reply
    {
        enum class Kind
        {
            complete,     // status line, headers, whole body, close
            stall,        // nothing at all, connection held open
            stallAfterHeaders, // status line and headers without a length, then nothing
            trickle,      // status line and headers, then one body byte per trickleIntervalMs
            closeAtOnce   // connection closed without a reply
        };

        Kind kind = Kind::complete;
        int status = 200;
        std::string body;
        juce::String contentType { "application/json" };
        juce::StringArray extraHeaderLines;
        int trickleIntervalMs = 20;

        static Reply json (std::string text, int status = 200);
        static Reply redirect (const juce::String& location, int status = 302);
        static Reply of (Kind kind);
    };

    using Handler = std::function<Reply (const Request&)>;

    explicit LoopbackHttpServer (Handler handlerToUse);
    ~LoopbackHttpServer();

    int getPort() const noexcept { return port; }
    juce::String getBaseUrl() const; // "http://127.0.0.1:<port>"

    std::vector<Request> getRequests() const;
    int getRequestCount() const;

private:
    void acceptLoop();
    void serve (int connection);
    bool readRequest (int connection, Request& request);
    void sendReply (int connection, const Reply& reply);
    bool waitUntilClientGoneOrStopped (int connection, int timeoutMs);

    Handler handler;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping { false };

    mutable std::mutex mutex;
    std::vector<Request> requests;
    std::vector<std::thread> connectionThreads;
    std::thread acceptThread;

    JUCE_DECLARE_NON_COPYABLE (LoopbackHttpServer)
};

// A loopback port on which nothing listens: connecting to it is refused.
class ClosedLoopbackPort
{
public:
    ClosedLoopbackPort();
    ~ClosedLoopbackPort();

    int getPort() const noexcept { return port; }
    juce::String getBaseUrl() const;

private:
    int socketHandle = -1;
    int port = 0;

    JUCE_DECLARE_NON_COPYABLE (ClosedLoopbackPort)
};
