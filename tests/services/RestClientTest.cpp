/*
 * Runs RestClient against a loopback HTTP server that records each request it receives and answers
 * through a per-test handler. The tests cover header text, joining endpoints to the base, and what
 * reaches the wire. They also cover redirect limits, credential stripping across origins, the
 * refusal texts for bad addresses, headers and oversized or deeply nested replies, and
 * cancellation from another thread. Each refusal or failure is told apart by comparing the error
 * message with a RestClient constant. The second RestTransferOptions field is a cancellation
 * pointer and the third an overall deadline.
 */
#include <future>

#include <gtest/gtest.h>

#include "services/RestClient.h"
#include "support/LoopbackHttpServer.h"

namespace
{
using Reply = LoopbackHttpServer::Reply;

// Short enough for the time-out cases; libcurl rounds it up to whole seconds.
constexpr int shortTimeoutMs = 1000;

// Builds depth opening brackets followed by as many closing ones; depth 3 gives "[[[]]]".
std::string nestedArrays (int depth)
{
    return std::string ((size_t) depth, '[') + std::string ((size_t) depth, ']');
}

// Copies the base request as a GET of endpoint via withGetEndpoint and performs it, so tests need
// only a URL.
RestResponse get (const juce::String& base, const juce::String& endpoint, const RestTransferOptions& options = {})
{
    auto request = RestRequest (base).withGetEndpoint (endpoint);
    return performRestRequest (request, options);
}
} // namespace

TEST (RestClient, HeaderTextListsEachHeaderInInsertionOrder)
{
    RestRequest request ("https://example.invalid");
    // A request with no headers yields an empty string, not a lone newline.
    EXPECT_EQ (buildHeaderText (request.headers), "");

    request.withHeader ("Content-Type", "application/json");
    request.withHeader ("User-Agent", "Tallowfen/1.2.1");
    request.withHeader ("Authorization", "Basic abc");
    EXPECT_EQ (buildHeaderText (request.headers),
               "Content-Type: application/json\nUser-Agent: Tallowfen/1.2.1\nAuthorization: Basic abc\n");

    // A name that differs only in case replaces the earlier value in its original position and
    // keeps the first spelling.
    request.withHeader ("content-type", "text/plain");
    EXPECT_EQ (buildHeaderText (request.headers),
               "Content-Type: text/plain\nUser-Agent: Tallowfen/1.2.1\nAuthorization: Basic abc\n");

    // withGetEndpoint returns a modified copy; the checks below show that the source request keeps
    // an empty verb and endpoint.
    const auto copy = request.withGetEndpoint ("news");
    EXPECT_EQ (copy.verb, "GET");
    EXPECT_EQ (copy.endpoint, "news");
    EXPECT_TRUE (request.verb.isEmpty());
    EXPECT_TRUE (request.endpoint.isEmpty());
}

TEST (RestClient, EndpointJoinsTheBaseWithOneSlashUnlessItStartsWithTwo)
{
    LoopbackHttpServer server ([] (const auto&) { return Reply::json ("[]"); });

    // A leading slash on the endpoint and a trailing one on the base collapse to one, but an
    // endpoint starting with two slashes keeps both.
    const struct
    {
        const char* basePath;
        const char* endpoint;
        const char* expectedTarget;
    } cases[] = {
        { "/api", "/news", "/api/news" },
        { "/api/", "news", "/api/news" },
        { "/api/", "/news", "/api/news" },
        { "/api/", "//news", "/api//news" },
    };

    for (const auto& c : cases)
    {
        const auto response = get (server.getBaseUrl() + c.basePath, c.endpoint);
        EXPECT_TRUE (response.result.wasOk()) << response.result.getErrorMessage();
        EXPECT_EQ (server.getRequests().back().target, c.expectedTarget) << c.basePath << " + " << c.endpoint;
    }
}

