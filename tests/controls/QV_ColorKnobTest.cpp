/*
 * Tests the colour knob: a disc whose filled inner part grows with the value, a context menu as
 * its only child, a value readout driven by hover and a timer, reset by double-click, and texts
 * from its parameter. The fixture builds it on the input gain parameter with a listener attached,
 * so each test starts at 0.5 with no recorded events. Hover tests call mouseEnter, timerCallback
 * and mouseExit by hand, so the test fixes the order of ticks and mouse events.
 */
#include <gtest/gtest.h>

#include "controls/QV_ColorKnob.h"
#include "engine/ParameterTable.h"
#include "support/gui/ControlTestSupport.h"

using corvane::QV_ColorKnob;
using namespace controltest;

namespace
{
// The IN knob as the window sets it up, with opaque colours that a snapshot tells apart.
struct ColorKnobTest : ::testing::Test
{
    ColorKnobTest()
    {
        window.setBounds (0, 0, 1400, 1080);
        window.setVisible (true);
        // The knob takes its texts and menu from this parameter, which TextsComeFromTheParameter
        // relies on.
        knob = std::make_unique<QV_ColorKnob> (background, fill, processor->getParameters()[inputGainIndex]);
        knob->addListener (&listener);
        knob->setRange (0.0, 1.0);
        // The alt modifier makes an alt-press reset to 0.5 as well as a double-click.
        knob->setDoubleClickReturnValue (true, 0.5, juce::ModifierKeys::altModifier);
        knob->contextMenuEnabled = true;
        // Set silently, so the listener holds no events when a test begins.
        knob->setValue (0.5, juce::dontSendNotification);
        window.addAndMakeVisible (*knob);
        knob->setBounds (733, 1020, 34, 34);
    }

    // Dark red against pure green, so near tells the two apart by a wide margin.
    const juce::Colour background { 0xff800000 };
    const juce::Colour fill { 0xff00ff00 };
    IsolatedProcessor processor;
    juce::Component window;
    std::unique_ptr<QV_ColorKnob> knob;
    SliderEvents listener;
};

bool near (juce::Colour a, juce::Colour b)
{
    // Every channel, alpha included, must differ by less than 8 of 255, which absorbs
    // antialiasing.
    return std::abs (a.getRed() - b.getRed()) < 8 && std::abs (a.getGreen() - b.getGreen()) < 8
           && std::abs (a.getBlue() - b.getBlue()) < 8 && std::abs (a.getAlpha() - b.getAlpha()) < 8;
}
} // namespace

TEST_F (ColorKnobTest, TheInnerDiscGrowsWithTheValue)
{
    // At 100 by 100 the centre is 50, 50, and points 80, 50 and 50, 95 lie 30 and 45 pixels from
    // it.
    knob->setSize (100, 100);
    // Sample points: the centre, and 30 and 45 pixels out from it.
    const struct { double value; bool centreFilled; bool ringFilled; bool edgeFilled; } cases[] = {
        { 0.0, false, false, false }, { 0.5, true, false, false }, { 0.75, true, true, false }, { 1.0, true, true, true },
    };

    // At 0 nothing is filled, at 0.5 only the centre, at 0.75 also the 30-pixel point, and only at
    // 1.0 the 45-pixel point.
    for (const auto& c : cases)
    {
        knob->setValue (c.value, juce::dontSendNotification);
        EXPECT_TRUE (near (pixelAt (*knob, 50, 50), c.centreFilled ? fill : background)) << c.value;
        EXPECT_TRUE (near (pixelAt (*knob, 80, 50), c.ringFilled ? fill : background)) << c.value;
        EXPECT_TRUE (near (pixelAt (*knob, 50, 95), c.edgeFilled ? fill : background)) << c.value;
    }

    EXPECT_EQ (pixelAt (*knob, 2, 2).getAlpha(), 0); // outside the disc
}

