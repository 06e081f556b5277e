#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/PrescaledImage.h"
#include "engine/QV_FloatParameter.h"

namespace corvane
{

// The footswitch: a photograph, another one while held down. The window listens for clicks and
// flips the parameter; the button itself never reads it. It takes the keyboard focus on a click
// and ignores the wheel. Message thread only.
class QV_ImageButton : public juce::ImageButton,
                       public juce::KeyListener
{
public:
    // A parameter that is not a QV_FloatParameterBase is a wiring fault: asserted, then ignored.
    explicit QV_ImageButton (juce::AudioProcessorParameter* parameter);
    ~QV_ImageButton() override;

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}

    using juce::ImageButton::keyPressed;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override { return false; }

    QV_FloatParameterBase* getParameter() const { return parameter; }

    // Draws one of its pictures where `placement` puts it; from a copy made for the device's pixels
    // when the placement only scales and moves it.
    void drawPicture (juce::Graphics&, const juce::Image&, const juce::AffineTransform& placement);

    const PrescaledImage& getArt() const noexcept { return art; }

private:
    QV_FloatParameterBase* parameter;
    PrescaledImage art;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QV_ImageButton)
};

} // namespace corvane
