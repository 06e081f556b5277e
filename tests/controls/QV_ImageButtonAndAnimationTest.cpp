/*
 * Tests the LED, an animation slider that only displays a film-strip frame, and the footswitch, an
 * image button bound to the power parameter. makeLed sets the LED up as a 36 by 36 rotary slider
 * with no text box on a 0 to 1 range. Tests drive both with setValue and synthetic mouse, wheel
 * and key events, and use a WheelCounter parent to see whether wheel events are passed up.
 */
#include <gtest/gtest.h>

#include "controls/QV_Animation.h"
#include "controls/QV_ImageButton.h"
#include "engine/ParameterTable.h"
#include "support/gui/ControlTestSupport.h"

using namespace controltest;

namespace
{
// The LED as the window sets it up.
std::unique_ptr<QV_Animation> makeLed()
{
    // A strip and a frame count of 2, so only frames 0 and 1 exist.
    auto led = std::make_unique<QV_Animation> (numberedFilmStrip (2, 36, 36), 2);
    led->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    led->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    led->setTextValueSuffix ({});
    led->setRange (0.0, 1.0);
    led->setBounds (0, 0, 36, 36);
    return led;
}
} // namespace

TEST (Led, ShowsFrameOneOnlyAtTheTop)
{
    auto led = makeLed();
    const struct { double value; int frame; } cases[] = { { 0.0, 0 }, { 0.5, 0 }, { 0.99, 0 }, { 1.0, 1 } };

    // Frame 1 appears only at exactly 1.0; even 0.99 still shows frame 0.
    for (const auto& c : cases)
    {
        led->setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (shownFrame (*led), c.frame) << c.value;
    }

    // No text box or menu child is created.
    EXPECT_EQ (led->getNumChildComponents(), 0);
}

TEST (Led, TheMouseCannotMoveIt)
{
    WheelCounter parent;
    auto led = makeLed();
    parent.addAndMakeVisible (*led);
    led->setValue (1.0, juce::dontSendNotification);

    const auto left = juce::ModifierKeys::leftButtonModifier;
    led->mouseEnter (mouseEvent (*led, {}));
    // Alt, which resets the colour knob, is included to show it does not reset this one.
    led->mouseDown (mouseEvent (*led, left | juce::ModifierKeys::altModifier));
    led->mouseDrag (mouseEvent (*led, left, { 18.0f, 0.0f }));
    led->mouseUp (mouseEvent (*led, {}));
    led->mouseWheelMove (mouseEvent (*led, {}), wheelDelta (-1.0f));

    // The value stays at 1.0 after press, drag, release and wheel.
    EXPECT_DOUBLE_EQ (led->getValue(), 1.0);
    // The wheel is neither used to move it nor passed up.
    EXPECT_EQ (parent.count, 0);
    EXPECT_FALSE (led->keyPressed (juce::KeyPress (juce::KeyPress::returnKey), led.get()));
}

TEST (Footswitch, SwallowsTheWheelAndTakesTheFocus)
{
    IsolatedProcessor processor;
    WheelCounter parent;
    corvane::QV_ImageButton footswitch (processor->getParameters()[powerIndex]);
    juce::Component plain;
    parent.addAndMakeVisible (footswitch);
    parent.addAndMakeVisible (plain);

    // The footswitch consumes the wheel itself.
    footswitch.mouseWheelMove (mouseEvent (footswitch, {}), wheelDelta (1.0f));
    EXPECT_EQ (parent.count, 0);

    // An ordinary child passes the wheel on: the counter does count.
    plain.mouseWheelMove (mouseEvent (plain, {}), wheelDelta (1.0f));
    EXPECT_EQ (parent.count, 1);

    EXPECT_TRUE (footswitch.getWantsKeyboardFocus());
    // It wants focus yet does not handle Return.
    EXPECT_FALSE (footswitch.keyPressed (juce::KeyPress (juce::KeyPress::returnKey), &footswitch));
    EXPECT_EQ (footswitch.getParameter(), processor->getParameters()[powerIndex]);
    EXPECT_TRUE (footswitch.getName().isEmpty());
}

TEST (Footswitch, ShowsThePressedPictureWhileDown)
{
    IsolatedProcessor processor;
    corvane::QV_ImageButton footswitch (processor->getParameters()[powerIndex]);
    const auto up = numberedFilmStrip (1, 40, 30);
    juce::Image down (juce::Image::ARGB, 40, 30, true);
    down.clear (down.getBounds(), juce::Colour (0xff0000ff));
    // The first argument resizes the button to the 40 by 30 picture; the over picture is left
    // empty and down gets the blue picture.
    footswitch.setImages (true, true, true, up, 1.0f, juce::Colours::transparentBlack, {}, 1.0f,
                          juce::Colours::transparentBlack, down, 1.0f, juce::Colours::transparentBlack, 0.0f);
    // Without toggling, only setState changes which picture shows.
    footswitch.setClickingTogglesState (false);

    EXPECT_EQ (footswitch.getBounds().getWidth(), 40);
    EXPECT_EQ (pixelAt (footswitch, 20, 15), juce::Colour (0, 255, 7));

    footswitch.setState (juce::Button::buttonDown);
    EXPECT_EQ (pixelAt (footswitch, 20, 15), juce::Colour (0xff0000ff));
}

TEST (Footswitch, AForeignParameterIsIgnored)
{
    juce::AudioParameterBool foreign ({ "foreign", 1 }, "Foreign", false);
    std::unique_ptr<corvane::QV_ImageButton> footswitch;
    // A parameter of another kind is accepted without throwing and then not kept.
    EXPECT_NO_THROW (footswitch = std::make_unique<corvane::QV_ImageButton> (&foreign));
    EXPECT_EQ (footswitch->getParameter(), nullptr);
}
