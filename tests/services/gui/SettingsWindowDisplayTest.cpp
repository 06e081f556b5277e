/*
 * Runs the settings window on a real desktop. It creates no desktop window until shown, then opens
 * always on top and centred on its owner. The close button, Cancel and Save each hide it, and a
 * later show brings it back with exactly one desktop window even after two shows. When the window
 * object is destroyed, its desktop window goes with it.
 */
#include <gtest/gtest.h>

#include "services/QV_SettingsWindow.h"
#include "support/FakePlatformServices.h"
#include "support/TestEnvironment.h"

// Needs a display (for example Xvfb, with the window-manager atoms interned); skipped without one.
TEST (SettingsWindowOnDisplay, ShownCentredOnItsOwnerHiddenAndGoneWithIt)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no display";

    TemporaryFolder base;
    PluginSettings settings;
    settings.baseFolder = base.folder.getFullPathName();
    readSettingsFile (settings);
    FakePlatformServices services;

    juce::Component owner;
    owner.setBounds (300, 200, 700, 540);
    owner.addToDesktop (0);
    owner.setVisible (true);
    auto& desktop = juce::Desktop::getInstance();
    // The count already includes the owner, so later counts compare against it.
    const auto before = desktop.getNumComponents();

    {
        corvane::QV_SettingsWindow window (owner, settings, services);
        EXPECT_EQ (desktop.getNumComponents(), before);

        window.show();
        ASSERT_NE (window.documentWindow, nullptr);
        EXPECT_TRUE (window.isWindowVisible());
        EXPECT_TRUE (window.documentWindow->isAlwaysOnTop());
        EXPECT_EQ (window.gui.getScreenBounds().getCentre(), owner.getScreenBounds().getCentre());

        const struct
        {
            const char* how;
            std::function<void()> hide;
        } hiders[] = {
            { "close button", [&] { window.documentWindow->closeButtonPressed(); } },
            { "Cancel", [&] { window.gui.buttonClicked (&window.gui.cancelButton); } },
            { "Save", [&] { window.gui.buttonClicked (&window.gui.saveButton); } },
        };
        for (const auto& h : hiders)
        {
            SCOPED_TRACE (h.how);
            h.hide();
            EXPECT_FALSE (window.isWindowVisible());
            window.show();
            // A second show must reuse the window, so the count below stays at one extra.
            window.show();
            EXPECT_TRUE (window.isWindowVisible());
            EXPECT_EQ (desktop.getNumComponents(), before + 1);
        }
    }

    EXPECT_EQ (desktop.getNumComponents(), before);
}
