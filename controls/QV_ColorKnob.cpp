#include "controls/QV_ColorKnob.h"

#include "controls/KnobText.h"

namespace corvane
{

QV_ColorKnob::QV_ColorKnob (juce::Colour background, juce::Colour fill, juce::AudioProcessorParameter* parameterToUse)
    : lookAndFeel (background, fill),
      parameter (dynamic_cast<QV_FloatParameterBase*> (parameterToUse)),
      // Made before anything below calls lookAndFeelChanged(), which passes the look on to it.
      contextMenu (std::make_unique<QV_ControlContextualMenu> (parameter))
{
    // The knob reads the parameter's own value type; anything else is a wiring fault.
    jassert (parameter != nullptr);

    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (*contextMenu);
}

QV_ColorKnob::~QV_ColorKnob()
{
    // The menu draws with this knob's look-and-feel: close it before the look goes.
    contextMenu->dismissMenu();
    stopTimer();
    setLookAndFeel (nullptr);
    removeChildComponent (contextMenu.get());
    contextMenu.reset();
}

void QV_ColorKnob::mouseEnter (const juce::MouseEvent& e)
{
    pointerOver = true;

    if (! hoverArmed)
    {
        hoverArmed = true;
        startTimer (hoverDelayMs);
    }

    juce::Slider::mouseEnter (e);
}

void QV_ColorKnob::mouseExit (const juce::MouseEvent& e)
{
    pointerOver = false;

    if (hoverArmed)
    {
        hoverArmed = false;
        showValue = false;
    }

    // Nothing is pending any more: a quick pass of the mouse leaves no timer behind.
    if (! showValue)
        stopTimer();

    juce::Slider::mouseExit (e);
}

void QV_ColorKnob::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() && contextMenuEnabled)
    {
        contextMenu->showMenu();
        return;
    }

    pointerDown = true;
    juce::Slider::mouseDown (e);
}

void QV_ColorKnob::mouseUp (const juce::MouseEvent& e)
{
    pointerDown = false;
    juce::Slider::mouseUp (e);
}

void QV_ColorKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    // A second context click soon after the first opens the menu again, and only that.
    if (e.mods.isShiftDown() || (e.mods.isRightButtonDown() && contextMenuEnabled))
        return;

    if (isEnabled())
        juce::Slider::mouseDoubleClick (e);
}

void QV_ColorKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    juce::Slider::mouseWheelMove (e, wheel);
}

void QV_ColorKnob::timerCallback()
{
    if (showValue && ! isPointerOverOrDragging())
    {
        showValue = false;
        stopTimer();
    }
    else if (hoverArmed)
    {
        showValue = true;
        stopTimer();
    }
    else if (! showValue)
    {
        stopTimer();
    }
}

void QV_ColorKnob::lookAndFeelChanged()
{
    // The slider's own handler drops the value box that the framework made at construction.
    juce::Slider::lookAndFeelChanged();
    contextMenu->setLookAndFeel (&getLookAndFeel());
}

double QV_ColorKnob::getValueFromText (const juce::String& text)
{
    return knobText::toValue (*this, parameter, text);
}

juce::String QV_ColorKnob::getTextFromValue (double value)
{
    return knobText::fromValue (*this, parameter, value);
}

} // namespace corvane