TEST (RestClient, HeadersVerbAndJsonFieldsReachTheWire)
{
    LoopbackHttpServer server ([] (const auto&) { return Reply::json ("{\"ok\": true}"); });

    RestRequest request (server.getBaseUrl());
    request.withHeader ("Content-Type", "application/json");
    request.withHeader ("User-Agent", "Tallowfen/1.2.1");
    request.withHeader ("Authorization", "Basic dXNlcjpwYXNz");

    auto getRequest = request.withGetEndpoint ("news");
    const auto response = performRestRequest (getRequest);

    ASSERT_TRUE (response.result.wasOk()) << response.result.getErrorMessage();
    EXPECT_EQ (response.status, 200);
    EXPECT_TRUE ((bool) response.body.getProperty ("ok", false));
    EXPECT_EQ (response.headers["Content-Type"], "application/json");
    EXPECT_EQ (response.headers["Connection"], "close");

    auto received = server.getRequests().back();
    EXPECT_EQ (received.method, "GET");
    EXPECT_EQ (received.headers["Content-Type"], "application/json");
    EXPECT_EQ (received.headers["User-Agent"], "Tallowfen/1.2.1");
    EXPECT_EQ (received.headers["Authorization"], "Basic dXNlcjpwYXNz");

    // Position of the first raw header line whose name matches case-insensitively, or -1; used to
    // check that the wire order follows insertion order.
    const auto indexOf = [&received] (const char* name) {
        for (int i = 0; i < received.headerLines.size(); ++i)
            if (received.headerLines[i].startsWithIgnoreCase (juce::String (name) + ":"))
                return i;
        return -1;
    };
    EXPECT_LT (indexOf ("Content-Type"), indexOf ("User-Agent"));
    EXPECT_LT (indexOf ("User-Agent"), indexOf ("Authorization"));

    RestRequest post (server.getBaseUrl());
    // Verb and endpoint are set directly; the fields travel as a JSON body, as the parse below
    // confirms.
    post.verb = "POST";
    post.endpoint = "items";
    post.fields.setProperty ("name", "drive");
    post.fields.setProperty ("level", 0.25);
    ASSERT_TRUE (performRestRequest (post).result.wasOk());

    received = server.getRequests().back();
    EXPECT_EQ (received.method, "POST");
    const auto sent = juce::JSON::parse (received.body);
    EXPECT_EQ (sent.getProperty ("name", {}).toString(), "drive");
    EXPECT_DOUBLE_EQ ((double) sent.getProperty ("level", {}), 0.25);
}

TEST (RestClient, FollowsAtMostFiveRedirectsAndOnlyToAllowedAddresses)
{
    // The last path segment counts the hops left, so hop/2 redirects to hop/1, then hop/0, which
    // answers "[1]".
    LoopbackHttpServer server ([] (const LoopbackHttpServer::Request& request) {
        if (request.target.endsWith ("away"))
            return Reply::redirect ("http://example.invalid/news");
        if (request.target.endsWith ("other-scheme"))
            return Reply::redirect ("ftp://127.0.0.1/news");

        const auto hopsLeft = request.target.fromLastOccurrenceOf ("/", false, false).getIntValue();
        if (hopsLeft > 0)
            return Reply::redirect ("/hop/" + juce::String (hopsLeft - 1));
        return Reply::json ("[1]");
    });

    // hop/5 makes six requests: five redirects and the final reply.
    const auto fiveHops = get (server.getBaseUrl(), "hop/5");
    EXPECT_TRUE (fiveHops.result.wasOk()) << fiveHops.result.getErrorMessage();
    EXPECT_EQ (fiveHops.status, 200);
    EXPECT_EQ (fiveHops.text, "[1]");

    const auto sixHops = get (server.getBaseUrl(), "hop/6");
    EXPECT_TRUE (sixHops.result.failed());
    EXPECT_EQ (sixHops.result.getErrorMessage(), RestClient::connectionFailure);
    // The second call requests hop/6 through hop/1, six requests; the redirect from hop/1 is left
    // unfollowed, adding to the six from the first call.
    EXPECT_EQ (server.getRequestCount(), 6 + 6); // the sixth redirect is not followed

    // A redirect off loopback, or to another scheme, is refused as an address instead of being
    // reported as a connection failure.
    EXPECT_EQ (get (server.getBaseUrl(), "away").result.getErrorMessage(), RestClient::addressRefused);
    EXPECT_EQ (get (server.getBaseUrl(), "other-scheme").result.getErrorMessage(), RestClient::addressRefused);
}

