/*
 * Exercises the news bell and the feed that fills it, with no display. TestBell keeps the popup
 * menu instead of showing it, so the tests read its items through entriesOf and call the stored
 * result callback themselves. Events from mouseEventFor go straight to mouseEnter, mouseDown and
 * mouseExit, and timerCallback is called directly instead of waiting, so the help-bubble and
 * seen-mark timer states can be stepped one at a time. BellInWindow places the bell as the editor
 * does for the layout and screenshot tests. NewsFeedFixture pairs a processor that writes a real
 * news file in a temporary folder with a NewsBellFeed whose update hands that news to the bell.
 */
#include <gtest/gtest.h>

#include "controls/Palette.h"
#include "controls/pluginLookAndFeel.h"
#include "services/NewsBellFeed.h"
#include "services/NewsFile.h"
#include "services/QV_NewsFeedComponent.h"
#include "support/FakePlatformServices.h"
#include "support/TestEnvironment.h"
#include "support/gui/GuiTestSupport.h"

using corvane::QV_NewsFeedComponent;
using Kind = FakePlatformServices::Kind;

namespace
{
// Keeps the menu that a click would show, as no menu can be shown without a display.
struct TestBell : QV_NewsFeedComponent
{
    using QV_NewsFeedComponent::QV_NewsFeedComponent;

    // Takes the place of showing the menu: the menu and its callback are moved into fields, so a
    // test can inspect the items and later call menuResult with a chosen id; menusShown counts the
    // calls, so a repeated click can be told apart.
    void showNewsMenu (juce::PopupMenu menu, std::function<void (int)> onResult) override
    {
        shownMenu = std::move (menu);
        menuResult = std::move (onResult);
        ++menusShown;
    }

    juce::PopupMenu shownMenu;
    std::function<void (int)> menuResult;
    int menusShown = 0;
};

NewsItem entry (int id, const juce::String& title, bool own, const juce::String& url = {})
{
    NewsItem item;
    item.id = id;
    item.title = title;
    item.url = url.isNotEmpty() ? url : "https://news.example/" + juce::String (id);
    item.isForThisPlugin = own;
    return item;
}

// One popup item flattened into the fields the tests compare.
struct MenuEntry
{
    int id;
    juce::String text;
    juce::Colour colour;
    juce::Image icon;
    bool enabled;
};

// Visits the items in menu order; only an item whose image is a DrawableImage gives a bitmap, and
// any other item leaves icon invalid, which is how the tests tell "no marker" from a dot or a
// star.
std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> result;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        juce::Image icon;
        if (auto* drawable = dynamic_cast<juce::DrawableImage*> (item.image.get()))
            icon = drawable->getImage();
        result.push_back ({ item.itemID, item.text, item.colour, icon, item.isEnabled });
    }
    return result;
}

// The default point lies inside the 80 x 80 bell; the event has no modifiers and one click, and
// the bell is both its component and its originator, so handlers can be called directly.
juce::MouseEvent mouseEventFor (juce::Component& c, juce::Point<float> at = { 50.0f, 40.0f })
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &c, &c, now, at, now, 1, false };
}

// A window with the editor's look-and-feel around a bell placed as the editor places it.
struct BellInWindow
{
    // The look-and-feel is coloured and set before the bell is added, so the bell draws with it.
    // The bell is added hidden, and setUpForWindow with news enabled makes it visible and makes
    // the window its bubble parent.
    BellInWindow()
    {
        corvane::palette::applyWindowColours (lookAndFeel);
        window.setLookAndFeel (&lookAndFeel);
        window.setSize (1400, 1080);
        window.addChildComponent (bell);
        bell.setBounds (1067, 0, 80, 80);
        bell.setUpForWindow (window, true);
    }

    // Detaches the look-and-feel before the members are destroyed, so the window no longer points
    // at it.
    ~BellInWindow() { window.setLookAndFeel (nullptr); }

