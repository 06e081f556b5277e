#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
constexpr int pollSliceMs = 20;
constexpr int requestReadTimeoutMs = 5000;
constexpr size_t maxRequestBytes = 64 * 1024;

int boundLoopbackSocket (int& portOut)
{
    const auto handle = ::socket (AF_INET, SOCK_STREAM, 0);
    if (handle < 0)
        return -1;

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = 0;

    socklen_t length = sizeof (address);
    if (::bind (handle, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || ::getsockname (handle, reinterpret_cast<sockaddr*> (&address), &length) != 0)
    {
        ::close (handle);
        return -1;
    }

    portOut = ntohs (address.sin_port);
    return handle;
}

bool sendAll (int connection, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto sent = ::send (connection, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= (size_t) sent;
    }
    return true;
}

const char* reasonPhrase (int status)
{
    switch (status)
    {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default:  return "Status";
    }
}
} // namespace

//==============================================================================
LoopbackHttpServer::Reply LoopbackHttpServer::Reply::json (std::string text, int statusToUse)
{
    Reply reply;
    reply.status = statusToUse;
    reply.body = std::move (text);
    return reply;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::redirect (const juce::String& location, int statusToUse)
{
    Reply reply;
    reply.status = statusToUse;
    reply.contentType = "text/plain";
    reply.extraHeaderLines.add ("Location: " + location);
    return reply;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::of (Kind kindToUse)
{
    Reply reply;
    reply.kind = kindToUse;
    return reply;
}

//==============================================================================
LoopbackHttpServer::LoopbackHttpServer (Handler handlerToUse)
    : handler (std::move (handlerToUse))
{
    listener = boundLoopbackSocket (port);
    jassert (listener >= 0);

    if (listener >= 0 && ::listen (listener, 16) == 0)
        acceptThread = std::thread ([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    stopping = true;

    if (acceptThread.joinable())
        acceptThread.join();

    if (listener >= 0)
        ::close (listener);

    std::vector<std::thread> threads;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        threads.swap (connectionThreads);
    }

    for (auto& thread : threads)
        thread.join();
}

juce::String LoopbackHttpServer::getBaseUrl() const
{
    return "http://127.0.0.1:" + juce::String (port);
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::getRequests() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return requests;
}

int LoopbackHttpServer::getRequestCount() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return (int) requests.size();
}

void LoopbackHttpServer::acceptLoop()
{
    while (! stopping)
    {
        pollfd entry { listener, POLLIN, 0 };
        if (::poll (&entry, 1, pollSliceMs) <= 0)
            continue;

        const auto connection = ::accept (listener, nullptr, nullptr);
        if (connection < 0)
            continue;

        const std::lock_guard<std::mutex> lock (mutex);
        connectionThreads.emplace_back ([this, connection] {
            serve (connection);
            ::close (connection);
        });
    }
}

void LoopbackHttpServer::serve (int connection)
{
    Request request;
    if (! readRequest (connection, request))
        return;

    {
        const std::lock_guard<std::mutex> lock (mutex);
        requests.push_back (request);
    }

    sendReply (connection, handler (request));
}

bool LoopbackHttpServer::readRequest (int connection, Request& request)
{
    std::string received;
    size_t headEnd = std::string::npos;
    size_t contentLength = 0;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) requestReadTimeoutMs;

    for (;;)
    {
        if (headEnd == std::string::npos)
        {
            headEnd = received.find ("\r\n\r\n");

            if (headEnd != std::string::npos)
            {
                const auto lines = juce::StringArray::fromLines (juce::String (received.substr (0, headEnd)));
                const auto requestLine = juce::StringArray::fromTokens (lines[0], " ", {});
                request.method = requestLine[0];
                request.target = requestLine[1];

                for (int i = 1; i < lines.size(); ++i)
                {
                    request.headerLines.add (lines[i]);
                    request.headers.set (lines[i].upToFirstOccurrenceOf (":", false, false).trim(),
                                         lines[i].fromFirstOccurrenceOf (":", false, false).trim());
                }

                contentLength = (size_t) request.headers["Content-Length"].getLargeIntValue();
            }
        }

        if (headEnd != std::string::npos && received.size() >= headEnd + 4 + contentLength)
        {
            request.body = juce::String (received.substr (headEnd + 4, contentLength));
            return true;
        }

        if (stopping || received.size() > maxRequestBytes || juce::Time::getMillisecondCounter() > deadline)
            return false;

        pollfd entry { connection, POLLIN, 0 };
        if (::poll (&entry, 1, pollSliceMs) <= 0)
            continue;

        char buffer[4096];
        const auto got = ::recv (connection, buffer, sizeof (buffer), 0);
        if (got <= 0)
            return false;

        received.append (buffer, (size_t) got);
    }
}

void LoopbackHttpServer::sendReply (int connection, const Reply& reply)
{
    using Kind = Reply::Kind;

    if (reply.kind == Kind::closeAtOnce)
        return;

    if (reply.kind == Kind::stall)
    {
        waitUntilClientGoneOrStopped (connection, maxConnectionLifetimeMs);
        return;
    }

    juce::String head;
    head << "HTTP/1.1 " << reply.status << " " << reasonPhrase (reply.status) << "\r\n"
         << "Content-Type: " << reply.contentType << "\r\n"
         << "Connection: close\r\n";

    // Without a length the client waits for the close that never comes.
    if (reply.kind != Kind::stallAfterHeaders)
        head << "Content-Length: " << (juce::int64) reply.body.size() << "\r\n";

    for (const auto& line : reply.extraHeaderLines)
        head << line << "\r\n";

    head << "\r\n";

    if (! sendAll (connection, head.toRawUTF8(), head.getNumBytesAsUTF8()))
        return;

    switch (reply.kind)
    {
        case Kind::complete:
            sendAll (connection, reply.body.data(), reply.body.size());
            // Let the client read everything before the socket closes.
            waitUntilClientGoneOrStopped (connection, 1000);
            return;

        case Kind::stallAfterHeaders:
            waitUntilClientGoneOrStopped (connection, maxConnectionLifetimeMs);
            return;

        case Kind::trickle:
        {
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) maxConnectionLifetimeMs;

            for (const auto byte : reply.body)
            {
                if (! sendAll (connection, &byte, 1)
                    || waitUntilClientGoneOrStopped (connection, reply.trickleIntervalMs)
                    || juce::Time::getMillisecondCounter() > deadline)
                    return;
            }
            return;
        }

        case Kind::stall:
        case Kind::closeAtOnce:
            return;
    }
}

// True when the client closed its side or the server is stopping; false when the time ran out.
bool LoopbackHttpServer::waitUntilClientGoneOrStopped (int connection, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! stopping)
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (now >= deadline)
            return false;

        pollfd entry { connection, POLLIN, 0 };
        const auto ready = ::poll (&entry, 1, juce::jmin (pollSliceMs, (int) (deadline - now)));

        if (ready > 0)
        {
            char buffer[1024];
            if (::recv (connection, buffer, sizeof (buffer), MSG_DONTWAIT) <= 0)
                return true;
        }
    }

    return true;
}

//==============================================================================
ClosedLoopbackPort::ClosedLoopbackPort()
    : socketHandle (boundLoopbackSocket (port))
{
    // Bound but not listening: the port stays ours and every connection to it is refused.
    jassert (socketHandle >= 0);
}

ClosedLoopbackPort::~ClosedLoopbackPort()
{
    if (socketHandle >= 0)
        ::close (socketHandle);
}

juce::String ClosedLoopbackPort::getBaseUrl() const
{
    return "http://127.0.0.1:" + juce::String (port);
}
