/*
 * Tests the logo menu and news bell without a display, through an editor whose platform services
 * are a FakePlatformServices that records each request. Logo choices go through choose, a
 * synchronous selection change. The tests then read the fake's requests, the editor's bounds and
 * transform, the about overlay, and the settings file a fresh PluginSettings reads. News tests
 * prepare three entries in the isolated base folder and drive the bell through
 * updateFromProcessor.
 */
#include <gtest/gtest.h>

#include "editor/BrasswickAudioProcessorEditor.h"
#include "editor/PreparedNews.h"
#include "services/PluginSettings.h"
#include "support/FakePlatformServices.h"
#include "support/TestEnvironment.h"
#include "support/gui/ControlTestSupport.h"

using Kind = FakePlatformServices::Kind;

namespace
{
struct EditorWithFake
{
    // Keeps a raw pointer to the fake before the editor takes ownership; it is valid only while
    // the editor lives.
    explicit EditorWithFake (BrasswickAudioProcessor& p)
    {
        auto fake = std::make_unique<FakePlatformServices>();
        services = fake.get();
        editor = std::make_unique<BrasswickAudioProcessorEditor> (p, std::move (fake));
    }

    QV_Plugin_Window& window() const { return editor->getWindow(); }

    // As the pop-up reports a choice: the box's selection changes and the window hears of it.
    void choose (int id) const { window().logoMenu.setSelectedId (id, juce::sendNotificationSync); }

    FakePlatformServices* services = nullptr;
    std::unique_ptr<BrasswickAudioProcessorEditor> editor;
};

// Three entries, the first known as read.
void prepareNews (BrasswickAudioProcessor& p, const juce::File& folder)
{
    ::prepareNews (p, folder,
                   { newsEntry (1, "entry 1", false), newsEntry (2, "entry 2", true), newsEntry (3, "entry 3", false) });
}

// Walks sub-menus too: a separator becomes "-", a sub-menu shows as its title followed by its
// items.
std::vector<juce::String> itemTexts (const juce::PopupMenu& menu)
{
    std::vector<juce::String> texts;
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        texts.push_back (item.isSeparator ? juce::String ("-") : item.text);
    }
    return texts;
}
} // namespace

TEST (LogoMenu, TheWindowBuildsTheItemsInOrderWithTheirSubMenus)
{
    IsolatedProcessor p;
    EditorWithFake e (*p);
    auto& box = e.window().logoMenu;

    // Seventeen items; the fourth and fourteenth are sub-menu titles.
    EXPECT_EQ (itemTexts (*box.getRootMenu()),
               (std::vector<juce::String> { "Visit Corvane Website", "Open Online Manual", "-", "Corvane Online",
                                            "Corvane YouTube", "Facebook Page", "Join our Discord",
                                            "Corvane User Area", "-", "About", "-", "Settings", "-", "Size", "Small",
                                            "Default", "Big" }));
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_FALSE (box.getWheelStepsItems());

    // A wheel turn over the logo runs no item.
    for (const float delta : { -1.0f, 1.0f })
        box.mouseWheelMove (controltest::mouseEvent (box, {}), controltest::wheelDelta (delta));
    // Neither wheel turn changed the selection or made a request.
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_TRUE (e.services->requests.empty());
}

TEST (LogoMenu, PagesOpenThroughTheServicesEveryTimeTheyAreChosen)
{
    IsolatedProcessor p;
    EditorWithFake e (*p);

    const std::pair<int, const char*> pages[] = {
        { 1, "https://corvane.audio/" },          { 2, "https://corvane.audio/manuals/tallowfen/" },
        { 100, "https://www.youtube.com/@corvane" }, { 101, "https://www.facebook.com/corvane" },
        { 102, "https://discord.gg/corvane" },     { 103, "https://corvane.audio/account/" },
    };
    for (const auto& [id, address] : pages)
    {
        SCOPED_TRACE (id);
        // Cleared per id so the count below covers only this id's two choices.
        e.services->requests.clear();
        e.choose (id);
        // The box returns to 0 after each choice; a ComboBox notifies only on a changed selection,
        // so this lets the same id run again.
        EXPECT_EQ (e.window().logoMenu.getSelectedId(), 0);

        // Chosen again straight away, it opens again.
        e.choose (id);
        // ASSERT keeps the two requests below from being read if fewer were made.
        ASSERT_EQ (e.services->count (Kind::webPage), 2);
        EXPECT_EQ (e.services->requests[0].address, address);
        EXPECT_EQ (e.services->requests[1].address, address);
    }

    // Nothing chosen and unknown ids do nothing.
    e.services->requests.clear();
    // 0 is no selection and 3 and 999 match no entry; none opens a page, the about box or
    // settings.
    for (const int id : { 0, 3, 999 })
        e.choose (id);
    EXPECT_TRUE (e.services->requests.empty());
    EXPECT_FALSE (e.window().aboutOverlay.isVisible());
    EXPECT_FALSE (e.window().settingsWindow.isWindowVisible());
}

