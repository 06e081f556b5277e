/*
 * Shows the editor in a real desktop window and drives its logo menu through About, the open
 * pop-up and Settings, saving a screenshot of each. It then checks that choosing Settings twice
 * keeps one recentred settings window and that every desktop window closes with the editor. It
 * skips without a display.
 */
#include <gtest/gtest.h>

#include "editor/BrasswickAudioProcessorEditor.h"
#include "support/FakePlatformServices.h"
#include "support/TestEnvironment.h"
#include "support/gui/DisplayTest.h"

TEST (DisplayLogoMenu, AboutBoxSettingsWindowAndOpenMenus)
{
    if (! displaytest::haveDisplay())
        GTEST_SKIP() << "no display";

    IsolatedProcessor p;
    p->newsfeedEnabled = true;
    auto& desktop = juce::Desktop::getInstance();
    // Desktop windows before the editor opens, to check nothing is left afterwards.
    const auto windowsBefore = desktop.getNumComponents();
    {
        auto fake = std::make_unique<FakePlatformServices>();
        BrasswickAudioProcessorEditor editor (*p, std::move (fake));
        displaytest::DesktopWindow shown (editor, 700, 540);
        auto& window = editor.getWindow();
        // The first update sets the knobs and the LED, so the screenshots do not depend on its timing.
        editor.timerCallback();

        // Selecting an id synchronously runs its action as a pop-up choice would; 4 is About.
        window.logoMenu.setSelectedId (4, juce::sendNotificationSync);
        ASSERT_TRUE (window.aboutOverlay.isVisible());
        displaytest::pumpFor (50);
        EXPECT_TRUE (
            displaytest::writeScreenshot (editor.createComponentSnapshot (editor.getLocalBounds()), "editor-about-box.png"));
        window.aboutOverlay.aboutPanel.buttonClicked (window.aboutOverlay.aboutPanel.aboutCloseButton.get());

        shown.takeFocus();
        window.logoMenu.showPopup();
        EXPECT_TRUE (displaytest::pumpUntil ([&window] { return window.logoMenu.isOwnPopupOpen(); }, 2000));
        displaytest::pumpFor (100);
        EXPECT_TRUE (displaytest::writeScreenshot (displaytest::withWindowsOver (editor), "editor-logo-menu.png"));
        window.logoMenu.dismissOwnPopup();
        displaytest::pumpFor (50);

        window.logoMenu.setSelectedId (5, juce::sendNotificationSync);
        ASSERT_TRUE (window.settingsWindow.isWindowVisible());
        displaytest::pumpFor (100);
        auto& gui = window.settingsWindow.gui;
        // The settings panel opens centred on the plugin window.
        EXPECT_EQ (gui.getScreenBounds().getCentre(), window.getScreenBounds().getCentre());
        EXPECT_TRUE (
            displaytest::writeScreenshot (gui.createComponentSnapshot (gui.getLocalBounds()), "editor-settings-window.png"));

        // Chosen again, it is still one window, centred again.
        window.settingsWindow.documentWindow->setTopLeftPosition (0, 0);
        window.logoMenu.setSelectedId (5, juce::sendNotificationSync);
        displaytest::pumpFor (50);
        // Two more than before: the editor's window and one settings window, so the second choice
        // reused it.
        EXPECT_EQ (desktop.getNumComponents(), windowsBefore + 2);
        EXPECT_EQ (gui.getScreenBounds().getCentre(), window.getScreenBounds().getCentre());
    }
    // The settings window's desktop window went with the editor.
    displaytest::pumpFor (50);
    EXPECT_EQ (desktop.getNumComponents(), windowsBefore);
}