    pluginLookAndFeel lookAndFeel;
    FakePlatformServices services;
    juce::Component window;
    // Declared after services because it takes a reference to them when it is constructed.
    TestBell bell { services };
};
} // namespace

// Whether news is enabled or not, setUpForWindow turns hover help on, sets the bubble parent and
// the text, and doubles the glyph from 12 to 24; only the bell's visibility follows the flag.
TEST (NewsBell, TheWindowsSetUpAndNoBellWithNewsDisabled)
{
    FakePlatformServices services;
    juce::Component window;

    for (const bool enabled : { true, false })
    {
        TestBell bell (services);
        EXPECT_FALSE (bell.helpEnabled);
        EXPECT_EQ (bell.glyphHeight, 12);
        bell.setUpForWindow (window, enabled);
        EXPECT_TRUE (bell.helpEnabled);
        EXPECT_EQ (bell.bubbleParent, &window);
        EXPECT_EQ (bell.helpText, "News");
        EXPECT_EQ (bell.glyphHeight, 24);
        EXPECT_EQ (bell.isVisible(), enabled);
    }
}

TEST (NewsBell, BadgeSitsTopRightAndShowsOnlyACountAboveZero)
{
    FakePlatformServices services;
    TestBell bell (services);
    bell.setBounds (1067, 0, 80, 80);
    // The badge's bounds are relative to the 80 x 80 bell: 26 x 26 at its top right, whatever the
    // bell's place in the window.
    EXPECT_EQ (bell.badge.getBounds(), juce::Rectangle<int> (40, 4, 26, 26));

    const auto red = corvane::palette::newsBadge;
    const struct
    {
        int count;
        bool drawn;
    } cases[] = { { 0, false }, { -1, false }, { 3, true }, { 123, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.count);
        bell.badge.count = c.count;
        const auto image = guitest::snapshot (bell.badge);
        EXPECT_EQ (guitest::sameColour (image.getPixelAt (3, 13), red), c.drawn);
        EXPECT_EQ (guitest::maxAlpha (image, image.getBounds()) > 0, c.drawn);

        if (c.drawn) // white digits inside the red box, squeezed into it when there are three
        {
            // The ink runs from 1 to 24 in each direction of the 26-pixel image, so even a
            // three-digit count stays inside the box; the scan from 3 to 22 then looks for any
            // near-white digit pixel.
            const auto ink = guitest::inkBounds (image.convertedToFormat (juce::Image::ARGB), 0);
            EXPECT_EQ (ink, juce::Rectangle<int> (1, 1, 24, 24));
            bool white = false;
            for (int y = 3; y < 23; ++y)
                for (int x = 3; x < 23; ++x)
                    white = white || guitest::sameColour (image.getPixelAt (x, y), juce::Colours::white, 40);
            EXPECT_TRUE (white);
        }
    }
}

