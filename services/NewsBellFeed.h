#pragma once

#include "services/QV_NewsFeedComponent.h"
#include "services/QV_NewsfeedProcessor.h"

namespace corvane
{
// The news part of the window's periodic update, once per window each: hands the fetched list and
// the unread count to the bell, and, once the bell has raised newsSeen, marks every entry read in
// the news file and shows the new count. One object per window. Message thread only.
class NewsBellFeed
{
public:
    // True when the bell's marks changed and the window should be repainted.
    bool update (QV_NewsfeedProcessor& news, QV_NewsFeedComponent& bell);

    bool newsCopied = false;
    bool newsMarkedRead = false;
};
} // namespace corvane
