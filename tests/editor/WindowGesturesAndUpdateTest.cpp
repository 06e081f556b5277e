/*
 * Tests how the plugin window turns gestures on knobs, the circuit menu, the footswitch and the
 * toggles into host messages and parameter changes. They also check that the editor's timer tick
 * copies processor state back into the controls without echoing anything to the host. Each test
 * builds an isolated processor and an editor with fake platform services, then calls window
 * callbacks or timerCallback directly. A HostEar on the processor records the host traffic, and a
 * RepaintSpy on the visible editor collects the repainted areas. The last test saves a PNG
 * snapshot of the editor.
 */
#include <gtest/gtest.h>

#include "editor/BrasswickAudioProcessorEditor.h"
#include "support/FakePlatformServices.h"
#include "support/HostEar.h"
#include "support/TestEnvironment.h"
#include "support/gui/ControlTestSupport.h"
#include "support/gui/DisplayTest.h"
#include "support/gui/RepaintSpy.h"

#include <functional>

namespace
{
// Maps the control's bounds into editor coordinates so they can be compared with the repaint areas
// the spy collects on the editor.
juce::Rectangle<int> boundsInEditor (juce::Component& editor, juce::Component& control)
{
    return editor.getLocalArea (&control, control.getLocalBounds());
}
struct WindowFixture : ::testing::Test
{
    IsolatedProcessor p;
    // p is declared first, so it is built before the editor that refers to it and destroyed after
    // it.
    BrasswickAudioProcessorEditor editor { *p, std::make_unique<FakePlatformServices>() };
    QV_Plugin_Window& w = editor.getWindow();

    // Runs before the members are destroyed, so the editor drops its cached component image while
    // the editor and processor still exist.
    ~WindowFixture() override { editor.setCachedComponentImage (nullptr); }

    RepaintSpy& spyOnRepaints()
    {
        // JUCE skips repaints of a component that is not visible, so the editor is shown before
        // the spy goes on.
        editor.setVisible (true);
        return RepaintSpy::installOn (editor);
    }
};
} // namespace

TEST_F (WindowFixture, KnobGesturesReachTheHostAndMarkThePresetModified)
{
    HostEar ear (*p);
    ASSERT_FALSE (w.presetMenu.getText().endsWith ("*"));

    // A drag that changes nothing still sends both begin and end, and it marks the preset with a
    // trailing "*".
    w.sliderDragStarted (w.driveKnob.get());
    w.sliderDragEnded (w.driveKnob.get());
    EXPECT_EQ (ear.heard, juce::StringArray ({ "begin DIST", "end DIST" }));
    EXPECT_TRUE (p->settings->presetModified);
    EXPECT_TRUE (w.presetMenu.getText().endsWith ("*"));

    ear.heard.clear();
    w.sliderDragStarted (w.inKnob.get());
    // The synchronous notification puts the value message between begin and end, formatted with
    // four decimals: 0.25 is heard as "IGAIN 0.2500".
    w.inKnob->setValue (0.25, juce::sendNotificationSync);
    w.sliderDragEnded (w.inKnob.get());
    EXPECT_EQ (ear.heard, juce::StringArray ({ "begin IGAIN", "IGAIN 0.2500", "end IGAIN" }));
    EXPECT_TRUE (w.inKnob->showValue);
}

TEST_F (WindowFixture, CircuitFootswitchAndTogglesSendNoGestureAndLeaveTheMark)
{
    HostEar ear (*p);

    // The menu is set silently and the listener is then called by hand. Ids start at one, so id 8
    // is index 7, sent as 7/11.
    w.circuitMenu.setSelectedId (8, juce::dontSendNotification);
    w.comboBoxChanged (&w.circuitMenu);
    EXPECT_FLOAT_EQ (p->circuitParameter->getValue(), 7.0f / 11.0f);

    // The footswitch sends 1 only from 0 and otherwise sends 0.
    const auto powerBefore = p->powerParameter->getValue();
    w.buttonClicked (w.footswitch.get());
    EXPECT_EQ (p->powerParameter->getValue(), powerBefore == 0.0f ? 1.0f : 0.0f);

    // A real click flips the toggle state before the listener runs, so the state is flipped here
    // first.
    w.hqButton->setToggleState (true, juce::dontSendNotification);
    w.buttonClicked (w.hqButton.get());
    EXPECT_EQ (p->hqParameter->getValue(), 1.0f);

    // Plain value messages are allowed; only gesture brackets would fail the test.
    for (const auto& h : ear.heard)
        EXPECT_FALSE (h.startsWith ("begin") || h.startsWith ("end")) << h;
    EXPECT_FALSE (p->settings->presetModified);
}