// With no news the menu holds one enabled placeholder with id 1. With news, ids are the list index
// plus one and the text is the title; colour and icon follow the read state and whether the entry
// is the plugin's own.
TEST (NewsBell, MenuMarksEachEntryByItsReadStateAndProduct)
{
    FakePlatformServices services;
    TestBell bell (services);

    auto empty = entriesOf (bell.createNewsMenu());
    ASSERT_EQ (empty.size(), 1u);
    EXPECT_EQ (empty[0].id, 1);
    EXPECT_EQ (empty[0].text, "No news to display");
    EXPECT_TRUE (empty[0].enabled);

    // Read general, unread general, general with no read state, own read, own unread.
    bell.newsItems = { entry (7, "read general", false), entry (8, "unread general", false),
                       entry (9, "unknown general", false), entry (10, "own read", true), entry (11, "own unread", true) };
    // The second field is the read flag; entry 9 gets no state, and the test below expects it to
    // look unread.
    bell.readStates = { NewsReadState { 7, true, false }, NewsReadState { 8, false, false },
                        NewsReadState { 10, true, true }, NewsReadState { 11, false, true } };

    const auto items = entriesOf (bell.createNewsMenu());
    ASSERT_EQ (items.size(), 5u);

    const auto grey = corvane::palette::readNews;
    const auto blue = corvane::palette::newsDot;
    const auto yellow = corvane::palette::ownNewsStar;

    for (size_t i = 0; i < items.size(); ++i)
    {
        SCOPED_TRACE (items[i].text);
        EXPECT_EQ (items[i].id, (int) i + 1);
        EXPECT_EQ (items[i].text, bell.newsItems[(int) i].title);
        EXPECT_TRUE (items[i].enabled);
    }

    EXPECT_FALSE (items[0].icon.isValid());
    // A read general entry: grey text and no icon.
    EXPECT_EQ (items[0].colour, grey);

    for (const auto i : { 1, 2 }) // a blue dot filling 8 x 8
    {
        ASSERT_TRUE (items[(size_t) i].icon.isValid());
        EXPECT_EQ (items[(size_t) i].icon.getBounds(), juce::Rectangle<int> (0, 0, 8, 8));
        EXPECT_TRUE (guitest::sameColour (items[(size_t) i].icon.getPixelAt (4, 4), blue));
        // A corner alpha below half shows the dot is round, not a filled square.
        EXPECT_LT (items[(size_t) i].icon.getPixelAt (0, 0).getAlpha(), 128);
    }

    for (const auto i : { 3, 4 }) // a five-pointed star, point up, read or not
    {
        const auto& star = items[(size_t) i].icon;
        ASSERT_TRUE (star.isValid());
        EXPECT_EQ (star.getBounds(), juce::Rectangle<int> (0, 0, 15, 15));
        // Own entries get the star whatever their read state.
        EXPECT_TRUE (guitest::sameColour (star.getPixelAt (7, 7), yellow));
        EXPECT_GT (star.getPixelAt (7, 1).getAlpha(), 100);  // top point
        EXPECT_LT (star.getPixelAt (7, 13).getAlpha(), 60); // notch between the lower points
    }
}

// Each result id picks the entry at id - 1. Results 0, -1 and 4 match no entry, entry 2's link is
// empty, and entry 3's link is not opened; because 1 is handled last, the single request must come
// from it.
TEST (NewsBell, ChoosingAnEntryOpensItsLinkThroughTheServicesOnly)
{
    FakePlatformServices services;
    TestBell bell (services);
    bell.newsItems = { entry (1, "safe", false, "https://news.example/a?utm_source=x&utm_medium=newsfeed"),
                       entry (2, "empty", false), entry (3, "unsafe", false) };
    // Overwrites the default links that entry gave these two items.
    bell.newsItems.getReference (1).url = {};
    bell.newsItems.getReference (2).url = "https://x.example/$(reboot)";

    auto handler = bell.createMenuResultHandler();
    for (const auto result : { 0, 2, 3, 4, -1, 1 })
        handler (result);

    ASSERT_EQ (services.count (Kind::webPage), 1);
    EXPECT_EQ (services.requests[0].address, "https://news.example/a?utm_source=x&utm_medium=newsfeed");

    // "No news to display" opens nothing.
    bell.newsItems.clear();
    // With an empty list, id 1 is the placeholder, so it must not be read as a first news entry.
    bell.createMenuResultHandler() (1);
    EXPECT_EQ (services.count (Kind::webPage), 1);
}

// The callback captured at the click keeps the links the menu was built with, so replacing
// newsItems afterwards still opens entry 2's default link. Once the bell is destroyed, the
// callback can still be called and opens nothing.
TEST (NewsBell, TheMenuResultUsesTheLinksItWasBuiltWithAndNothingOnceTheBellIsGone)
{
    FakePlatformServices services;
    auto bell = std::make_unique<TestBell> (services);
    bell->newsItems = { entry (1, "first", false), entry (2, "second", false) };

    bell->mouseDown (mouseEventFor (*bell));
    // A copy of the std::function, so it outlives the bell.
    auto result = bell->menuResult;

    // The window's update replaces the list while the menu is open.
    bell->newsItems = { entry (5, "other", false) };
    result (2);
    ASSERT_EQ (services.count (Kind::webPage), 1);
    EXPECT_EQ (services.requests[0].address, "https://news.example/2");

    bell.reset();
    result (1);
    EXPECT_EQ (services.count (Kind::webPage), 1);
}

