/*
 * Draws the switch through its own look-and-feel, which carries the off and on colours set in the
 * constructor; TextButton picks between them by toggle state. Each paint fills a rounded box
 * tinted by focus, enabled, down and hover state, then outlines it. The mouse overrides pass
 * straight to TextButton.
 */
#include "controls/QV_ColorButton.h"

namespace corvane
{
void QV_ColorButton::QV_ColorButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                              const juce::Colour& backgroundColour,
                                                              bool shouldDrawButtonAsHighlighted,
                                                              bool shouldDrawButtonAsDown)
{
    const juce::Rectangle<float> bounds (0.5f, 0.5f, (float) juce::jmax (0, button.getWidth() - 1),
                                         (float) juce::jmax (0, button.getHeight() - 1));
    if (bounds.isEmpty())
        return;

    // Focus raises the saturation and its absence lowers it; then a disabled button halves the
    // alpha, and being down outweighs hovering.
    auto fill = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f);

    if (! button.isEnabled())
        fill = fill.withMultipliedAlpha (0.5f);

    if (shouldDrawButtonAsDown)
        fill = fill.contrasting (0.2f);
    else if (shouldDrawButtonAsHighlighted)
        fill = fill.contrasting (0.05f);

    g.setColour (fill);
    g.fillRoundedRectangle (bounds, cornerSize);
    g.setColour (button.findColour (juce::ComboBox::outlineColourId));
    // A 2 px outline on the same half-pixel box.
    g.drawRoundedRectangle (bounds, cornerSize, 2.0f);
}

QV_ColorButton::QV_ColorButton (juce::Colour offColour, juce::Colour onColour)
{
    laf.setColour (juce::TextButton::buttonColourId, offColour);
    laf.setColour (juce::TextButton::buttonOnColourId, onColour);
    setLookAndFeel (&laf);
}

QV_ColorButton::~QV_ColorButton()
{
    // Detaches the look-and-feel before the laf member is destroyed.
    setLookAndFeel (nullptr);
}

void QV_ColorButton::mouseDown (const juce::MouseEvent& e)
{
    juce::TextButton::mouseDown (e);
}

void QV_ColorButton::mouseUp (const juce::MouseEvent& e)
{
    juce::TextButton::mouseUp (e);
}
} // namespace corvane
