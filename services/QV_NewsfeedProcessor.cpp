/*
 * Starts the fetch thread and then polls it every timerIntervalMs until fetchDone is set. At that
 * point timerCallback copies the fetched list, makes sure a news file exists (writing one with
 * nothing read if it is missing), reloads the read states from it, and sets unreadCount and
 * hasUnread. It then sets newsReady and stops polling, so each start is reconciled once.
 * markAllRead rewrites the file with every fetched entry read and recounts. newsLock guards the
 * file writes and reloads.
 */
#include "services/QV_NewsfeedProcessor.h"

#include "services/NewsFile.h"
#include "services/UntrustedXml.h"
#include "services/XmlFile.h"

namespace corvane
{
namespace
{
bool fileKnowsId (const juce::Array<NewsReadState>& states, int id)
{
    for (const auto& state : states)
        if (state.newsID == id)
            return true;
    return false;
}
} // namespace

QV_NewsfeedProcessor::~QV_NewsfeedProcessor()
{
    stopTimer();
}

bool QV_NewsfeedProcessor::start (const juce::File& newsFile, const NewsServiceConfig& service)
{
    // A second start while the thread or the timer is still running is refused.
    if (service.baseUrl.isEmpty() || thread.isThreadRunning() || isTimerRunning())
        return false;

    newsfeedFile = newsFile.getFullPathName();
    thread.service = service;
    thread.productTag = service.productTag;
    thread.startThread();
    startTimer (timerIntervalMs);
    return true;
}

bool QV_NewsfeedProcessor::startUnlessDisabled (const PluginSettings& settings, const NewsServiceConfig& service,
                                                bool serviceEnabled)
{
    // newsFileName is appended to settingsPath as it stands, with no separator added.
    if (settings.newsfeedDisabled || ! serviceEnabled || ! SettingsFile::isAbsoluteFolder (settings.settingsPath))
        return false;

    return start (juce::File (settings.settingsPath + newsFileName), service);
}

int QV_NewsfeedProcessor::countUnread (const juce::Array<NewsReadState>& states)
{
    int count = 0;
    for (const auto& state : states)
        if (! state.newsRead)
            ++count;
    return count;
}

void QV_NewsfeedProcessor::timerCallback()
{
    // The acquire load pairs with the thread's release store, so fetchedItems is complete once
    // this flag reads true.
    if (! thread.fetchDone.load (std::memory_order_acquire))
        return;

    newsItems = thread.fetchedItems;
    const juce::File file (newsfeedFile);
    bool changed = false;

    if (! file.existsAsFile())
    {
        {
            const juce::ScopedLock lock (newsLock);
            // On the first run the file is written with every fetched entry unread and then read
            // back; changed stays false, so the count comes from what was written.
            writeNewsFile (false);
        }
        loadNewsReadStates();
    }
    else
    {
        loadNewsReadStates();
        const auto firstFetchedId = newsItems.isEmpty() ? 0 : newsItems.getReference (0).id;
        const auto firstStoredId = readStates.isEmpty() ? 0 : readStates.getReference (0).newsID;
        // The list counts as changed when the sizes differ or the first ids differ; 5 fetched
        // against 5 stored with the same first id counts as unchanged, and the unread flags are
        // then taken from the file.
        changed = newsItems.size() != readStates.size() || firstFetchedId != firstStoredId;
    }

    // If the file still does not exist, for example because the write failed, the counts keep
    // their previous values.
    if (file.existsAsFile())
    {
        unreadCount = 0;

        if (changed)
        {
            for (const auto& item : newsItems)
                if (! fileKnowsId (readStates, item.id))
                    ++unreadCount;
        }
        else
        {
            unreadCount = countUnread (readStates);
        }

        hasUnread = unreadCount > 0;
    }

    // Set even when the fetch produced nothing, and the timer stops, so reconciliation happens
    // once per start.
    newsReady = true;
    stopTimer();
}

void QV_NewsfeedProcessor::loadNewsReadStates()
{
    const juce::ScopedLock lock (newsLock);
    const juce::File file (newsfeedFile);

    if (! file.existsAsFile())
        return;

    // The states are cleared only once the file is known to exist; if parsing fails, they stay
    // empty.
    readStates.clearQuick();
    parsedNewsfeed = UntrustedXml::parseFile (file);

    if (parsedNewsfeed != nullptr)
        readStates = NewsFile::readStates (*parsedNewsfeed);
}

void QV_NewsfeedProcessor::markAllRead()
{
    // When nothing is unread the file is not rewritten.
    if (! hasUnread)
        return;

    const juce::ScopedLock lock (newsLock);
    writeNewsFile (true);
    hasUnread = false;
    loadNewsReadStates();

    if (juce::File (newsfeedFile).existsAsFile())
    {
        unreadCount = countUnread (readStates);
        hasUnread = unreadCount > 0;
    }
}

void QV_NewsfeedProcessor::writeNewsFile (bool markEveryEntryRead)
{
    // The document is built from the fetched newsItems, not from readStates.
    XmlFile::write (*NewsFile::createDocument (newsItems, markEveryEntryRead), juce::File (newsfeedFile));
}
} // namespace corvane