// Hovering starts a 500 ms help wait; a click replaces it with a 2000 ms seen wait. Leaving into
// the menu and coming back keeps the seen wait instead of going back to help. When it fires,
// newsSeen is set, the timer stops, the state returns to nothingPending and no bubble is shown.
TEST (NewsBell, OpeningTheMenuMarksTheNewsSeenAfterTwoSecondsEvenWhenThePointerMovesIntoIt)
{
    BellInWindow w;
    auto& bell = w.bell;

    bell.mouseEnter (mouseEventFor (bell));
    EXPECT_EQ (bell.timerState, QV_NewsFeedComponent::helpPending);
    EXPECT_EQ (bell.getTimerInterval(), 500);

    bell.mouseDown (mouseEventFor (bell));
    EXPECT_EQ (bell.menusShown, 1);
    EXPECT_EQ (bell.timerState, QV_NewsFeedComponent::seenPending);
    EXPECT_EQ (bell.getTimerInterval(), 2000);

    // Into the menu, and back onto the bell: the seen mark stays pending.
    bell.mouseExit (mouseEventFor (bell));
    EXPECT_TRUE (bell.isTimerRunning());
    bell.mouseEnter (mouseEventFor (bell));
    EXPECT_EQ (bell.timerState, QV_NewsFeedComponent::seenPending);
    EXPECT_EQ (bell.getTimerInterval(), 2000);

    // Called directly instead of waiting the two seconds.
    bell.timerCallback();
    EXPECT_TRUE (bell.newsSeen);
    EXPECT_FALSE (bell.isTimerRunning());
    EXPECT_EQ (bell.timerState, QV_NewsFeedComponent::nothingPending);
    EXPECT_EQ (bell.helpBubble, nullptr);
}

TEST (NewsBell, ASecondClickRestartsTheWaitAndHelpWorksAgainAfterTheMark)
{
    BellInWindow w;
    auto& bell = w.bell;

    bell.mouseDown (mouseEventFor (bell));
    // Stopped by hand, so the check below proves that the second click starts the timer again.
    bell.stopTimer(); // the second click starts the wait again
    bell.mouseDown (mouseEventFor (bell));
    EXPECT_EQ (bell.menusShown, 2);
    EXPECT_TRUE (bell.isTimerRunning());
    EXPECT_EQ (bell.getTimerInterval(), 2000);
    EXPECT_FALSE (bell.newsSeen);

    bell.timerCallback();
    EXPECT_TRUE (bell.newsSeen);

    // After the mark, hovering goes back to the help wait, and its bubble still appears.
    bell.mouseEnter (mouseEventFor (bell));
    EXPECT_EQ (bell.timerState, QV_NewsFeedComponent::helpPending);
    bell.timerCallback();
    EXPECT_NE (bell.helpBubble, nullptr);
    EXPECT_TRUE (bell.newsSeen); // never cleared by the bell

    // A click removes the bubble.
    bell.mouseDown (mouseEventFor (bell));
    EXPECT_EQ (bell.helpBubble, nullptr);
}

// Leaving while help is pending stops the timer and leaves the news unseen.
TEST (NewsBell, LeavingCancelsOnlyAPendingHelpBubble)
{
    BellInWindow w;
    auto& bell = w.bell;

    bell.mouseEnter (mouseEventFor (bell));
    bell.mouseExit (mouseEventFor (bell));
    EXPECT_FALSE (bell.isTimerRunning());
    EXPECT_EQ (bell.timerState, QV_NewsFeedComponent::nothingPending);
    EXPECT_FALSE (bell.newsSeen);
}

