/*
 * Gives the button its own look-and-feel member, installed in the constructor and removed in the
 * destructor. The background fills a slightly inset rectangle with the body colour, adjusted for
 * focus and enablement and tinted while hovered or pressed. The text uses the owner's font and
 * justification, takes its colour from the toggle state at half alpha when disabled, and is drawn
 * inside the top-left 98 percent of the button.
 */
#include "controls/QV_TextButton.h"

#include "controls/Palette.h"

namespace
{
// Amounts passed to Colour::contrasting for the pressed and the hovered tint.
constexpr float downContrast = 0.2f;
constexpr float overContrast = 0.1f;
constexpr float textAreaFraction = 0.98f;
} // namespace

QV_TextButton::QV_TextButtonLAF::QV_TextButtonLAF()
{
    setColour (juce::TextButton::buttonColourId, corvane::palette::textButtonBody);
    // The body has the same colour on and off, so only the text colour shows the toggle state.
    setColour (juce::TextButton::buttonOnColourId, corvane::palette::textButtonBody);
}

void QV_TextButton::QV_TextButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                            const juce::Colour& backgroundColour,
                                                            bool shouldDrawButtonAsHighlighted,
                                                            bool shouldDrawButtonAsDown)
{
    // Keyboard focus raises saturation by 1.3, otherwise it is lowered to 0.9; alpha is 0.9 when
    // enabled and 0.5 when disabled.
    auto fill = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                    .withMultipliedAlpha (button.isEnabled() ? 0.9f : 0.5f);

    // On the transparent body this is white at alpha 0.2 or 0.1.
    if (shouldDrawButtonAsDown || shouldDrawButtonAsHighlighted)
        fill = fill.contrasting (shouldDrawButtonAsDown ? downContrast : overContrast);

    const auto w = (float) (button.getWidth() - 1);
    const auto h = (float) (button.getHeight() - 1);

    // A button 1 pixel or less in either direction draws no body.
    if (w <= 0.0f || h <= 0.0f)
        return;

    // The inset is a tenth of 45 percent of the smaller side, capped at 1.5. Example: w 99, h 29
    // gives min(13.05, 15) * 0.1 = 1.305, a rectangle from 1.15 of size 97.7 by 27.7.
    const auto inset = juce::jmin (0.45f * juce::jmin (w, h), 15.0f) * 0.1f;
    g.setColour (fill);
    g.fillRect (juce::Rectangle<float> (0.5f + inset / 2.0f, 0.5f + inset / 2.0f, w - inset, h - inset));
}

juce::Font QV_TextButton::QV_TextButtonLAF::getTextButtonFont (juce::TextButton&, int)
{
    return textFont;
}

void QV_TextButton::QV_TextButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The button height is ignored: the owner's textFont is always used.
    g.setFont (getTextButtonFont (button, button.getHeight()));

    auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                             : juce::TextButton::textColourOffId);
    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);

    g.setColour (colour);
    // The area starts at the corner, so centred text sits a little up and left of the button's
    // centre; true shortens text that does not fit with an ellipsis.
    g.drawText (button.getButtonText(),
                juce::Rectangle<int> (0, 0, (int) (textAreaFraction * (float) button.getWidth()),
                                      (int) (textAreaFraction * (float) button.getHeight())),
                justification, true);
}

QV_TextButton::QV_TextButton (juce::Colour textColourOff, juce::Colour textColourOn)
{
    laf.setColour (juce::TextButton::textColourOnId, textColourOn);
    laf.setColour (juce::TextButton::textColourOffId, textColourOff);
    setLookAndFeel (&laf);
}

// A text button opens no pop-up menu, so it closes none: dismissing every menu of the process
// would close another plug-in instance's open menu whenever an editor closes.
QV_TextButton::~QV_TextButton()
{
    // Cleared before the laf member is destroyed, so the button never holds a destroyed
    // look-and-feel.
    setLookAndFeel (nullptr);
}

void QV_TextButton::mouseEnter (const juce::MouseEvent& e)
{
    // The tint shows as soon as the pointer is over the button, as everywhere else in the editor.
    juce::TextButton::mouseEnter (e);
}

void QV_TextButton::mouseExit (const juce::MouseEvent& e)
{
    juce::TextButton::mouseExit (e);
}
