#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
// A text-less switch: a rounded square in one colour when off and another when on, in a grey
// outline. Draws itself with its own look-and-feel, so the window's does not apply.
class QV_ColorButton : public juce::TextButton
{
public:
    class QV_ColorButtonLAF : public juce::LookAndFeel_V4
    {
    public:
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        static constexpr float cornerSize = 12.0f;
    };

    QV_ColorButton (juce::Colour offColour, juce::Colour onColour);
    ~QV_ColorButton() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    QV_ColorButtonLAF laf;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QV_ColorButton)
};
} // namespace corvane