// The bubble is a child of the window, not the bell, so it can sit outside the bell's bounds:
// centred under it, 38 high and the text width plus 18 wide. Leaving deletes it, and turning help
// off stops a pending help wait from showing one.
TEST (NewsBell, HoveringShowsTheNewsBubbleBelowTheBellUntilLeaving)
{
    BellInWindow w;
    auto& bell = w.bell;

    bell.mouseEnter (mouseEventFor (bell));
    bell.timerCallback();

    ASSERT_NE (bell.helpBubble, nullptr);
    EXPECT_EQ (bell.helpBubble->getParentComponent(), &w.window);
    EXPECT_TRUE (bell.helpBubble->isVisible());
    EXPECT_EQ (bell.helpBubble->text, "News");
    EXPECT_GT (bell.helpBubble->getBounds().getCentreY(), bell.getBottom());
    EXPECT_EQ (bell.helpBubble->getBounds().getCentreX(), bell.getBounds().getCentreX());
    int width = 0, height = 0;
    bell.helpBubble->getContentSize (width, height);
    EXPECT_EQ (height, 38);
    EXPECT_EQ (width, bell.helpBubble->font.getStringWidth ("News") + 18);

    bell.mouseExit (mouseEventFor (bell));
    EXPECT_EQ (bell.helpBubble, nullptr);
    // Only the bell is left, so the bubble was removed from the window, not just hidden.
    EXPECT_EQ (w.window.getNumChildComponents(), 1);

    // No bubble without hover help.
    bell.helpEnabled = false;
    bell.timerState = QV_NewsFeedComponent::helpPending;
    bell.timerCallback();
    EXPECT_EQ (bell.helpBubble, nullptr);
}

// The delete button covers x 1007 to 1086 and the bell starts at 1067, so they overlap by 20
// pixels. Even with the bell in front, clicks there reach the button, so the bell refuses the
// first 20 pixels of its own width and takes clicks from x 1087 on.
TEST (NewsBell, ItsLeftEdgeIsLeftToTheDeleteButtonUnderIt)
{
    BellInWindow w;
    juce::TextButton deleteButton;
    w.window.addAndMakeVisible (deleteButton);
    deleteButton.setBounds (1007, 0, 80, 80); // ends at x 1087
    w.bell.toFront (false);
    w.bell.setVisible (true);
    w.window.setVisible (true);

    EXPECT_EQ (w.window.getComponentAt (1070, 40), &deleteButton);
    EXPECT_EQ (w.window.getComponentAt (1086, 40), &deleteButton);
    EXPECT_EQ (w.window.getComponentAt (1087, 40), &w.bell);
    // The badge takes no clicks of its own.
    EXPECT_EQ (w.window.getComponentAt (1067 + 50, 10), &w.bell);
}