TEST (RestClient, ConnectionFailuresGiveTheFailureTextAndNoBody)
{
    // Nothing listening, a server that never answers and one that hangs up at once must all give
    // the same failure text.
    ClosedLoopbackPort closed;
    LoopbackHttpServer stalling ([] (const auto&) { return Reply::of (Reply::Kind::stall); });
    LoopbackHttpServer hangingUp ([] (const auto&) { return Reply::of (Reply::Kind::closeAtOnce); });

    for (const auto& base : { closed.getBaseUrl(), stalling.getBaseUrl(), hangingUp.getBaseUrl() })
    {
        SCOPED_TRACE (base);
        const auto response = get (base, "news", { shortTimeoutMs, nullptr });

        EXPECT_TRUE (response.result.failed());
        EXPECT_EQ (response.result.getErrorMessage(), RestClient::connectionFailure);
        EXPECT_EQ (response.status, 0);
        EXPECT_TRUE (response.body.isVoid());
        EXPECT_TRUE (response.text.isEmpty());
    }
}

TEST (RestClient, RepliesThatAreNotJsonOrEmptyKeepTheirTextAndStatus)
{
    LoopbackHttpServer server ([] (const LoopbackHttpServer::Request& request) {
        if (request.target.endsWith ("error"))
        {
            // A 500 with an HTML body: the status and text are kept, but the result fails with a
            // message other than connectionFailure.
            auto reply = Reply::json ("<html>Server error</html>", 500);
            reply.contentType = "text/html";
            return reply;
        }
        return Reply::json ("");
    });

    const auto errorPage = get (server.getBaseUrl(), "error");
    EXPECT_EQ (errorPage.status, 500);
    EXPECT_EQ (errorPage.text, "<html>Server error</html>");
    EXPECT_TRUE (errorPage.result.failed());
    EXPECT_NE (errorPage.result.getErrorMessage(), RestClient::connectionFailure);
    EXPECT_TRUE (errorPage.body.isVoid());

    // An empty 200 reply is a success with a void body.
    const auto empty = get (server.getBaseUrl(), "empty");
    EXPECT_EQ (empty.status, 200);
    EXPECT_TRUE (empty.result.wasOk());
    EXPECT_TRUE (empty.text.isEmpty());
    EXPECT_TRUE (empty.body.isVoid());
}

