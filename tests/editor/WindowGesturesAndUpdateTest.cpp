#include <gtest/gtest.h>

#include "editor/BrasswickAudioProcessorEditor.h"
#include "support/FakePlatformServices.h"
#include "support/TestEnvironment.h"

namespace
{
// What the host hears: "begin DIST", "DIST 0.25", "end DIST".
struct HostEar : juce::AudioProcessorListener
{
    explicit HostEar (BrasswickAudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostEar() override { processor.removeListener (this); }

    juce::String idOf (int index) const
    {
        return dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index])->paramID;
    }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        heard.add (idOf (index) + " " + juce::String (value, 4));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        heard.add ("begin " + idOf (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        heard.add ("end " + idOf (index));
    }

    BrasswickAudioProcessor& processor;
    juce::StringArray heard;
};

struct WindowFixture : ::testing::Test
{
    IsolatedProcessor p;
    BrasswickAudioProcessorEditor editor { *p, std::make_unique<FakePlatformServices>() };
    QV_Plugin_Window& w = editor.getWindow();
};
} // namespace

TEST_F (WindowFixture, KnobGesturesReachTheHostAndMarkThePresetModified)
{
    HostEar ear (*p);
    ASSERT_FALSE (w.presetMenu.getText().endsWith ("*"));

    w.sliderDragStarted (w.driveKnob.get());
    w.sliderDragEnded (w.driveKnob.get());
    EXPECT_EQ (ear.heard, juce::StringArray ({ "begin DIST", "end DIST" }));
    EXPECT_TRUE (p->settings->presetModified);
    EXPECT_TRUE (w.presetMenu.getText().endsWith ("*"));

    ear.heard.clear();
    w.sliderDragStarted (w.inKnob.get());
    w.inKnob->setValue (0.25, juce::sendNotificationSync);
    w.sliderDragEnded (w.inKnob.get());
    EXPECT_EQ (ear.heard, juce::StringArray ({ "begin IGAIN", "IGAIN 0.2500", "end IGAIN" }));
    EXPECT_TRUE (w.inKnob->showValue);
}

TEST_F (WindowFixture, CircuitFootswitchAndTogglesSendNoGestureAndLeaveTheMark)
{
    HostEar ear (*p);

    w.circuitMenu.setSelectedId (8, juce::dontSendNotification);
    w.comboBoxChanged (&w.circuitMenu);
    EXPECT_FLOAT_EQ (p->circuitParameter->getValue(), 7.0f / 11.0f);

    const auto powerBefore = p->powerParameter->getValue();
    w.buttonClicked (w.footswitch.get());
    EXPECT_EQ (p->powerParameter->getValue(), powerBefore == 0.0f ? 1.0f : 0.0f);

    w.hqButton->setToggleState (true, juce::dontSendNotification);
    w.buttonClicked (w.hqButton.get());
    EXPECT_EQ (p->hqParameter->getValue(), 1.0f);

    for (const auto& h : ear.heard)
        EXPECT_FALSE (h.startsWith ("begin") || h.startsWith ("end")) << h;
    EXPECT_FALSE (p->settings->presetModified);
}

TEST_F (WindowFixture, UpdateSetsTheControlsWithoutEchoingToTheHost)
{
    p->powerParameter->setValueNotifyingHost (0.25f);
    p->distParameter->setValueNotifyingHost (0.8f);
    p->hqParameter->setValueNotifyingHost (0.5f);
    p->requestedCircuit = 3;
    p->circuitChanged = true;
    w.gateKnob->showValue = true;

    HostEar ear (*p);
    editor.timerCallback();

    EXPECT_TRUE (ear.heard.isEmpty()) << ear.heard.joinIntoString (", ");
    EXPECT_DOUBLE_EQ (w.powerLed->getValue(), 0.75);
    EXPECT_NEAR (w.driveKnob->getValue(), 0.8, 1e-6);
    EXPECT_TRUE (w.hqButton->getToggleState());
    EXPECT_EQ (w.circuitMenu.getSelectedId(), 4);
    EXPECT_FALSE (p->circuitChanged.load());
    EXPECT_EQ (w.gateLabel.getText(), p->gateParameter->getText (p->gateParameter->getValue(), 2));
    EXPECT_EQ (w.inLabel.getText(), "IN");
}

TEST_F (WindowFixture, UnlockAllOnOneParameterUnlocksEveryOne)
{
    auto& dist = p->parameter (0);
    auto& level = p->parameter (1);
    dist.locked = true;
    level.locked = true;
    level.unlockAllRequested = true;

    editor.timerCallback();

    for (auto* parameter : w.parameters)
    {
        ASSERT_NE (parameter, nullptr);
        EXPECT_FALSE (parameter->locked.load());
        EXPECT_FALSE (parameter->unlockAllRequested.load());
    }
}

TEST (PresetPopup, EntriesBecomeItemsSubMenusAndSeparators)
{
    using Entry = corvane::PresetMenuEntry;
    Entry folder { Entry::Kind::subMenu, "Factory", 0, false, { Entry { Entry::Kind::item, "Crunch", 2, true, {} } } };
    const corvane::PresetMenuEntries entries { Entry { Entry::Kind::item, "00 - INIT", 1, false, {} }, folder,
                                               Entry { Entry::Kind::separator, {}, 0, false, {} },
                                               Entry { Entry::Kind::item, corvane::openPresetsFolderText,
                                                       corvane::openPresetsFolderItemId, false, {} } };

    const auto menu = corvane::makePresetPopup (entries);
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().itemID, 1);
    ASSERT_TRUE (it.next());
    ASSERT_NE (it.getItem().subMenu, nullptr);
    EXPECT_EQ (it.getItem().text, "Factory");
    juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu);
    ASSERT_TRUE (sub.next());
    EXPECT_EQ (sub.getItem().itemID, 2);
    EXPECT_TRUE (sub.getItem().isTicked);
    ASSERT_TRUE (it.next());
    EXPECT_TRUE (it.getItem().isSeparator);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().itemID, corvane::openPresetsFolderItemId);
    EXPECT_FALSE (it.next());
}
