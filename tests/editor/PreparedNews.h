#pragma once

#include "engine/BrasswickAudioProcessor.h"
#include "services/NewsFile.h"

inline NewsItem newsEntry (int id, const juce::String& title, bool own)
{
    NewsItem item;
    item.id = id;
    item.title = title;
    item.url = "https://news.example/" + juce::String (id);
    item.isForThisPlugin = own;
    return item;
}

// The processor's news as the fetch leaves them: `entries`, the news file in `folder` knowing the
// first one as read and every other one unread.
inline void prepareNews (BrasswickAudioProcessor& p, const juce::File& folder, const juce::Array<NewsItem>& entries)
{
    auto& news = p.newsfeedProcessor;
    news.newsfeedFile = folder.getChildFile ("newsfeed.xml").getFullPathName();
    news.newsItems = entries;
    NewsFile::createDocument ({ entries[0] }, true)->writeTo (juce::File (news.newsfeedFile), {});
    news.loadNewsReadStates();
    news.unreadCount = entries.size() - 1;
    news.hasUnread = news.unreadCount > 0;
    news.newsReady = true;
}
