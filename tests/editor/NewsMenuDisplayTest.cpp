#include <gtest/gtest.h>

#include "editor/BrasswickAudioProcessorEditor.h"
#include "editor/PreparedNews.h"
#include "support/FakePlatformServices.h"
#include "support/TestEnvironment.h"
#include "support/gui/DisplayTest.h"
#include "support/gui/GuiTestSupport.h"

using corvane::QV_NewsFeedComponent;

namespace
{
// Not Component::isMouseOver: that asks the display for the pointer, which reads its pending
// events off the connection where a wait would not see them dispatched.
juce::Component* underPointer()
{
    return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
}

juce::Component* openMenuWindow()
{
    auto* modal = juce::Component::getCurrentlyModalComponent();
    return modal != nullptr && modal->isShowing() ? modal : nullptr;
}

juce::StringArray itemTitles (juce::Component& menuWindow)
{
    juce::StringArray titles;
    for (auto* item : menuWindow.getChildren())
        if (auto* handler = item->getAccessibilityHandler())
            titles.add (handler->getTitle());
    return titles;
}

// The highlight bar shows above the icon of an item under the pointer.
bool isHighlighted (juce::Component& menuWindow, juce::Component& item)
{
    const auto image = menuWindow.createComponentSnapshot (item.getBounds(), true, 1.0f);
    const auto highlight = menuWindow.findColour (juce::PopupMenu::highlightedBackgroundColourId);
    return guitest::sameColour (image.getPixelAt (24, 7), highlight, 8);
}
} // namespace

TEST (DisplayNewsMenu, TheBellOpensItsMenuUnderItAndTheNewsAreMarkedReadOnceSeen)
{
    if (! displaytest::haveDisplay())
        GTEST_SKIP() << "no display";

    IsolatedProcessor p;
    p->newsfeedEnabled = true;
    prepareNews (*p, p.base.folder,
                 { newsEntry (1, "New video: dialling in the drive", false), newsEntry (2, "Tallowfen 1.3 is out", true),
                   newsEntry (3, "Spring sale: 30% off everything", false) });

    auto fake = std::make_unique<FakePlatformServices>();
    auto& services = *fake;
    BrasswickAudioProcessorEditor editor (*p, std::move (fake));
    displaytest::DesktopWindow shown (editor, 700, 540);
    ASSERT_TRUE (shown.hasFocus());
    auto& bell = *editor.getWindow().newsFeed;
    ASSERT_TRUE (displaytest::pumpUntil ([&bell] { return bell.badge.count == 2; }, 2000));

    const auto centreOf = [&editor] (juce::Component& c)
    { return editor.getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat(); };

    displaytest::clickAt (editor, centreOf (bell));
    ASSERT_TRUE (displaytest::pumpUntil ([] { return openMenuWindow() != nullptr; }, 2000));
    auto& menu = *openMenuWindow();

    EXPECT_EQ (
        itemTitles (menu),
        juce::StringArray ("New video: dialling in the drive", "Tallowfen 1.3 is out", "Spring sale: 30% off everything"));

    // Under the bell, and all of it inside the editor.
    const auto menuArea = editor.getLocalArea (&menu, menu.getLocalBounds());
    const auto bellArea = editor.getLocalArea (&bell, bell.getLocalBounds());
    EXPECT_GE (menuArea.getY(), bellArea.getBottom() - 2);
    EXPECT_LE (menuArea.getY(), bellArea.getBottom() + 10);
    EXPECT_TRUE (menuArea.getHorizontalRange().intersects (bellArea.getHorizontalRange()));
    EXPECT_TRUE (editor.getLocalBounds().contains (menuArea));

    // Moving from the bell into its menu leaves the seen mark pending.
    ASSERT_EQ (menu.getNumChildComponents(), 3);
    auto& ownEntry = *menu.getChildComponent (1);
    displaytest::movePointerTo (editor, centreOf (ownEntry));
    ASSERT_TRUE (
        displaytest::pumpUntil ([&] { return underPointer() == &ownEntry && isHighlighted (menu, ownEntry); }, 2000));
    EXPECT_EQ (bell.timerState, QV_NewsFeedComponent::seenPending);
    EXPECT_TRUE (bell.isTimerRunning());
    EXPECT_EQ (bell.badge.count, 2);

    EXPECT_TRUE (displaytest::writeScreenshot (displaytest::withWindowsOver (editor), "news-menu-open.png"));

    // The bell's two-second wait is its own (tested without a display): ended here, not waited for.
    bell.timerCallback();
    ASSERT_TRUE (displaytest::pumpUntil ([&bell] { return bell.badge.count == 0; }, 2000));
    for (const auto& state : bell.readStates)
        EXPECT_TRUE (state.newsRead);
    EXPECT_EQ (p->newsfeedProcessor.unreadCount, 0);
    EXPECT_EQ (openMenuWindow(), &menu);

    // Return chooses the entry under the pointer; its link opens through the services.
    menu.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (displaytest::pumpUntil ([&] { return services.count (FakePlatformServices::Kind::webPage) == 1; }, 2000));
    EXPECT_EQ (services.requests.back().address, "https://news.example/2");
    EXPECT_EQ (openMenuWindow(), nullptr);
}

