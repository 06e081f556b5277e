/*
 * Runs one REST fetch of the news list on its own thread and turns the JSON reply into NewsItems.
 * run fetches once, raises fetchDone whether or not the fetch succeeded, and then waits briefly;
 * because fetchDone is already set, the loop ends after that first pass. A stop request reaches
 * exitSignalSent through the thread's own listener and cancels the request in flight.
 * itemsFromReply keeps only entries tagged for this product or the shared tag, gives each a
 * checked int id, and gives each a link with campaign parameters appended.
 */
#include "services/QV_NewsfeedThread.h"

#include <cmath>
#include <limits>
#include <optional>

#include "services/UntrustedText.h"
#include "services/WebAddress.h"

namespace corvane
{
namespace
{
constexpr const char* sharedNewsTag = "news";

// Only integers that int holds name an entry; null, booleans, fractions and numbers beyond int
// do not. A missing id reads as 0, and a text that is a whole integer counts as that integer.
std::optional<int> toNewsId (const juce::var& entry)
{
    const auto* object = entry.getDynamicObject();
    if (object == nullptr || ! object->hasProperty ("id"))
        return 0;

    const auto value = object->getProperty ("id");

    if (value.isInt())
        return (int) value;

    if (value.isInt64())
    {
        const auto wide = (juce::int64) value;
        if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
            return std::nullopt;
        return (int) wide;
    }

    if (value.isDouble())
    {
        const auto number = (double) value;
        // Written in negated form so that NaN, which fails both comparisons, is rejected too; 3.0
        // gives 3, while 3.5 and 1e12 are rejected.
        if (! (number >= (double) std::numeric_limits<int>::min() && number <= (double) std::numeric_limits<int>::max())
            || number != std::floor (number))
            return std::nullopt;
        return (int) number;
    }

    if (value.isString())
        return UntrustedText::wholeInt (value.toString());

    return std::nullopt;
}

// The campaign suffix goes at the end of the address's path and query, before any fragment; it
// starts the query, or joins one the address already has.
juce::String linkWithSuffix (const juce::String& link, const juce::String& productTag)
{
    // An address that fails the check becomes an empty link.
    if (! WebAddress::isSafeLink (link))
        return {};

    // The address is split at its first '#', and the fragment is re-appended after the suffix.
    const auto fragmentStart = link.indexOfChar ('#');
    const auto beforeFragment = fragmentStart < 0 ? link : link.substring (0, fragmentStart);
    const auto fragment = fragmentStart < 0 ? juce::String() : link.substring (fragmentStart);

    // "a/b" gets "?", "a/b?x=1" gets "&", and "a/b?" or "a/b?x=1&" gets no separator.
    juce::String separator ("&");
    if (! beforeFragment.containsChar ('?'))
        separator = "?";
    else if (beforeFragment.endsWithChar ('?') || beforeFragment.endsWithChar ('&'))
        separator = {};

    const auto withSuffix = beforeFragment + separator + "utm_source=" + productTag
        + "&utm_medium=newsfeed&utm_campaign=plugin_newsfeed" + fragment;

    // An address that is too long with the suffix is dropped rather than cut off.
    return withSuffix.length() <= QV_NewsfeedThread::maxTextLength ? withSuffix : juce::String();
}
} // namespace

QV_NewsfeedThread::QV_NewsfeedThread()
    : juce::Thread ("Newsfeed Thread")
{
    // Listening to itself is what lets a stop request call exitSignalSent.
    addListener (this);
}

QV_NewsfeedThread::~QV_NewsfeedThread()
{
    // The stop request cancels any request in flight, and the listener is removed only after the
    // thread has been given up to stopTimeoutMs to end.
    stopThread (stopTimeoutMs);
    removeListener (this);
}

void QV_NewsfeedThread::exitSignalSent()
{
    cancellation.cancel();
}

void QV_NewsfeedThread::run()
{
    while (! threadShouldExit() && ! fetchDone.load (std::memory_order_acquire))
    {
        fetch();
        // The release store follows the write to fetchedItems; it is made even when fetch returned
        // early or failed, so the processor goes on with whatever list is there.
        fetchDone.store (true, std::memory_order_release);
        // wait returns early when a stop is signalled.
        wait (waitAfterFetchMs);
    }
}

void QV_NewsfeedThread::fetch()
{
    if (service.baseUrl.isEmpty())
        return;

    RestRequest request (service.baseUrl);
    request.withHeader ("Content-Type", "application/json");
    request.withHeader ("User-Agent", service.userAgent);
    // The credential is Base64-encoded for Basic authorization.
    request.withHeader ("Authorization", "Basic " + juce::Base64::toBase64 (service.credential));

    auto get = request.withGetEndpoint (service.endpoint);
    const auto response = performRestRequest (get, { RestClient::connectionTimeoutMs, &cancellation, service.fetchTimeoutMs });

    // Any other reply leaves fetchedItems as it was.
    if (response.result.wasOk() && response.status == 200 && response.body.isArray())
        fetchedItems = itemsFromReply (response.body, productTag);
}

juce::Array<NewsItem> QV_NewsfeedThread::itemsFromReply (const juce::var& body, const juce::String& tag)
{
    juce::Array<NewsItem> items;

    if (const auto* entries = body.getArray())
    {
        for (const auto& entry : *entries)
        {
            if (items.size() >= maxEntries)
                break;

            NewsItem item;
            item.tags = entry.getProperty ("tags", {}).toString();

            // The own-product tag is checked first, so an entry is marked as this product's own
            // even if productTag equals the shared tag.
            if (item.tags == tag)
                item.isForThisPlugin = true;
            else if (item.tags != sharedNewsTag)
                continue;

            const auto id = toNewsId (entry);
            if (! id.has_value())
                continue;

            item.id = *id;
            // Titles are cut to maxTextLength characters, whereas over-long links are dropped
            // whole.
            item.title = entry.getProperty ("title", {}).toString().substring (0, maxTextLength);
            item.url = linkWithSuffix (entry.getProperty ("url", {}).toString(), tag);
            items.add (item);
        }
    }

    return items;
}
} // namespace corvane
