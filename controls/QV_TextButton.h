#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The preset bar's, HQ's and the about box's close button: text (a glyph of the icon font or a
// word) in a colour chosen by the toggle state, over a body that shows only as a faint tint while
// hovered or pressed. Draws itself with its own look-and-feel, whose font and colours the owner sets.
class QV_TextButton : public juce::TextButton
{
public:
    class QV_TextButtonLAF : public juce::LookAndFeel_V3
    {
    public:
        QV_TextButtonLAF();

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                             bool shouldDrawButtonAsDown) override;

        juce::Font textFont;
        juce::Justification justification { juce::Justification::centred };
    };

    QV_TextButton (juce::Colour textColourOff, juce::Colour textColourOn);
    ~QV_TextButton() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    QV_TextButtonLAF laf;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QV_TextButton)
};