TEST_F (ColorKnobTest, ConstructionLeavesOnlyTheMenuAsChild)
{
    QV_ColorKnob fresh (background, fill, processor->getParameters()[mixIndex]);
    // The menu, named contextMenu, is the only child, so no text box component exists.
    ASSERT_EQ (fresh.getNumChildComponents(), 1);
    EXPECT_EQ (fresh.getChildComponent (0)->getName(), "contextMenu");
    EXPECT_EQ (fresh.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (fresh.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (&fresh.getContextMenu().getLookAndFeel(), &fresh.getLookAndFeel());
}

TEST_F (ColorKnobTest, RestingOnTheKnobShowsTheValueUntilTheMouseLeaves)
{
    // Entering arms the hover and starts the timer but does not yet show the value.
    knob->mouseEnter (mouseEvent (*knob, {}));
    EXPECT_TRUE (knob->hoverArmed);
    EXPECT_FALSE (knob->showValue);
    EXPECT_TRUE (knob->isTimerRunning());

    // The first tick shows the value and stops the timer.
    knob->timerCallback();
    EXPECT_TRUE (knob->showValue);
    EXPECT_FALSE (knob->isTimerRunning());

    knob->mouseExit (mouseEvent (*knob, {}));
    EXPECT_FALSE (knob->showValue);
    EXPECT_FALSE (knob->hoverArmed);
    EXPECT_FALSE (knob->isTimerRunning());
}

TEST_F (ColorKnobTest, AQuickPassLeavesNoTimerRunning)
{
    knob->mouseEnter (mouseEvent (*knob, {}));
    knob->mouseExit (mouseEvent (*knob, {}));
    EXPECT_FALSE (knob->isTimerRunning());
    EXPECT_FALSE (knob->showValue);

    // A tick that was already due finds nothing pending and stops.
    knob->startTimer (QV_ColorKnob::hoverDelayMs);
    knob->timerCallback();
    EXPECT_FALSE (knob->isTimerRunning());
    EXPECT_FALSE (knob->showValue);
}

TEST_F (ColorKnobTest, AValueShownWithoutTheMouseHidesOnTheNextTick)
{
    // What the window's listener does on a value change (an arrow key, say).
    knob->showValue = true;
    knob->startTimer (QV_ColorKnob::hoverDelayMs);

    // With the mouse not on the knob, the tick hides the value instead of showing it.
    knob->timerCallback();
    EXPECT_FALSE (knob->showValue);
    EXPECT_FALSE (knob->isTimerRunning());
}

TEST_F (ColorKnobTest, TheValueStaysShownWhileDragging)
{
    const auto left = juce::ModifierKeys::leftButtonModifier;
    knob->mouseEnter (mouseEvent (*knob, {}));
    knob->mouseDown (mouseEvent (*knob, left));
    knob->showValue = true;
    knob->startTimer (QV_ColorKnob::hoverDelayMs);

    knob->timerCallback();
    // A pressed left button keeps the value shown through the tick.
    EXPECT_TRUE (knob->showValue);

    // Released outside: the exit comes after the release.
    knob->mouseUp (mouseEvent (*knob, {}));
    knob->mouseExit (mouseEvent (*knob, {}));
    EXPECT_FALSE (knob->showValue);
    EXPECT_FALSE (knob->isTimerRunning());
}

TEST_F (ColorKnobTest, ControlWithTheLeftButtonIsAnOrdinaryPress)
{
    // Headless, opening a menu would abort: reaching the slider proves no menu was asked for.
    knob->mouseDown (mouseEvent (*knob, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier));
    knob->mouseUp (mouseEvent (*knob, juce::ModifierKeys::ctrlModifier));
    // Begin first and end last shows the press and release went through the ordinary slider
    // gesture.
    ASSERT_FALSE (listener.events.empty());
    EXPECT_EQ (listener.events.front(), "begin");
    EXPECT_EQ (listener.events.back(), "end");
}

TEST_F (ColorKnobTest, DoubleClickResetsUnlessShiftIsHeld)
{
    const auto left = juce::ModifierKeys::leftButtonModifier;
    knob->setValue (0.9, juce::dontSendNotification);

    // Shift makes the double-click leave the value at 0.9.
    knob->mouseDoubleClick (mouseEvent (*knob, left | juce::ModifierKeys::shiftModifier));
    EXPECT_DOUBLE_EQ (knob->getValue(), 0.9);

    knob->mouseDoubleClick (mouseEvent (*knob, left));
    EXPECT_DOUBLE_EQ (knob->getValue(), 0.5);

    knob->setValue (0.9, juce::dontSendNotification);
    knob->mouseDown (mouseEvent (*knob, left | juce::ModifierKeys::altModifier));
    knob->mouseUp (mouseEvent (*knob, juce::ModifierKeys::altModifier));
    EXPECT_DOUBLE_EQ (knob->getValue(), 0.5);
}

TEST_F (ColorKnobTest, TextsComeFromTheParameter)
{
    // Normalised 0.5 reads 0.0 dB and 1.0 reads 24.0 dB, and "-24" maps back to 0.0.
    EXPECT_EQ (knob->getTextFromValue (0.5), "0.0 dB");
    EXPECT_EQ (knob->getTextFromValue (1.0), "24.0 dB");
    EXPECT_DOUBLE_EQ (knob->getValueFromText ("-24"), 0.0);
}

TEST_F (ColorKnobTest, AForeignParameterLeavesTheKnobInert)
{
    juce::AudioParameterFloat foreign ({ "foreign", 1 }, "Foreign", 0.0f, 1.0f, 0.5f);
    std::unique_ptr<QV_ColorKnob> inert;
    EXPECT_NO_THROW (inert = std::make_unique<QV_ColorKnob> (background, fill, &foreign));
    // The knob keeps no parameter, and its menu has no items.
    EXPECT_EQ (inert->getParameter(), nullptr);
    EXPECT_EQ (inert->getContextMenu().createMenu().getNumItems(), 0);
}
