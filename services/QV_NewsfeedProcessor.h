#pragma once

#include <memory>

#include <juce_events/juce_events.h>

#include "services/NewsItem.h"
#include "services/PluginSettings.h"
#include "services/QV_NewsfeedThread.h"

namespace corvane
{
// Waits on the message thread for the news thread, takes its list over, reconciles it with the
// local news file and counts the unread entries. Everything here runs on the message thread;
// newsLock is re-entrant so that a holder may call loadNewsReadStates.
class QV_NewsfeedProcessor : public juce::Timer
{
public:
    static constexpr int timerIntervalMs = 500;
    static constexpr const char* newsFileName = "newsfeed.xml";

    QV_NewsfeedProcessor() = default;
    ~QV_NewsfeedProcessor() override;

    // Points the news file at `newsFile`, then starts the fetch thread and the news timer.
    // Without a service address nothing starts (no thread, no request) and the result is false.
    bool start (const juce::File& newsFile, const NewsServiceConfig& service);

    // The processor's start-up step, after readSettingsFile: starts with the news file in
    // settingsPath unless the user ticked "Disable Newsfeed" or `serviceEnabled` is false (the
    // processor's environment has news off). The result is the processor's newsfeedEnabled.
    bool startUnlessDisabled (const PluginSettings& settings, const NewsServiceConfig& service, bool serviceEnabled);

    void timerCallback() override;

    // Re-reads the news file into readStates under newsLock; a missing file leaves them as they are.
    void loadNewsReadStates();

    // The news bell's request: while anything is unread, rewrites the news file with every entry
    // read, reads it back and recounts.
    void markAllRead();

    static int countUnread (const juce::Array<NewsReadState>& states);

    juce::CriticalSection newsLock;
    QV_NewsfeedThread thread;
    juce::Array<NewsItem> newsItems;
    juce::Array<NewsReadState> readStates;
    juce::String newsfeedFile;
    int unreadCount = 0;
    bool hasUnread = false;
    bool newsReady = false;
    std::unique_ptr<juce::XmlElement> parsedNewsfeed;

private:
    void writeNewsFile (bool markEveryEntryRead);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QV_NewsfeedProcessor)
};
} // namespace corvane
