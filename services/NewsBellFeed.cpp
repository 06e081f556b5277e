#include "services/NewsBellFeed.h"

namespace corvane
{
namespace
{
void showCount (QV_NewsFeedComponent& bell, int count)
{
    bell.badge.count = count;
    bell.badge.repaint();
    bell.repaint();
}
} // namespace

bool NewsBellFeed::update (QV_NewsfeedProcessor& news, QV_NewsFeedComponent& bell)
{
    if (news.newsReady && ! newsCopied)
    {
        bell.newsItems = news.newsItems;
        bell.repaint();
        showCount (bell, news.unreadCount);
        newsCopied = true;
        bell.readStates = news.readStates;
    }

    if (! bell.newsSeen || newsMarkedRead)
        return false;

    // Writes nothing unless something is unread.
    news.markAllRead();

    showCount (bell, news.unreadCount);
    newsMarkedRead = true;
    bell.readStates = news.readStates;
    return true;
}
} // namespace corvane