TEST_F (WindowFixture, UpdateSetsTheControlsWithoutEchoingToTheHost)
{
    // The LED shows one minus power, so 0.25 is expected to show as 0.75.
    p->powerParameter->setValueNotifyingHost (0.25f);
    p->distParameter->setValueNotifyingHost (0.8f);
    // 0.5 is expected to show the HQ button as on.
    p->hqParameter->setValueNotifyingHost (0.5f);
    // requestedCircuit is zero-based, so 3 should select menu id 4, and the tick should clear
    // circuitChanged.
    p->requestedCircuit = 3;
    p->circuitChanged = true;
    // With showValue set, the gate label shows the parameter's text. The input knob's flag is left
    // unset, so its label should keep "IN".
    w.gateKnob->showValue = true;

    // The ear is attached after the setup calls, so it records only what the tick itself sends.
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
    // The request sits on one parameter, yet the tick must unlock every entry in w.parameters and
    // clear every request flag.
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
    // Entry fields, going by the checks below: kind, text, item id, ticked flag and children.
    Entry folder { Entry::Kind::subMenu, "Factory", 0, false, { Entry { Entry::Kind::item, "Crunch", 2, true, {} } } };
    const corvane::PresetMenuEntries entries { Entry { Entry::Kind::item, "00 - INIT", 1, false, {} }, folder,
                                               Entry { Entry::Kind::separator, {}, 0, false, {} },
                                               Entry { Entry::Kind::item, corvane::openPresetsFolderText,
                                                       corvane::openPresetsFolderItemId, false, {} } };

    const auto menu = corvane::makePresetPopup (entries);
    // This iterator walks only the top level, so the submenu gets its own iterator.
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
    // Exactly four top-level entries are expected, with nothing added after the folder item.
    EXPECT_FALSE (it.next());
}

