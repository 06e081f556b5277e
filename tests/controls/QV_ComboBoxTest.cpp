/*
 * Tests the combo box used for the circuit menu: wheel stepping with wraparound when enabled, at
 * most one step per event time, changes delivered to listeners later, keys ignored, and menu
 * results taken through a static handler that tolerates a missing box. The fixture adds twelve
 * items, turns wheel stepping on, selects item 1 silently and places the box in a WheelCounter
 * parent, which counts wheel events that reach it.
 */
#include <gtest/gtest.h>

#include "controls/QV_ComboBox.h"
#include "support/gui/ControlTestSupport.h"
#include "support/gui/DisplayTest.h"

using corvane::QV_ComboBox;
using namespace controltest;

namespace
{
struct ChangeCounter : juce::ComboBox::Listener
{
    // Records the selected identifier at each notification, in order.
    void comboBoxChanged (juce::ComboBox* box) override { ids.push_back (box->getSelectedId()); }
    std::vector<int> ids;
};

// The circuit menu: twelve items, identifiers 1 to 12, wheel stepping on.
struct CircuitMenuTest : ::testing::Test
{
    CircuitMenuTest()
    {
        for (int id = 1; id <= 12; ++id)
            box.addItem ("Circuit " + juce::String (id), id);

        box.setWheelStepsItems (true);
        box.setSelectedId (1, juce::dontSendNotification);
        box.addListener (&changes);
        parent.addAndMakeVisible (box);
        box.setBounds (0, 0, 120, 34);
    }

    void turn (float deltaY, juce::Time when, float deltaX = 0.0f)
    {
        // The event time is passed through because the box steps once per distinct time.
        box.mouseWheelMove (mouseEvent (box, {}, { -1.0f, -1.0f }, when), wheelDelta (deltaY, deltaX));
    }

    WheelCounter parent;
    QV_ComboBox box;
    ChangeCounter changes;
    juce::Time clock { juce::Time::getCurrentTime() };
    // Each call moves the clock 10 ms on, giving every turn a new event time.
    juce::Time tick() { return clock = clock + juce::RelativeTime::milliseconds (10); }
};
} // namespace

TEST_F (CircuitMenuTest, StartsWithTheSettingsOfTheEditor)
{
    QV_ComboBox fresh;
    EXPECT_EQ (fresh.maxColumns, 1);
    EXPECT_FALSE (fresh.popupUpwards);
    EXPECT_EQ (fresh.standardItemHeight, 45);
    EXPECT_EQ (fresh.popupTarget, &fresh);
    EXPECT_EQ (fresh.lastWheelEventTime, juce::Time());
    EXPECT_TRUE (fresh.getName().isEmpty());
    EXPECT_FALSE (fresh.getWheelStepsItems());
}

TEST_F (CircuitMenuTest, TheWheelStepsWithWrapAround)
{
    const struct { int from; float deltaY; float deltaX; int to; } cases[] = {
        { 1, -1.0f, 0.0f, 12 }, { 12, 1.0f, 0.0f, 1 }, { 5, 0.1f, 0.0f, 6 }, { 5, -3.0f, 0.0f, 4 },
        { 5, -0.0f, 0.0f, 4 },  { 5, 0.0f, 0.5f, 6 },  { 0, 1.0f, 0.0f, 1 }, { 0, -1.0f, 0.0f, 12 },
    };

    // Negative deltaY steps down and positive up, one item whatever the size; 1 wraps to 12 and 12
    // to 1, -0.0 counts as down, a sideways delta alone steps up, and from no selection (0) up
    // gives 1 and down 12.
    for (const auto& c : cases)
    {
        box.setSelectedId (c.from, juce::dontSendNotification);
        turn (c.deltaY, tick(), c.deltaX);
        EXPECT_EQ (box.getSelectedId(), c.to) << c.from << " " << c.deltaY;
    }

    // The box uses every wheel event, so none reaches the parent.
    EXPECT_EQ (parent.count, 0);
}

TEST_F (CircuitMenuTest, OneStepPerEventTime)
{
    const auto when = tick();
    // Three events sharing one time make one step, from 1 to 2.
    turn (1.0f, when);
    turn (1.0f, when);
    turn (1.0f, when);
    EXPECT_EQ (box.getSelectedId(), 2);

    turn (1.0f, tick());
    EXPECT_EQ (box.getSelectedId(), 3);

    // The change reaches the listener later, once per step.
    displaytest::pumpUntil ([this] { return ! changes.ids.empty(); }, 1000);
    // After the first notice, 20 ms more lets any further ones arrive before the last is checked.
    displaytest::pumpFor (20);
    EXPECT_FALSE (changes.ids.empty());
    EXPECT_EQ (changes.ids.back(), 3);
}

TEST_F (CircuitMenuTest, TheLogoMenuLeavesTheWheelAlone)
{
    // With stepping off, the box keeps its selection and the wheel goes on to the parent.
    box.setWheelStepsItems (false);
    box.setSelectedId (0, juce::dontSendNotification);

    turn (1.0f, tick());
    turn (-1.0f, tick());

    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_EQ (parent.count, 2); // passed on, as to any component that does not use it
    displaytest::pumpFor (20);
    EXPECT_TRUE (changes.ids.empty());
}

TEST_F (CircuitMenuTest, KeysDoNothing)
{
    box.setSelectedId (5, juce::dontSendNotification);

    for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::spaceKey, juce::KeyPress::upKey,
                            juce::KeyPress::downKey, juce::KeyPress::leftKey, juce::KeyPress::rightKey })
        EXPECT_FALSE (box.keyPressed (juce::KeyPress (key)));

    EXPECT_EQ (box.getSelectedId(), 5);
    EXPECT_FALSE (box.isOwnPopupOpen());
}

TEST_F (CircuitMenuTest, TheChoiceArrivesThroughTheResultHandler)
{
    // A result of 7 selects item 7.
    QV_ComboBox::popupMenuFinishedCallback (7, &box);
    EXPECT_EQ (box.getSelectedId(), 7);

    QV_ComboBox::popupMenuFinishedCallback (0, &box); // dismissed
    EXPECT_EQ (box.getSelectedId(), 7);

    QV_ComboBox::popupMenuFinishedCallback (7, &box); // the same item again
    QV_ComboBox::popupMenuFinishedCallback (3, nullptr);

    displaytest::pumpUntil ([this] { return ! changes.ids.empty(); }, 1000);
    displaytest::pumpFor (20);
    // Only the first 7 changed the selection, so the listener hears one change.
    EXPECT_EQ (changes.ids, std::vector<int> { 7 });
}

TEST_F (CircuitMenuTest, AResultAfterTheBoxIsGoneDoesNothing)
{
    auto doomed = std::make_unique<QV_ComboBox>();
    doomed->addItem ("One", 1);
    // forComponent holds the box weakly and hands the handler nullptr once the box is deleted.
    std::unique_ptr<juce::ModalComponentManager::Callback> callback (
        juce::ModalCallbackFunction::forComponent (QV_ComboBox::popupMenuFinishedCallback, doomed.get()));

    doomed.reset();
    callback->modalStateFinished (1); // must not touch the deleted box
    SUCCEED();
}