TEST (LogoMenu, SizesAreAppliedToTheEditorWhereItIs)
{
    IsolatedProcessor p;
    EditorWithFake e (*p);
    // Each size keeps the top-left at (30, 40), and 204 is chosen twice so a repeat still applies;
    // the window scale is width / 1400, so 466 gives 0.333.
    e.editor->setTopLeftPosition (30, 40);

    const struct
    {
        int id, width, height;
    } sizes[] = { { 203, 466, 360 }, { 205, 1050, 810 }, { 204, 700, 540 }, { 204, 700, 540 } };
    for (const auto& s : sizes)
    {
        SCOPED_TRACE (s.id);
        e.choose (s.id);
        EXPECT_EQ (e.editor->getBounds(), juce::Rectangle<int> (30, 40, s.width, s.height));
        EXPECT_NEAR (e.window().getTransform().mat00, s.width / 1400.0f, 1.0e-4f);
    }
    EXPECT_TRUE (e.services->requests.empty());
}

TEST (LogoMenu, AboutShowsTheBoxOverTheWindowAndItsCloseButtonHidesIt)
{
    IsolatedProcessor p;
    EditorWithFake e (*p);
    auto& window = e.window();
    auto& about = window.aboutOverlay;

    EXPECT_FALSE (about.isVisible());
    e.choose (4);
    EXPECT_TRUE (about.isVisible());
    EXPECT_EQ (about.getBounds(), window.getLocalBounds());


    // Nothing under the box gets a click: only the knobs' own pop-ups, always on top, lie above it.
    for (int i = window.getIndexOfChildComponent (&about) + 1; i < window.getNumChildComponents(); ++i)
        EXPECT_TRUE (window.getChildComponent (i)->isAlwaysOnTop());
    // In window coordinates the panel spans 415 to 985 across and 200 to 880 down, so (700, 300)
    // lands inside it while (100, 50) and (700, 1000) hit the overlay.
    EXPECT_EQ (window.getComponentAt (100, 50), &about); // over the logo menu
    EXPECT_EQ (window.getComponentAt (700, 1000), &about); // over the pedal
    auto* inPanel = window.getComponentAt (700, 300);
    EXPECT_TRUE (inPanel == &about.aboutPanel || about.aboutPanel.isParentOf (inPanel));

    about.aboutPanel.buttonClicked (about.aboutPanel.aboutCloseButton.get());
    EXPECT_FALSE (about.isVisible());
    // Closing the about box opens nothing else.
    EXPECT_FALSE (window.settingsWindow.isWindowVisible());
}

