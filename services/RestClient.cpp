/*
 * Sends one REST request through libcurl's multi interface and turns the reply into a
 * RestResponse. performRestRequest checks the headers once and serialises fields to JSON, then
 * loops. Each round screens the address, builds a Transfer with the time left before one overall
 * deadline and runs it; a redirect reply starts the next round with the new address. A
 * RestCancellation is shared with other threads: Transfer::run registers a waker through
 * RestWakerRegistration so cancel() can interrupt the poll, and the registration is dropped before
 * the Transfer's handles are freed. Only the final reply's body is decoded as text and parsed as
 * JSON.
 */
#include "services/RestClient.h"

#include <curl/curl.h>

#include "services/JsonReader.h"
#include "services/UntrustedText.h"
#include "services/WebAddress.h"

RestRequest::RestRequest (const juce::String& baseAddress)
    : url (baseAddress)
{
}

RestRequest RestRequest::withHeader (const juce::String& name, const juce::String& value)
{
    // Changes this request, then returns a copy of it; the copy does not share later changes.
    headers.set (name, value);
    return *this;
}

RestRequest RestRequest::withGetEndpoint (const juce::String& endpointToUse) const
{
    auto copy = *this;
    copy.verb = "GET";
    copy.endpoint = endpointToUse;
    return copy;
}

//==============================================================================
void RestCancellation::cancel()
{
    // The flag is set before the lock is taken, while setWaker reads it under the lock. So a
    // cancel either finds a registered waker and calls it, or makes the next setWaker refuse; no
    // wakeup is lost.
    cancelled = true;

    const std::lock_guard<std::mutex> lock (wakerMutex);
    // The waker runs under the mutex, so clearWaker waits for it to finish and the multi handle it
    // wakes cannot be freed meanwhile.
    if (waker)
        waker();
}

bool RestCancellation::setWaker (std::function<void()> wakeTransfer)
{
    const std::lock_guard<std::mutex> lock (wakerMutex);
    // Refuses after a cancel, so a transfer that starts late does not poll for a wakeup already
    // spent.
    if (cancelled)
        return false;

    waker = std::move (wakeTransfer);
    return true;
}

void RestCancellation::clearWaker()
{
    const std::lock_guard<std::mutex> lock (wakerMutex);
    waker = nullptr;
}

// Lets RestCancellation::cancel wake the transfer's poll for exactly as long as the transfer exists.
class RestWakerRegistration
{
public:
    RestWakerRegistration (RestCancellation* cancellationToUse, std::function<void()> wake)
        : cancellation (cancellationToUse),
          registered (cancellation == nullptr || cancellation->setWaker (std::move (wake)))
    {
    }

    ~RestWakerRegistration()
    {
        // Runs when run() returns, before the Transfer and its multi handle are destroyed.
        if (cancellation != nullptr)
            cancellation->clearWaker();
    }

    bool isRegistered() const noexcept { return registered; }

private:
    RestCancellation* const cancellation;
    const bool registered;

    JUCE_DECLARE_NON_COPYABLE (RestWakerRegistration)
};

