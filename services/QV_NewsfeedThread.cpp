#include "services/QV_NewsfeedThread.h"

#include <cmath>
#include <limits>
#include <optional>

#include "services/WebAddress.h"

namespace corvane
{
namespace
{
constexpr const char* sharedNewsTag = "news";

std::optional<int> toNewsId (const juce::var& value)
{
    if (value.isVoid() || value.isUndefined() || value.isObject() || value.isArray())
        return 0;

    if (value.isInt() || value.isBool())
        return (int) value;

    // Doubles, 64-bit numbers and texts: a value that int cannot hold is refused, not wrapped.
    const auto number = value.isInt64() ? (double) (juce::int64) value
                      : value.isString() ? value.toString().getDoubleValue()
                                         : (double) value;

    if (! std::isfinite (number)
        || number < (double) std::numeric_limits<int>::min()
        || number >= (double) std::numeric_limits<int>::max() + 1.0)
        return std::nullopt;

    return (int) number;
}

juce::String linkWithSuffix (const juce::String& link, const juce::String& productTag)
{
    if (! WebAddress::isSafeLink (link))
        return {};

    const auto withSuffix = link + "?utm_source=" + productTag
                          + "&utm_medium=newsfeed&utm_campaign=plugin_newsfeed";

    return withSuffix.length() <= QV_NewsfeedThread::maxTextLength ? withSuffix : juce::String();
}
} // namespace

QV_NewsfeedThread::QV_NewsfeedThread()
    : juce::Thread ("Newsfeed Thread")
{
    addListener (this);
}

QV_NewsfeedThread::~QV_NewsfeedThread()
{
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
        fetchDone.store (true, std::memory_order_release);
        wait (waitAfterFetchMs);
    }
}

void QV_NewsfeedThread::fetch()
{
    if (service.baseUrl.isEmpty())
        return;

    RestRequest request (service.baseUrl);
    request.withHeader ("Content-Type", "application/json");
    request.withHeader ("User-Agent", juce::String (JucePlugin_Name) + "/" + JucePlugin_VersionString);
    request.withHeader ("Authorization", "Basic " + juce::Base64::toBase64 (service.credential));

    auto get = request.withGetEndpoint (service.endpoint);
    const auto response = performRestRequest (get, { RestClient::connectionTimeoutMs, &cancellation });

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

            if (item.tags == tag)
                item.isForThisPlugin = true;
            else if (item.tags != sharedNewsTag)
                continue;

            const auto id = toNewsId (entry.getProperty ("id", {}));
            if (! id.has_value())
                continue;

            item.id = *id;
            item.title = entry.getProperty ("title", {}).toString().substring (0, maxTextLength);
            item.url = linkWithSuffix (entry.getProperty ("url", {}).toString(), tag);
            items.add (item);
        }
    }

    return items;
}
} // namespace corvane