TEST (LogoMenu, SettingsSaveWritesWhereTheNextStartReadsAndCancelChangesNothing)
{
    IsolatedProcessor p;
    const auto settingsFile = p.base.folder.getChildFile ("Corvane/Settings/Tallowfen.cvs");
    // Reads a fresh settings record from the same base folder, as the next start would.
    auto readAtNextStart = [&p]
    {
        PluginSettings next;
        next.baseFolder = p->settings->baseFolder;
        readSettingsFile (next);
        return next;
    };

    {
        EditorWithFake e (*p);
        auto& settingsWindow = e.window().settingsWindow;
        // No desktop window exists until the settings window is first shown.
        EXPECT_EQ (settingsWindow.documentWindow, nullptr);
        auto& gui = settingsWindow.gui;

        // Cancel: neither the record nor the file change.
        const auto fileBefore = settingsFile.loadFileAsString();
        const bool legacyBefore = p->settings->usingLegacyParameters;
        gui.legacyToggle.setToggleState (! legacyBefore, juce::dontSendNotification);
        gui.buttonClicked (&gui.cancelButton);
        EXPECT_EQ (p->settings->usingLegacyParameters, legacyBefore);
        EXPECT_TRUE (settingsFile.loadFileAsString() == fileBefore);

        // Save into another "Settings:" folder: the file stays where the next start reads it.
        const auto otherFolder = p.base.folder.getChildFile ("elsewhere");
        otherFolder.createDirectory();
        gui.settingsRow.buttonClicked (&gui.settingsRow.browseButton);
        ASSERT_TRUE (e.services->answerChooser (otherFolder));
        gui.newsfeedToggle.setToggleState (true, juce::dontSendNotification);
        gui.buttonClicked (&gui.saveButton);

        const auto next = readAtNextStart();
        // Ticking the newsfeed toggle saves newsfeedDisabled as true; the chosen folder is stored
        // with a trailing slash, yet no settings file is written there.
        EXPECT_TRUE (next.newsfeedDisabled);
        EXPECT_EQ (next.settingsPath, otherFolder.getFullPathName() + "/");
        EXPECT_FALSE (otherFolder.getChildFile ("Tallowfen.cvs").exists());
        // One notification, owned by the plugin window.
        ASSERT_EQ (e.services->count (Kind::notify), 1);
        EXPECT_EQ (e.services->requests.back().owner.getComponent(), &e.window());
    }
    // Still set after the editor is gone, read back from the file.
    EXPECT_TRUE (readAtNextStart().newsfeedDisabled);
}

TEST (NewsBellInWindow, BadgeCountsThePreparedNewsAndTheMenuListsThem)
{
    IsolatedProcessor p;
    p->newsfeedEnabled = true;
    prepareNews (*p, p.base.folder);
    EditorWithFake e (*p);
    auto& bell = *e.window().newsFeed;

    EXPECT_TRUE (bell.isVisible());
    e.window().updateFromProcessor();
    // Two of the three entries are unread.
    EXPECT_EQ (bell.badge.count, 2);
    EXPECT_EQ (bell.newsItems.size(), 3);
    EXPECT_EQ (itemTexts (bell.createNewsMenu()).size(), 3u);

    // Once the menu has been seen, every entry is marked read and the badge clears.
    bell.newsSeen = true;
    e.window().updateFromProcessor();
    EXPECT_EQ (bell.badge.count, 0);
    for (const auto& state : bell.readStates)
        EXPECT_TRUE (state.newsRead);
}

TEST (NewsBellInWindow, NoBellWithNewsDisabled)
{
    IsolatedProcessor p;
    p->newsfeedEnabled = false;
    prepareNews (*p, p.base.folder);
    EditorWithFake e (*p);

    // Hidden at construction and still hidden after an update.
    EXPECT_FALSE (e.window().newsFeed->isVisible());
    e.window().updateFromProcessor();
    EXPECT_FALSE (e.window().newsFeed->isVisible());
}

TEST (NewsBellInWindow, AMenuResultAfterTheEditorClosedOpensNothing)
{
    IsolatedProcessor p;
    p->newsfeedEnabled = true;
    prepareNews (*p, p.base.folder);

    auto fake = std::make_unique<FakePlatformServices>();
    auto* services = fake.get();
    auto editor = std::make_unique<BrasswickAudioProcessorEditor> (*p, std::move (fake));
    editor->getWindow().updateFromProcessor();
    // The handler is taken while the editor lives, as an open pop-up would hold it.
    auto onResult = editor->getWindow().newsFeed->createMenuResultHandler();

    onResult (1);
    EXPECT_EQ (services->count (Kind::webPage), 1);

    // From here the handler must not reach the destroyed services; no expectation follows, so the
    // calls pass unless they crash.
    editor.reset(); // the services went with it
    onResult (1);
    onResult (0);
}