//==============================================================================
namespace
{
// The longest a transfer sleeps between looks at its sockets; a cancellation wakes it sooner.
constexpr int pollTimeoutMs = 1000;

// Below this rate for the time-out's length in whole seconds, a transfer counts as stalled.
constexpr long stalledBytesPerSecond = 100;

void initialiseCurlOnce()
{
    // A function-local static is initialised once even under concurrent calls, so curl_global_init
    // runs once per process.
    static const auto initialised = curl_global_init (CURL_GLOBAL_DEFAULT);
    juce::ignoreUnused (initialised);
}

bool isAllowedServiceAddress (const juce::String& address)
{
    // Any control character below space, or DEL, refuses the address before it is split, for
    // example a line break in a redirect's Location.
    for (auto p = address.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return false;

    const auto parts = WebAddress::split (address);
    if (! parts.has_value())
        return false;

    // https is accepted for any host; http only when the host is a loopback host.
    return parts->scheme == "https" || (parts->scheme == "http" && WebAddress::isLoopbackHost (parts->host));
}

bool holdsLineBreak (const juce::String& text)
{
    return text.containsChar ('\r') || text.containsChar ('\n');
}

bool headersAreClean (const juce::StringPairArray& headers)
{
    for (int i = 0; i < headers.size(); ++i)
    {
        const auto name = headers.getAllKeys()[i];
        // A colon in a name, or a line break in a name or value, would let one header read as
        // several.
        if (name.isEmpty() || name.containsChar (':') || holdsLineBreak (name)
            || holdsLineBreak (headers.getAllValues()[i]))
            return false;
    }
    return true;
}

// The request's header lines for one address: credentials only for the origin they were meant for.
juce::StringArray headerLinesFor (const juce::StringPairArray& headers, const juce::String& address,
                                  const std::optional<WebAddress::Parts>& credentialOrigin)
{
    const auto parts = WebAddress::split (address);
    // Origin is compared against the first address, so after a redirect to another scheme, host or
    // port the Authorization header is left out while other headers are still sent.
    const bool sameOrigin = parts.has_value() && credentialOrigin.has_value() && parts->isSameOrigin (*credentialOrigin);

    juce::StringArray lines;
    for (const auto& name : headers.getAllKeys())
        if (sameOrigin || ! name.equalsIgnoreCase ("Authorization"))
            lines.add (name + ": " + headers[name]);

    return lines;
}

bool isRedirect (long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

//==============================================================================
// One request and its reply, without following redirects.
class Transfer
{
public:
    enum class Outcome
    {
        complete,
        failed,
        tooLarge,
        cancelled
    };

    Transfer (const juce::String& address, const juce::StringArray& requestHeaderLines, const juce::String& verb,
              const juce::String& postData, const RestTransferOptions& options, int timeLeftMs)
        : cancellation (options.cancellation)
    {
        initialiseCurlOnce();
        easy = curl_easy_init();
        multi = curl_multi_init();

        // added stays false, so run() reports failed and the destructor frees whichever handle was
        // made.
        if (easy == nullptr || multi == nullptr)
            return;

        for (const auto& line : requestHeaderLines)
            if (auto* appended = curl_slist_append (headerList, line.toRawUTF8()))
                headerList = appended;

        // Rounds up to whole seconds: 5000 ms and 4500 ms both give 5, and under 100 bytes per
        // second for that long aborts the transfer.
        const auto stalledSeconds = (long) ((options.connectionTimeoutMs + 999) / 1000);
        // Neither the connect phase nor the whole transfer may outlast what remains of the overall
        // deadline.
        const auto connectionTimeoutMs = juce::jmin (options.connectionTimeoutMs, timeLeftMs);

        curl_easy_setopt (easy, CURLOPT_URL, address.toRawUTF8());
        // Redirects are followed by performRestRequest, which checks every address it is sent to.
        curl_easy_setopt (easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt (easy, CURLOPT_CONNECTTIMEOUT_MS, (long) connectionTimeoutMs);
        curl_easy_setopt (easy, CURLOPT_TIMEOUT_MS, (long) timeLeftMs);
        curl_easy_setopt (easy, CURLOPT_LOW_SPEED_LIMIT, stalledBytesPerSecond);
        curl_easy_setopt (easy, CURLOPT_LOW_SPEED_TIME, stalledSeconds);
        curl_easy_setopt (easy, CURLOPT_HTTPHEADER, headerList);
        curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, &Transfer::receiveBody);
        curl_easy_setopt (easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt (easy, CURLOPT_HEADERFUNCTION, &Transfer::receiveHeader);
        curl_easy_setopt (easy, CURLOPT_HEADERDATA, this);

        if (postData.isNotEmpty())
            curl_easy_setopt (easy, CURLOPT_COPYPOSTFIELDS, postData.toRawUTF8());

        const auto defaultVerb = postData.isNotEmpty() ? "POST" : "GET";
        // libcurl sends POST when post fields are set and GET otherwise, so a custom verb is set
        // only when it differs, for example PUT with a body or DELETE without one.
        if (verb.isNotEmpty() && verb != defaultVerb)
            curl_easy_setopt (easy, CURLOPT_CUSTOMREQUEST, verb.toRawUTF8());

        added = curl_multi_add_handle (multi, easy) == CURLM_OK;
    }

    ~Transfer()
    {
        if (added)
            curl_multi_remove_handle (multi, easy);
        if (multi != nullptr)
            curl_multi_cleanup (multi);
        if (easy != nullptr)
            curl_easy_cleanup (easy);
        curl_slist_free_all (headerList);
    }

    Outcome run()
    {
        if (! added)
            return Outcome::failed;

        CURLM* const multiToWake = multi;
        // The lambda copies the multi pointer, and the registration lives only for this call.
        const RestWakerRegistration registration (cancellation, [multiToWake] { curl_multi_wakeup (multiToWake); });

        // cancel() came before registration, so nothing is sent.
        if (! registration.isRegistered())
            return Outcome::cancelled;

        for (;;)
        {
            if (isCancelled())
                return Outcome::cancelled;

            int stillRunning = 0;
            if (curl_multi_perform (multi, &stillRunning) != CURLM_OK)
                return Outcome::failed;

            if (stillRunning == 0)
                break;

            // Sleeps until socket activity, a wakeup from cancel() or pollTimeoutMs. The return
            // value is ignored, and the loop checks cancellation and progress again.
            curl_multi_poll (multi, nullptr, 0, pollTimeoutMs, nullptr);
        }

        // Tested first, because receiveBody's abort makes libcurl report an error that would
        // otherwise read as failed.
        if (tooLarge)
            return Outcome::tooLarge;
        if (isCancelled())
            return Outcome::cancelled;

        int messagesLeft = 0;
        // Looks for this handle's done message; its result code decides complete or failed, and
        // with no such message the transfer counts as failed.
        while (auto* message = curl_multi_info_read (multi, &messagesLeft))
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                return message->data.result == CURLE_OK ? Outcome::complete : Outcome::failed;

        return Outcome::failed;
    }

    long getStatus() const
    {
        long status = 0;
        // Stays 0 when no response line arrived.
        if (easy != nullptr)
            curl_easy_getinfo (easy, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }

    juce::String getRedirectAddress() const
    {
        char* location = nullptr;
        if (easy != nullptr && curl_easy_getinfo (easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location != nullptr)
            return juce::String::fromUTF8 (location);
        return {};
    }

    // Headers of the final response, a repeated name's values joined with ",".
    juce::StringPairArray getHeaders() const
    {
        juce::StringPairArray pairs;
        for (const auto& line : responseHeaderLines)
        {
            const auto name = line.upToFirstOccurrenceOf (":", false, false).trim();
            const auto value = line.fromFirstOccurrenceOf (":", false, false).trim();
            const auto previous = pairs[name];
            // For example, two Set-Cookie lines a and b give "a,b"; an empty earlier value is
            // replaced rather than joined.
            pairs.set (name, previous.isNotEmpty() ? previous + "," + value : value);
        }
        return pairs;
    }

    const juce::MemoryBlock& getBody() const noexcept { return body; }

private:
    bool isCancelled() const noexcept { return cancellation != nullptr && cancellation->isCancelled(); }

    static size_t receiveBody (char* data, size_t size, size_t count, void* user)
    {
        auto& transfer = *static_cast<Transfer*> (user);
        const auto bytes = size * count;

        // Returning fewer bytes than offered makes libcurl abort the transfer.
        if (transfer.isCancelled())
            return 0;

        // For example, with 262000 bytes held, a 200-byte piece makes 262200, which is over
        // 262144, so the reply is refused.
        if (transfer.body.getSize() + bytes > RestClient::maxReplyBytes)
        {
            transfer.tooLarge = true;
            return 0;
        }

        transfer.body.append (data, bytes);
        return bytes;
    }

    static size_t receiveHeader (char* data, size_t size, size_t count, void* user)
    {
        auto& transfer = *static_cast<Transfer*> (user);
        const auto bytes = size * count;
        const auto line = juce::String::fromUTF8 (data, (int) bytes).trimEnd();

        // A status line starts the headers of another response (after a 100 Continue, say).
        if (line.startsWith ("HTTP/"))
            transfer.responseHeaderLines.clearQuick();
        else if (line.containsChar (':') && transfer.responseHeaderLines.size() < maxHeaderLines)
            transfer.responseHeaderLines.add (line);

        return bytes;
    }

    static constexpr int maxHeaderLines = 256;

    RestCancellation* const cancellation;
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    curl_slist* headerList = nullptr;
    bool added = false;
    bool tooLarge = false;
    juce::MemoryBlock body;
    juce::StringArray responseHeaderLines;

    JUCE_DECLARE_NON_COPYABLE (Transfer)
};
} // namespace

juce::String buildHeaderText (const juce::StringPairArray& headers)
{
    juce::String text;
    for (const auto& key : headers.getAllKeys())
        text << key << ": " << headers[key] << "\n";
    return text;
}

RestResponse performRestRequest (RestRequest& request, const RestTransferOptions& options)
{
    auto& response = request.response;
    // Joins the base address and the endpoint; this joined address is also the origin that
    // receives credentials.
    auto address = request.url.getChildURL (request.endpoint).toString (true);

    // Checked once, before any contact, since every redirect reuses the same headers.
    if (! headersAreClean (request.headers))
    {
        response.result = juce::Result::fail (RestClient::headerRefused);
        return response;
    }

    juce::String postData;
    if (request.fields.getProperties().size() > 0)
    {
        juce::MemoryOutputStream json;
        // Fields become a JSON body only when any are set; with none, the request has no body and
        // defaults to GET.
        request.fields.writeAsJSON (json, 0, false, 20);
        postData = json.toString();
    }

    const auto credentialOrigin = WebAddress::split (address);
    // One deadline covers all rounds, and each Transfer gets only what is left of it.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + options.totalTimeoutMs;

    for (int redirects = 0;; ++redirects)
    {
        // Tested in every round, so a redirect to http on a host that is not loopback is refused.
        if (! isAllowedServiceAddress (address))
        {
            response.result = juce::Result::fail (RestClient::addressRefused);
            return response;
        }

        // For example, with a total of 10000 ms and 9500 ms spent on two redirects, the third
        // transfer gets 500 ms; with nothing left, the call fails as a connection failure.
        const auto timeLeftMs = (int) (deadline - juce::Time::getMillisecondCounterHiRes());
        if (timeLeftMs <= 0)
        {
            response.result = juce::Result::fail (RestClient::connectionFailure);
            return response;
        }

        Transfer transfer (address, headerLinesFor (request.headers, address, credentialOrigin), request.verb, postData,
                           options, timeLeftMs);
        const auto outcome = transfer.run();

        // Status and headers are stored for every outcome, so a failed or cancelled call still
        // shows what arrived.
        response.status = (int) transfer.getStatus();
        response.headers = transfer.getHeaders();

        switch (outcome)
        {
            case Transfer::Outcome::cancelled:
                response.result = juce::Result::fail (RestClient::requestCancelled);
                return response;

            case Transfer::Outcome::tooLarge:
                response.result = juce::Result::fail (RestClient::replyTooLarge);
                return response;

            case Transfer::Outcome::failed:
                response.result = juce::Result::fail (RestClient::connectionFailure);
                return response;

            case Transfer::Outcome::complete:
                break;
        }

        const auto location = transfer.getRedirectAddress();

        // A redirect status without a Location falls through, and its body is parsed like any
        // other reply.
        if (isRedirect (response.status) && location.isNotEmpty())
        {
            // redirects counts those already followed: rounds 0 to 4 follow one each, so five are
            // followed, and a sixth redirect reply fails.
            if (redirects == RestClient::maxRedirects)
            {
                response.result = juce::Result::fail (RestClient::connectionFailure);
                return response;
            }

            address = location;
            continue;
        }

        const auto& body = transfer.getBody();
        // text holds the raw body whether or not it parses as JSON.
        response.text = UntrustedText::fromUtf8 (static_cast<const char*> (body.getData()), body.getSize());

        const auto parsed = JsonReader::parse (static_cast<const char*> (body.getData()), body.getSize(),
                                               RestClient::maxJsonDepth, response.body);

        // A parse failure other than depth carries the parser's own error text; the HTTP status
        // plays no part here.
        response.result = parsed.status == JsonReader::Status::ok        ? juce::Result::ok()
                        : parsed.status == JsonReader::Status::tooDeep ? juce::Result::fail (RestClient::replyTooDeep)
                                                                         : juce::Result::fail (parsed.error);
        return response;
    }
}
