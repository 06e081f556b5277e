#include <gtest/gtest.h>

#include "editor/BrasswickAudioProcessorEditor.h"
#include "support/FakePlatformServices.h"
#include "support/TestEnvironment.h"
#include "support/gui/DisplayTest.h"

// The editor in a real window on a display: shown, updated by its own timer, resized, and closed
// with the settings window open.
TEST (DisplayPluginEditor, ShownUpdatedResizedAndClosedInARealWindow)
{
    if (! displaytest::haveDisplay())
        GTEST_SKIP() << "no display";

    IsolatedProcessor p;
    auto& desktop = juce::Desktop::getInstance();
    const auto before = desktop.getNumComponents();
    {
        BrasswickAudioProcessorEditor editor (*p, std::make_unique<FakePlatformServices>());
        displaytest::DesktopWindow shown (editor, 700, 540);
        ASSERT_NE (editor.getPeer(), nullptr);
        EXPECT_TRUE (editor.isShowing());

        // The update runs on the editor's own timer.
        p->powerParameter->setValueNotifyingHost (0.0f);
        auto& led = *editor.getWindow().powerLed;
        EXPECT_TRUE (displaytest::pumpUntil ([&led] { return led.getValue() == 1.0; }, 2000));

        editor.setSize (1050, 810);
        displaytest::pumpFor (50);
        EXPECT_EQ (editor.getWindow().getTransform(), juce::AffineTransform::scale (0.75f));

        // The preset pop-up opens on the box and closes with the editor.
        shown.takeFocus();
        auto& presets = editor.getWindow().presetMenu;
        presets.showPopup();
        EXPECT_TRUE (displaytest::pumpUntil ([&presets] { return presets.isPopupOpen(); }, 2000));

        editor.getWindow().settingsWindow.show();
        EXPECT_TRUE (editor.getWindow().settingsWindow.isWindowVisible());
        displaytest::pumpFor (50);
    }
    displaytest::pumpFor (50);
    EXPECT_EQ (desktop.getNumComponents(), before);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}