// The 160 x 120 area at scale 2 gives a 320 x 240 image with the bell at x 80 to 240. The snapshot
// is cleared to transparent, so it is laid over dark grey to be viewable.
TEST (NewsBell, Screenshot)
{
    BellInWindow w;
    w.bell.badge.count = 3;
    w.bell.setVisible (true);

    const auto image = w.window.createComponentSnapshot ({ 1027, 0, 160, 120 }, true, 2.0f);

    juce::Image onGrey (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
    {
        juce::Graphics g (onGrey);
        g.fillAll (juce::Colour (guitest::darkGrey));
        g.drawImageAt (image, 0, 0);
    }

    // The glyph is cream, the badge red.
    EXPECT_GT (guitest::maxAlpha (image, { 80, 40, 160, 160 }), 200);

    // The old file is deleted first because a JUCE FileOutputStream writes at the end of an
    // existing file.
    const auto file = juce::File (TALLOWFEN_SCREENSHOT_DIR).getChildFile ("news-bell.png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (onGrey, out));
}

namespace
{
// Points the processor's news file into the temporary folder and gives it three items, of which
// only entry 2 is the plugin's own.
struct NewsFeedFixture
{
    NewsFeedFixture()
    {
        news.newsfeedFile = base.folder.getChildFile ("newsfeed.xml").getFullPathName();
        news.newsItems = { entry (1, "one", false), entry (2, "two", true), entry (3, "three", false) };
    }

    // The news as the news timer leaves them: the file knows entry 1 as read.
    void arrive()
    {
        // Writes a file listing only entry 1, then loads it, so readStates holds exactly one
        // state; the counters are set as the timer sets them.
        NewsFile::createDocument ({ news.newsItems[0] }, true)->writeTo (juce::File (news.newsfeedFile), {});
        news.loadNewsReadStates();
        news.unreadCount = 2;
        news.hasUnread = true;
        news.newsReady = true;
    }

    TemporaryFolder base;
    corvane::QV_NewsfeedProcessor news;
    FakePlatformServices services;
    // Declared after services, which it takes by reference.
    TestBell bell { services };
    corvane::NewsBellFeed feed;
};
} // namespace

// Before any news, update copies nothing. On arrival it copies the items, badge count and read
// states once. When the bell reports the news seen, update returns true, sets the badge to 0,
// marks every item read and rewrites the file; later updates return false and leave the file
// alone.
TEST (NewsBellFeed, HandsTheNewsOverOnceAndMarksEverythingReadOnceSeen)
{
    NewsFeedFixture f;

    EXPECT_FALSE (f.feed.update (f.news, f.bell)); // nothing has arrived yet
    EXPECT_TRUE (f.bell.newsItems.isEmpty());
    EXPECT_FALSE (f.feed.newsCopied);

    f.arrive();
    EXPECT_FALSE (f.feed.update (f.news, f.bell));
    EXPECT_EQ (f.bell.newsItems.size(), 3);
    EXPECT_EQ (f.bell.badge.count, 2);
    EXPECT_EQ (f.bell.readStates.size(), 1);
    EXPECT_TRUE (f.feed.newsCopied);

    // Handed over once: later changes are not copied again.
    f.news.unreadCount = 7;
    // The count of 7 is not copied: news is handed over only once.
    f.feed.update (f.news, f.bell);
    EXPECT_EQ (f.bell.badge.count, 2);

    f.news.unreadCount = 2;
    f.bell.newsSeen = true;
    EXPECT_TRUE (f.feed.update (f.news, f.bell));
    EXPECT_EQ (f.bell.badge.count, 0);
    EXPECT_TRUE (f.feed.newsMarkedRead);
    ASSERT_EQ (f.bell.readStates.size(), 3);
    for (const auto& state : f.bell.readStates)
        EXPECT_TRUE (state.newsRead);

    const auto written = juce::File (f.news.newsfeedFile).loadFileAsString();
    EXPECT_FALSE (f.feed.update (f.news, f.bell));
    EXPECT_TRUE (juce::File (f.news.newsfeedFile).loadFileAsString() == written);

    // The menu now shows the general entries as read.
    const auto items = entriesOf (f.bell.createNewsMenu());
    EXPECT_EQ (items[0].colour, corvane::palette::readNews);
    EXPECT_EQ (items[2].colour, corvane::palette::readNews);
}

// A seen mark given before any news arrives is used up at once: update returns true without
// writing a file, and the news that arrives later stays unread, with the file unchanged.
TEST (NewsBellFeed, SeenBeforeTheNewsArriveMarksNothingInThatWindow)
{
    NewsFeedFixture f;
    f.bell.newsSeen = true;
    EXPECT_TRUE (f.feed.update (f.news, f.bell));
    EXPECT_FALSE (juce::File (f.news.newsfeedFile).exists());

    f.arrive();
    const auto before = juce::File (f.news.newsfeedFile).loadFileAsString();
    f.feed.update (f.news, f.bell);
    f.feed.update (f.news, f.bell);
    EXPECT_EQ (f.bell.badge.count, 2);
    EXPECT_TRUE (juce::File (f.news.newsfeedFile).loadFileAsString() == before);
}

// With nothing unread, the seen mark still sets the badge to 0 and newsMarkedRead, but it does not
// rewrite the file.
TEST (NewsBellFeed, NothingUnreadWritesNoFile)
{
    NewsFeedFixture f;
    f.arrive();
    f.news.hasUnread = false;
    f.news.unreadCount = 0;
    // A fixed old modification time, so any rewrite would show as a change.
    juce::File (f.news.newsfeedFile).setLastModificationTime (juce::Time (2000, 0, 1, 0, 0));

    f.feed.update (f.news, f.bell);
    f.bell.newsSeen = true;
    EXPECT_TRUE (f.feed.update (f.news, f.bell));
    EXPECT_EQ (juce::File (f.news.newsfeedFile).getLastModificationTime(), juce::Time (2000, 0, 1, 0, 0));
    EXPECT_EQ (f.bell.badge.count, 0);
    EXPECT_TRUE (f.feed.newsMarkedRead);
}

// No menu can be shown without a display: its items are drawn here the way the open menu draws
// them, with the editor's look-and-feel, the second one under the pointer.
TEST (NewsBell, MenuPreviewScreenshot)
{
    BellInWindow w;
    auto& bell = w.bell;
    // An own unread entry, an unread general entry and a read general entry, in that order.
    bell.newsItems = { entry (1, "Tallowfen 1.3 is out", true), entry (2, "Spring sale: 30% off everything", false),
                       entry (3, "New video: dialling in the drive", false) };
    bell.readStates = { NewsReadState { 1, false, true }, NewsReadState { 2, false, false }, NewsReadState { 3, true, false } };

    const auto menu = bell.createNewsMenu();
    // The same item height the bell's menu uses, so the rows match the open menu.
    constexpr int itemHeight = QV_NewsFeedComponent::menuItemHeight;
    const auto options = juce::PopupMenu::Options().withTargetComponent (&bell).withStandardItemHeight (itemHeight);

    // As wide as the menu makes itself for its widest item.
    std::vector<const juce::PopupMenu::Item*> items;
    int width = 0;
    // Takes the widest ideal item width, as the open menu sizes itself to its widest item.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        items.push_back (&it.getItem());
        int idealWidth = 0, idealHeight = 0;
        w.lookAndFeel.getIdealPopupMenuItemSizeWithOptions (it.getItem().text, false, itemHeight, idealWidth, idealHeight, options);
        width = std::max (width, idealWidth);
    }

    // Draws the background, then each item in its own row, with item 1 highlighted as if under the
    // pointer.
    const auto image = guitest::drawInto (width, itemHeight * (int) items.size(),
                                          [&] (juce::Graphics& g)
                                          {
                                              w.lookAndFeel.drawPopupMenuBackground (g, width, itemHeight * (int) items.size());
                                              for (size_t i = 0; i < items.size(); ++i)
                                                  w.lookAndFeel.drawPopupMenuItemWithOptions (
                                                      g, { 0, (int) i * itemHeight, width, itemHeight }, i == 1, *items[i], options);
                                          });

    // The read entry's text is grey, the others cream.
    EXPECT_GT (guitest::maxAlpha (image, { 0, 0, width, itemHeight }), 200);

    // An opaque image 20 pixels larger on each side, so the menu's edges show against the fill.
    juce::Image onGrey (juce::Image::RGB, image.getWidth() + 40, image.getHeight() + 40, true);
    {
        juce::Graphics g (onGrey);
        g.fillAll (juce::Colour (0xff6a6a60));
        g.drawImageAt (image, 20, 20);
    }

    const auto file = juce::File (TALLOWFEN_SCREENSHOT_DIR).getChildFile ("news-menu.png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (onGrey, out));
}