TEST_F (WindowFixture, EachKnobGestureReachesTheHostAsOneBeginValuesEnd)
{
    using namespace controltest;
    const auto left = juce::ModifierKeys::leftButtonModifier;
    const auto down = juce::Time::getCurrentTime();

    struct Case
    {
        const char* name;
        juce::Slider* knob;
        juce::String id;
        std::function<void (juce::Slider&)> gesture;
        // Bounds on how many value messages may fall between the begin and end lines.
        int minValues, maxValues;
    };
    const Case cases[] = {
        { "press and release", w.driveKnob.get(), "DIST",
          [&] (juce::Slider& k) {
              // The press and release land at (-1, -1) and never move, so the case expects begin
              // and end with no values between.
              k.mouseDown (mouseEvent (k, left, { -1.0f, -1.0f }, down));
              k.mouseUp (mouseEvent (k, left, { -1.0f, -1.0f }, down));
          },
          0, 0 },
        { "drag", w.toneKnob.get(), "TONELO",
          [&] (juce::Slider& k) {
              const auto c = k.getLocalBounds().getCentre().toFloat();
              k.mouseDown (mouseEvent (k, left, c, down));
              // Three drag steps of -10, -20 and -30 px each give one value. The release stays at
              // -30, so it adds none.
              for (int step = 1; step <= 3; ++step)
                  k.mouseDrag (dragEvent (k, left, c, c.translated (0.0f, -10.0f * (float) step), down));
              k.mouseUp (dragEvent (k, left, c, c.translated (0.0f, -30.0f), down));
          },
          3, 3 },
        { "alt-click reset", w.mixKnob.get(), "MIX",
          [&] (juce::Slider& k) {
              // The knob is moved off its value first, so the double click has a change to send:
              // one value.
              k.setValue (0.1, juce::dontSendNotification);
              k.mouseDoubleClick (mouseEvent (k, left));
          },
          1, 1 },
        { "wheel step", w.levelKnob.get(), "LEVEL",
          [&] (juce::Slider& k) { k.mouseWheelMove (mouseEvent (k, {}), wheelDelta (0.2f)); }, 1, 1 },
        { "wheel step, colour knob", w.outKnob.get(), "OGAIN",
          [&] (juce::Slider& k) {
              // The knob is set to 0.5 first, so the wheel step starts from a known value.
              k.setValue (0.5, juce::dontSendNotification);
              k.mouseWheelMove (mouseEvent (k, {}), wheelDelta (0.2f));
          },
          1, 1 },
        { "typed entry", w.driveKnob.get(), "DIST",
          [&] (juce::Slider& k) {
              // A shift double click opens the text box. Typing 75 and pressing return commits one
              // value, and events are pumped for up to 1000 ms until the box closes.
              k.mouseDoubleClick (mouseEvent (k, juce::ModifierKeys::shiftModifier | left));
              auto& box = *w.driveKnob->getValueEditor();
              ASSERT_TRUE (box.isVisible());
              box.setText ("75", false);
              box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
              displaytest::pumpUntil ([&] { return ! box.isVisible(); }, 1000);
          },
          1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The flags are reset so each case must set the modified mark by itself.
        p->settings->presetModified = false;
        w.presetBar.setModified (false);
        // A fresh ear per case keeps each case's messages apart.
        HostEar ear (*p);

        c.gesture (*c.knob);
        // Turning a colour knob raises its value text (until its short timer ends it).
        if (c.knob == w.outKnob.get())
        {
            EXPECT_TRUE (w.outKnob->showValue);
        }

        ASSERT_GE (ear.heard.size(), 2) << ear.heard.joinIntoString (", ");
        EXPECT_EQ (ear.heard[0], "begin " + c.id);
        EXPECT_EQ (ear.heard[ear.heard.size() - 1], "end " + c.id);
        const auto values = ear.heard.size() - 2;
        EXPECT_GE (values, c.minValues) << ear.heard.joinIntoString (", ");
        EXPECT_LE (values, c.maxValues) << ear.heard.joinIntoString (", ");
        for (int i = 1; i <= values; ++i)
            EXPECT_TRUE (ear.heard[i].startsWith (c.id + " ")) << ear.heard[i];
        if (values > 0)
        {
            // heard[0] is the begin line, so heard[values] is the last value. With three values
            // that is heard[3], and it must equal the knob's final value with four decimals.
            EXPECT_EQ (ear.heard[values], c.id + " " + juce::String ((float) c.knob->getValue(), 4));
        }
        EXPECT_TRUE (p->settings->presetModified);
        EXPECT_TRUE (w.presetMenu.getText().endsWith ("*"));
    }
}

TEST_F (WindowFixture, TheCircuitMenuSetsTheCircuitAsAFractionOfElevenWithoutGesture)
{
    // Menu id minus one over eleven: id 8 is 7/11, id 1 is 0 and id 12 is 1.
    const struct { int id; float value; } cases[] = { { 8, 7.0f / 11.0f }, { 1, 0.0f }, { 12, 1.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        HostEar ear (*p);
        w.circuitMenu.setSelectedId (c.id, juce::sendNotificationSync);
        // Only one "MODS" value is sent, with no begin or end.
        EXPECT_EQ (ear.heard, juce::StringArray ({ "MODS " + juce::String (c.value, 4) }));
        EXPECT_NEAR (p->circuitParameter->getValue(), c.value, 1e-7f);
        EXPECT_EQ (p->requestedCircuit.load(), c.id - 1);

        ear.heard.clear();
        // Choosing the id that is already selected fires no change, so nothing reaches the host.
        w.circuitMenu.setSelectedId (c.id, juce::sendNotificationSync);
        EXPECT_TRUE (ear.heard.isEmpty());
    }
    EXPECT_FALSE (p->settings->presetModified);
}

TEST_F (WindowFixture, FootswitchAndTogglesSetTheirParameters)
{
    // Set to 0.5 by automation, the footswitch still goes to 0 on a click, because only 0 flips to
    // 1.
    const struct { const char* name; juce::AudioProcessorParameter* parameter; juce::Button* button; bool toggles; float before, after; } cases[] = {
        { "footswitch off", p->powerParameter, w.footswitch.get(), false, 0.0f, 1.0f },
        { "footswitch on", p->powerParameter, w.footswitch.get(), false, 1.0f, 0.0f },
        { "footswitch automated between", p->powerParameter, w.footswitch.get(), false, 0.5f, 0.0f },
        { "HQ off", p->hqParameter, w.hqButton.get(), true, 0.0f, 1.0f },
        { "HQ on", p->hqParameter, w.hqButton.get(), true, 1.0f, 0.0f },
        { "TO AMP off", p->toAmpParameter, w.toAmpButton.get(), true, 0.0f, 1.0f },
        { "TO AMP on", p->toAmpParameter, w.toAmpButton.get(), true, 1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.parameter->setValueNotifyingHost (c.before);
        // The tick brings the button to the starting value before the click.
        editor.timerCallback();
        HostEar ear (*p);

        // A click flips a toggling button's state before the window hears it.
        if (c.toggles)
            c.button->setToggleState (! c.button->getToggleState(), juce::dontSendNotification);
        w.buttonClicked (c.button);

        EXPECT_EQ (c.parameter->getValue(), c.after);
        // Exactly one message is expected: the value change, without gesture brackets.
        EXPECT_EQ (ear.heard.size(), 1) << ear.heard.joinIntoString (", ");
    }
    EXPECT_FALSE (p->settings->presetModified);
}

TEST_F (WindowFixture, HostAutomationReachesEveryKnobOnTheNextTick)
{
    const std::pair<juce::Slider*, juce::AudioProcessorParameter*> knobs[] = {
        { w.levelKnob.get(), p->levelParameter }, { w.toneKnob.get(), p->toneParameter },
        { w.driveKnob.get(), p->distParameter },  { w.inKnob.get(), p->inputGainParameter },
        { w.outKnob.get(), p->outputGainParameter }, { w.mixKnob.get(), p->mixParameter },
        { w.gateKnob.get(), p->gateParameter },
    };
    // Every knob gets the same value, so one check covers all seven knobs.
    for (const auto& [knob, parameter] : knobs)
        parameter->setValueNotifyingHost (0.3f);

    HostEar ear (*p);
    // A single tick should move every knob while sending nothing back to the host.
    editor.timerCallback();

    for (const auto& [knob, parameter] : knobs)
        EXPECT_NEAR (knob->getValue(), 0.3, 1e-6) << knob->getName();
    EXPECT_TRUE (ear.heard.isEmpty()) << ear.heard.joinIntoString (", ");
}

TEST_F (WindowFixture, AutomatedCircuitShowsAfterTheEngineSwitched)
{
    // A block is run first so the engine settles and the menu reads id 1.
    p->prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;
    block.clear();
    p->processBlock (block, midi);
    editor.timerCallback();
    ASSERT_EQ (w.circuitMenu.getSelectedId(), 1);

    p->circuitParameter->setValueNotifyingHost (7.0f / 11.0f);
    editor.timerCallback();
    // Automation alone leaves the menu unchanged. The switch shows only after processBlock applies
    // it and raises circuitChanged.
    EXPECT_EQ (w.circuitMenu.getSelectedId(), 1);

    p->processBlock (block, midi);
    editor.timerCallback();
    EXPECT_EQ (w.circuitMenu.getSelectedId(), 8);
    EXPECT_FALSE (p->circuitChanged.load());
    p->releaseResources();
}

TEST_F (WindowFixture, ACircuitSwitchDuringTheMenuUpdateIsNotLost)
{
    auto& spy = spyOnRepaints();
    p->requestedCircuit = 3;
    p->circuitChanged = true;

    // The engine switches again while the menu is being set from the first switch.
    bool switched = false;
    // Fires during the first tick, once the menu shows id 4, and requests circuit 5 a single time.
    spy.onRepaint = [&] {
        if (! switched && w.circuitMenu.getSelectedId() == 4)
        {
            switched = true;
            p->requestedCircuit = 5;
            p->circuitChanged = true;
        }
    };

    editor.timerCallback();
    ASSERT_TRUE (switched);
    // The second request must still be pending after the first tick, so the next tick can show id
    // 6 and clear the flag.
    EXPECT_TRUE (p->circuitChanged.load());
    editor.timerCallback();
    EXPECT_EQ (w.circuitMenu.getSelectedId(), 6);
    EXPECT_FALSE (p->circuitChanged.load());
}

TEST_F (WindowFixture, UnlockAllSkipsAForeignEntryInTheParameterList)
{
    // A null is inserted at index 3, so w.parameters is shifted against p->parameter(n) from that
    // index on.
    w.parameters.insert (3, nullptr);
    p->parameter (2).locked = true;
    p->parameter (5).unlockAllRequested = true;

    editor.timerCallback();

    for (auto* parameter : w.parameters)
    {
        if (parameter != nullptr)
        {
            EXPECT_FALSE (parameter->locked.load() || parameter->unlockAllRequested.load()) << parameter->paramID;
        }
    }
    // The null is removed again, so the list is back to its first form before teardown.
    w.parameters.remove (3);
}

TEST_F (WindowFixture, ATickWithNothingChangedRepaintsNothing)
{
    // The first tick takes in the initial sync before the spy is installed.
    editor.timerCallback();
    auto& spy = spyOnRepaints();

    editor.timerCallback();
    editor.timerCallback();

    EXPECT_TRUE (spy.areas.isEmpty()) << spy.areas.getBounds().toString();
}

TEST_F (WindowFixture, AHostValueChangeRepaintsOnlyItsControls)
{
    editor.timerCallback();
    auto& spy = spyOnRepaints();

    p->distParameter->setValueNotifyingHost (0.9f);
    // The union of all repainted areas must lie inside the drive knob. The HQ change below must
    // likewise stay inside its button.
    editor.timerCallback();
    EXPECT_FALSE (spy.areas.isEmpty());
    EXPECT_TRUE (boundsInEditor (editor, *w.driveKnob).contains (spy.areas.getBounds()))
        << spy.areas.getBounds().toString();

    spy.areas.clear();
    p->hqParameter->setValueNotifyingHost (1.0f);
    editor.timerCallback();
    EXPECT_FALSE (spy.areas.isEmpty());
    EXPECT_TRUE (boundsInEditor (editor, *w.hqButton).contains (spy.areas.getBounds()))
        << spy.areas.getBounds().toString();
}

TEST_F (WindowFixture, ScreenshotAfterAFewGestures)
{
    using namespace controltest;
    editor.setSize (700, 540);
    editor.timerCallback(); // the opening tick, before the user can touch anything
    const auto left = juce::ModifierKeys::leftButtonModifier;
    const auto down = juce::Time::getCurrentTime();
    // Each knob is dragged 60 px upward in one step.
    for (auto* knob : { (juce::Slider*) w.driveKnob.get(), (juce::Slider*) w.mixKnob.get() })
    {
        const auto c = knob->getLocalBounds().getCentre().toFloat();
        knob->mouseDown (mouseEvent (*knob, left, c, down));
        knob->mouseDrag (dragEvent (*knob, left, c, c.translated (0.0f, -60.0f), down));
        knob->mouseUp (dragEvent (*knob, left, c, c.translated (0.0f, -60.0f), down));
    }
    w.levelKnob->mouseWheelMove (mouseEvent (*w.levelKnob, {}), wheelDelta (-0.5f));
    // Id 8 is expected to show the circuit name "Verrant".
    w.circuitMenu.setSelectedId (8, juce::sendNotificationSync);
    w.hqButton->setToggleState (true, juce::dontSendNotification);
    w.buttonClicked (w.hqButton.get());
    editor.timerCallback();

    EXPECT_EQ (w.circuitMenu.getText(), "Verrant");
    EXPECT_TRUE (w.presetMenu.getText().endsWith ("*"));
    EXPECT_EQ (p->hqParameter->getValue(), 1.0f);
    EXPECT_EQ (w.mixLabel.getText(), p->mixParameter->getText (p->mixParameter->getValue(), 2));

    // The folder comes from a build-time macro.
    const auto folder = juce::File (TALLOWFEN_SCREENSHOT_DIR);
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("editor_after_gestures.png");
    // juce::FileOutputStream appends to an existing file, so the old snapshot is deleted first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (editor.createComponentSnapshot (editor.getLocalBounds()), out));
}