TEST (RestClient, OversizedAndDeeplyNestedRepliesAreRefusedBeforeParsing)
{
    // The size cases are exact: two bytes of opening bracket and quote plus maxReplyBytes - 4 x's
    // plus two closing bytes make exactly maxReplyBytes, and the next case is one byte longer.
    // Brackets inside a JSON string, even after an escaped quote, do not count as nesting.
    const struct
    {
        const char* label;
        std::string body;
        const char* error; // nullptr: accepted
    } cases[] = {
        { "at the size cap", "[\"" + std::string (RestClient::maxReplyBytes - 4, 'x') + "\"]", nullptr },
        { "one byte over", "[\"" + std::string (RestClient::maxReplyBytes - 3, 'x') + "\"]", RestClient::replyTooLarge },
        { "16 levels", nestedArrays (16), nullptr },
        { "17 levels", nestedArrays (17), RestClient::replyTooDeep },
        { "100000 levels", nestedArrays (100000), RestClient::replyTooDeep },
        { "brackets in strings", "[\"" + std::string (40, '[') + "\\\"{{{{\"]", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        LoopbackHttpServer server ([&c] (const auto&) { return Reply::json (c.body); });
        const auto response = get (server.getBaseUrl(), "news");

        // The status is still 200 on refusal, since the reply arrived and only its content is
        // rejected.
        EXPECT_EQ (response.status, 200);

        if (c.error == nullptr)
        {
            EXPECT_TRUE (response.result.wasOk()) << response.result.getErrorMessage();
            EXPECT_TRUE (response.body.isArray());
        }
        else
        {
            EXPECT_EQ (response.result.getErrorMessage(), c.error);
            EXPECT_TRUE (response.body.isVoid());
        }
    }
}

TEST (RestClient, OnlyHttpsOrLoopbackHttpIsContactedAndHeadersCannotBreakLines)
{
    LoopbackHttpServer server ([] (const auto&) { return Reply::json ("[]"); });
    const auto port = juce::String (server.getPort());

    for (const auto& base : { "ftp://127.0.0.1:" + port, juce::String ("file:///etc/passwd"),
                              "http://example.invalid:" + port, "http://127.0.0.1.example.invalid:" + port,
                              "127.0.0.1:" + port, "http://127.0.0.1:" + port + "/a\r\nX-Injected: 1",
                              "http://:" + port + ":127.0.0.1", "http://127.0.0.1:" + port + "x" })
    {
        const auto response = get (base, "news");
        EXPECT_EQ (response.result.getErrorMessage(), RestClient::addressRefused) << base;
    }

    // Any CR or LF in a header value gives headerRefused.
    for (const auto& value : { "a\r\nX-Injected: 1", "a\nb", "a\rb" })
    {
        RestRequest request (server.getBaseUrl());
        request.withHeader ("Authorization", value);
        auto getRequest = request.withGetEndpoint ("news");
        EXPECT_EQ (performRestRequest (getRequest).result.getErrorMessage(), RestClient::headerRefused);
    }

    // None of the refused requests reached the server.
    EXPECT_EQ (server.getRequestCount(), 0);

    // The name localhost counts as loopback over plain http.
    EXPECT_TRUE (get ("http://localhost:" + port, "news").result.wasOk());
    EXPECT_EQ (server.getRequestCount(), 1);
}

TEST (RestClient, CancellingFromAnotherThreadEndsAStalledOrTricklingRequest)
{
    // A long body keeps the trickling transfer running when the cancel arrives.
    auto trickle = Reply::of (Reply::Kind::trickle);
    trickle.body = "[\"" + std::string (100000, 'x') + "\"]";

    // The three stalls are no reply at all, headers with no body, and a slowly sent body.
    for (const auto& reply : { Reply::of (Reply::Kind::stall), Reply::of (Reply::Kind::stallAfterHeaders), trickle })
    {
        LoopbackHttpServer server ([&reply] (const auto&) { return reply; });
        RestCancellation cancellation;

        auto pending = std::async (std::launch::async, [&] {
            return get (server.getBaseUrl(), "news", { RestClient::connectionTimeoutMs, &cancellation });
        });

        // Waits until the server has the request, then 300 ms more, so the cancel lands
        // mid-transfer rather than before connecting.
        while (server.getRequestCount() == 0)
            juce::Thread::sleep (5);
        juce::Thread::sleep (300);

        cancellation.cancel();
        // The worker must return within one second of cancel().
        ASSERT_EQ (pending.wait_for (std::chrono::seconds (1)), std::future_status::ready);

        const auto response = pending.get();
        EXPECT_EQ (response.result.getErrorMessage(), RestClient::requestCancelled);
        EXPECT_TRUE (response.body.isVoid());
    }

    // A request made after the cancellation does not connect at all.
    LoopbackHttpServer server ([] (const auto&) { return Reply::json ("[]"); });
    RestCancellation cancelled;
    cancelled.cancel();
    EXPECT_EQ (get (server.getBaseUrl(), "news", { RestClient::connectionTimeoutMs, &cancelled }).result.getErrorMessage(),
               RestClient::requestCancelled);
    EXPECT_EQ (server.getRequestCount(), 0);
}

TEST (RestClient, CredentialsGoOnlyToTheOriginTheyWereMeantFor)
{
    LoopbackHttpServer other ([] (const auto&) { return Reply::json ("[]"); });
    const auto otherBase = other.getBaseUrl();
    // "elsewhere" redirects to a server on another port, "by-name" to the same port under the name
    // localhost, and "here" to a relative path on the same origin.
    LoopbackHttpServer server ([otherBase] (const LoopbackHttpServer::Request& request) {
        if (request.target.endsWith ("elsewhere"))
            return Reply::redirect (otherBase + "/landing", 307);
        if (request.target.endsWith ("by-name"))
            return Reply::redirect ("http://" + request.headers["Host"].replace ("127.0.0.1", "localhost") + "/landing", 307);
        if (request.target.endsWith ("here"))
            return Reply::redirect ("/landing", 307);
        return Reply::json ("[]");
    });

    const auto fetch = [] (const juce::String& base, const juce::String& endpoint) {
        RestRequest request (base);
        request.withHeader ("Authorization", "Basic c2VjcmV0");
        request.withHeader ("User-Agent", "Tallowfen/1.2.1");
        auto getRequest = request.withGetEndpoint (endpoint);
        return performRestRequest (getRequest);
    };

    ASSERT_TRUE (fetch (server.getBaseUrl(), "elsewhere").result.wasOk());
    ASSERT_EQ (other.getRequestCount(), 1);
    // On a cross-origin redirect only Authorization is dropped; User-Agent is still sent.
    EXPECT_FALSE (other.getRequests().back().headers.containsKey ("Authorization"));
    EXPECT_EQ (other.getRequests().back().headers["User-Agent"], "Tallowfen/1.2.1");

    ASSERT_TRUE (fetch (server.getBaseUrl(), "here").result.wasOk());
    EXPECT_EQ (server.getRequests().back().target, "/landing");
    // A same-origin relative redirect keeps the credentials.
    EXPECT_EQ (server.getRequests().back().headers["Authorization"], "Basic c2VjcmV0");

    // Another host name for the same machine is another origin.
    ASSERT_TRUE (fetch (server.getBaseUrl(), "by-name").result.wasOk());
    EXPECT_EQ (server.getRequests().back().target, "/landing");
    EXPECT_FALSE (server.getRequests().back().headers.containsKey ("Authorization"));
}

TEST (RestClient, OneDeadlineForConnectingRedirectsAndBody)
{
    auto trickle = Reply::of (Reply::Kind::trickle);
    trickle.body = "[\"" + std::string (100000, 'x') + "\"]";
    trickle.trickleIntervalMs = 6; // about 150 bytes a second: never slow enough to count as stalled

    // Each redirect hop sleeps 150 ms, so hop/5 spends about 750 ms on redirects alone, past the
    // 600 ms deadline below. hop/0 instead trickles a 100000-byte body that cannot finish in time.
    LoopbackHttpServer server ([&trickle] (const LoopbackHttpServer::Request& request) {
        const auto hopsLeft = request.target.fromLastOccurrenceOf ("/", false, false).getIntValue();
        if (hopsLeft > 0)
        {
            juce::Thread::sleep (150);
            return Reply::redirect ("/hop/" + juce::String (hopsLeft - 1));
        }
        return trickle;
    });

    for (const auto* endpoint : { "hop/0", "hop/5" })
    {
        SCOPED_TRACE (endpoint);
        const auto started = juce::Time::getMillisecondCounterHiRes();
        // The 600 ms third field is an overall deadline spanning connect, redirects and body, so
        // both endpoints end with connectionFailure between 500 and 1500 ms.
        const auto response = get (server.getBaseUrl(), endpoint, { RestClient::connectionTimeoutMs, nullptr, 600 });
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;

        EXPECT_EQ (response.result.getErrorMessage(), RestClient::connectionFailure);
        EXPECT_GE (elapsed, 500.0);
        EXPECT_LT (elapsed, 1500.0);
    }
}