TEST (DisplayNewsMenu, ABellGoingAwayClosesItsOwnMenuAndNoOther)
{
    if (! displaytest::haveDisplay())
        GTEST_SKIP() << "no display";

    IsolatedProcessor p;
    p->newsfeedEnabled = true;
    prepareNews (*p, p.base.folder, { newsEntry (1, "Summer sale", false), newsEntry (2, "Tallowfen 1.3 is out", true) });

    juce::Component* menu = nullptr;
    {
        BrasswickAudioProcessorEditor editor (*p, std::make_unique<FakePlatformServices>());
        displaytest::DesktopWindow shown (editor, 700, 540);
        ASSERT_TRUE (shown.hasFocus());
        auto& bell = *editor.getWindow().newsFeed;
        ASSERT_TRUE (displaytest::pumpUntil ([&bell] { return bell.badge.count == 1; }, 2000));

        displaytest::clickAt (editor, editor.getLocalPoint (&bell, bell.getLocalBounds().getCentre()).toFloat());
        ASSERT_TRUE (displaytest::pumpUntil ([] { return openMenuWindow() != nullptr; }, 2000));
        menu = openMenuWindow();

        // Another instance's bell comes and goes while this menu is open.
        {
            FakePlatformServices otherServices;
            QV_NewsFeedComponent otherBell (otherServices);
        }
        displaytest::pumpFor (100);
        EXPECT_EQ (openMenuWindow(), menu);
    }

    // The editor closed with its menu open: the menu went with it, and its late result reached nothing.
    displaytest::pumpFor (100);
    EXPECT_EQ (openMenuWindow(), nullptr);
}

// A host closes one instance's editor while the user has another instance's news menu open.
TEST (DisplayNewsMenu, AnotherEditorClosingLeavesTheMenuOpen)
{
    if (! displaytest::haveDisplay())
        GTEST_SKIP() << "no display";

    IsolatedProcessor p;
    p->newsfeedEnabled = true;
    prepareNews (*p, p.base.folder, { newsEntry (1, "Summer sale", false) });
    IsolatedProcessor otherProcessor;

    BrasswickAudioProcessorEditor editor (*p, std::make_unique<FakePlatformServices>());
    displaytest::DesktopWindow shown (editor, 700, 540);
    auto other = std::make_unique<BrasswickAudioProcessorEditor> (*otherProcessor, std::make_unique<FakePlatformServices>());
    juce::Component* menu = nullptr;
    {
        displaytest::DesktopWindow otherShown (*other, 466, 360);
        ASSERT_TRUE (shown.takeFocus());

        auto& bell = *editor.getWindow().newsFeed;
        displaytest::clickAt (editor, editor.getLocalPoint (&bell, bell.getLocalBounds().getCentre()).toFloat());
        ASSERT_TRUE (displaytest::pumpUntil ([] { return openMenuWindow() != nullptr; }, 2000));
        menu = openMenuWindow();
    }
    displaytest::pumpFor (100);
    ASSERT_EQ (openMenuWindow(), menu);

    other.reset();
    displaytest::pumpFor (100);
    EXPECT_EQ (openMenuWindow(), menu);
}
