#include <gtest/gtest.h>

#include "editor/BrasswickAudioProcessorEditor.h"
#include "support/FakePlatformServices.h"
#include "support/TestEnvironment.h"
#include "support/gui/DisplayTest.h"

namespace
{
void writePng (const juce::Image& image, const juce::String& name)
{
    const auto file = juce::File (TALLOWFEN_SCREENSHOT_DIR).getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

// The editor with every other top-level window of the process drawn where it lies over it.
juce::Image editorWithWindowsOver (juce::Component& editor)
{
    const auto area = editor.getScreenBounds();
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics g (image);
    g.drawImageAt (editor.createComponentSnapshot (editor.getLocalBounds()), 0, 0);

    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* c = desktop.getComponent (i);
        if (c == &editor || ! c->isVisible())
            continue;
        const auto at = c->getScreenBounds().getPosition() - area.getPosition();
        g.drawImageAt (c->createComponentSnapshot (c->getLocalBounds()), at.x, at.y);
    }
    return image;
}
} // namespace

TEST (DisplayLogoMenu, AboutBoxSettingsWindowAndOpenMenus)
{
    if (! displaytest::haveDisplay())
        GTEST_SKIP() << "no display";

    IsolatedProcessor p;
    p->newsfeedEnabled = true;
    auto& desktop = juce::Desktop::getInstance();
    const auto windowsBefore = desktop.getNumComponents();
    {
        auto fake = std::make_unique<FakePlatformServices>();
        BrasswickAudioProcessorEditor editor (*p, std::move (fake));
        displaytest::DesktopWindow shown (editor, 700, 540);
        auto& window = editor.getWindow();

        window.logoMenu.setSelectedId (4, juce::sendNotificationSync);
        ASSERT_TRUE (window.aboutOverlay.isVisible());
        displaytest::pumpFor (50);
        writePng (editor.createComponentSnapshot (editor.getLocalBounds()), "editor-about-box.png");
        window.aboutOverlay.aboutPanel.buttonClicked (window.aboutOverlay.aboutPanel.aboutCloseButton.get());

        shown.takeFocus();
        window.logoMenu.showPopup();
        EXPECT_TRUE (displaytest::pumpUntil ([&window] { return window.logoMenu.isOwnPopupOpen(); }, 2000));
        displaytest::pumpFor (100);
        writePng (editorWithWindowsOver (editor), "editor-logo-menu.png");
        window.logoMenu.dismissOwnPopup();
        displaytest::pumpFor (50);

        window.logoMenu.setSelectedId (5, juce::sendNotificationSync);
        ASSERT_TRUE (window.settingsWindow.isWindowVisible());
        displaytest::pumpFor (100);
        auto& gui = window.settingsWindow.gui;
        EXPECT_EQ (gui.getScreenBounds().getCentre(), window.getScreenBounds().getCentre());
        writePng (gui.createComponentSnapshot (gui.getLocalBounds()), "editor-settings-window.png");

        // Chosen again, it is still one window, centred again.
        window.settingsWindow.documentWindow->setTopLeftPosition (0, 0);
        window.logoMenu.setSelectedId (5, juce::sendNotificationSync);
        displaytest::pumpFor (50);
        EXPECT_EQ (desktop.getNumComponents(), windowsBefore + 2);
        EXPECT_EQ (gui.getScreenBounds().getCentre(), window.getScreenBounds().getCentre());
    }
    // The settings window's desktop window went with the editor.
    displaytest::pumpFor (50);
    EXPECT_EQ (desktop.getNumComponents(), windowsBefore);
}
