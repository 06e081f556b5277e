#pragma once

#include <atomic>

#include <juce_core/juce_core.h>

#include "services/NewsItem.h"
#include "services/NewsServiceConfig.h"
#include "services/RestClient.h"

namespace corvane
{
// Fetches the news list once, on its own thread. A stop request cancels a request in flight, so
// stopping returns promptly even while the service stalls or trickles.
class QV_NewsfeedThread : public juce::Thread,
                          private juce::Thread::Listener
{
public:
    static constexpr int stopTimeoutMs = 14000;
    static constexpr int waitAfterFetchMs = 500;
    static constexpr int maxEntries = 200;
    static constexpr int maxTextLength = 2048;

    QV_NewsfeedThread();
    ~QV_NewsfeedThread() override;

    void run() override;

    // The entries of a reply that are tagged `productTag` (this product's own) or "news", in
    // reply order, at most maxEntries. Entries whose id is present but not an integer that int
    // holds are dropped; a link that is not a safe http(s) address, or too long, is kept as an
    // empty link.
    static juce::Array<NewsItem> itemsFromReply (const juce::var& body, const juce::String& productTag);

    // Set before the thread starts. An empty base address means that no request is made.
    NewsServiceConfig service;

    juce::Array<NewsItem> fetchedItems; // read by others only after fetchDone
    juce::String productTag;
    std::atomic<bool> fetchDone { false };

private:
    void exitSignalSent() override;
    void fetch();

    RestCancellation cancellation;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QV_NewsfeedThread)
};
} // namespace corvane
