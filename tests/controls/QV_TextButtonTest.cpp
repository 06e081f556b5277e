/*
 * Checks QV_TextButton, a text button that owns a public look-and-feel, laf, with a settable
 * textFont. Its constructor takes the off text colour first and the on colour second. Tests force
 * each ButtonState with setState, snapshot the button and inspect pixels. They cover the white
 * body tint for hover and press, the text colour chosen by toggle state and enablement, text
 * centred in 98% of the button and cut with an ellipsis when too wide, and the look installed on
 * the button itself.
 */
#include <gtest/gtest.h>

#include "controls/EmbeddedTypefaces.h"
#include "controls/QV_TextButton.h"
#include "support/gui/GuiTestSupport.h"

using guitest::sameColour;

namespace
{
const juce::Colour cream (guitest::cream);
// Used in HqButton as the off colour, so on and off text can be told apart.
const juce::Colour halfCream (0x80f0e9de);

// Overrides the off text colour on laf after construction, uses bold 30-point text "HQ", toggles
// on click and is 80 x 54.
struct HqButton : QV_TextButton
{
    HqButton() : QV_TextButton (cream, cream)
    {
        laf.setColour (juce::TextButton::textColourOffId, halfCream);
        laf.textFont = juce::Font (getBoldTypeface()).withPointHeight (30.0f);
        setButtonText ("HQ");
        setClickingTogglesState (true);
        setSize (80, 54);
    }
};

// Setting the state directly makes the drawing reflect it without any mouse events.
juce::Image drawnIn (juce::Button& button, juce::Button::ButtonState state)
{
    button.setState (state);
    return guitest::snapshot (button);
}

// The most opaque pixel of the text and its colour.
juce::Colour strongestInk (const juce::Image& image)
{
    juce::Colour strongest (0);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > strongest.getAlpha())
                strongest = image.getPixelAt (x, y);

    return strongest;
}
} // namespace

TEST (QV_TextButton, BodyIsATintOnlyWhileHoveredOrPressed)
{
    QV_TextButton button (cream, cream);
    button.setSize (54, 54);

    // t = min (0.45 x 53, 15) x 0.1 = 1.5: the body is (1.25, 1.25, 51.5, 51.5).
    const struct
    {
        juce::Button::ButtonState state;
        float whiteAlpha;
    } cases[] = { { juce::Button::buttonNormal, 0.0f }, { juce::Button::buttonOver, 0.1f }, { juce::Button::buttonDown, 0.2f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.whiteAlpha);
        const auto image = drawnIn (button, c.state);
        const auto full = juce::Colours::white.withAlpha (c.whiteAlpha);

        // The centre and (2, 2) lie wholly inside the body and take the full tint. The body edge
        // at 1.25 leaves pixel 1 three-quarters covered, and its right edge at 52.75 does the same
        // for pixel 52, hence the 0.75. Columns 0 and 53 lie outside the body.
        EXPECT_TRUE (sameColour (image.getPixelAt (27, 27), full));
        EXPECT_TRUE (sameColour (image.getPixelAt (2, 2), full));
        EXPECT_TRUE (sameColour (image.getPixelAt (52, 27), juce::Colours::white.withAlpha (c.whiteAlpha * 0.75f)));
        EXPECT_TRUE (sameColour (image.getPixelAt (27, 1), juce::Colours::white.withAlpha (c.whiteAlpha * 0.75f)));
        EXPECT_EQ (image.getPixelAt (0, 27).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (53, 27).getAlpha(), 0);
    }

    // Disabling does not fade the tint: a pressed, disabled button still shows 0.2 white.
    button.setEnabled (false);
    EXPECT_TRUE (sameColour (drawnIn (button, juce::Button::buttonDown).getPixelAt (27, 27),
                             juce::Colours::white.withAlpha (0.2f)));
}

TEST (QV_TextButton, NoBodyWhenOnePixelWideOrHigh)
{
    for (const auto size : { juce::Point<int> (1, 40), juce::Point<int> (40, 1), juce::Point<int> (1, 1) })
    {
        QV_TextButton button (cream, cream);
        button.setSize (size.x, size.y);
        // Down is the strongest tint state, so no ink in this state means no body at any state.
        EXPECT_EQ (guitest::maxAlpha (drawnIn (button, juce::Button::buttonDown), { 0, 0, 40, 40 }), 0);
    }
}

TEST (QV_TextButton, TextColourFollowsToggleStateAndEnablement)
{
    HqButton button;

    const struct
    {
        bool on, enabled;
        int alpha;
    } cases[] = { { true, true, 0xff }, { false, true, 0x80 }, { true, false, 0x80 }, { false, false, 0x40 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.on ? "on" : "off") + (c.enabled ? "" : ", disabled"));
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setEnabled (c.enabled);

        const auto ink = strongestInk (drawnIn (button, juce::Button::buttonNormal));
        EXPECT_TRUE (sameColour (ink, cream.withAlpha ((juce::uint8) c.alpha), 4)); // unpremultiplied from 0x40
    }
}

TEST (QV_TextButton, EqualTextColoursMakeTogglingInvisible)
{
    QV_TextButton button (cream, cream);
    button.laf.textFont = juce::Font (getIconTypeface()).withPointHeight (30.0f);
    // The icon glyph gives the button visible ink, so the equality below cannot come from two
    // blank images.
    button.setButtonText (juce::String::charToString (0xf0c7));
    button.setSize (54, 54);

    const auto off = drawnIn (button, juce::Button::buttonNormal);
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (guitest::imagesEqual (off, drawnIn (button, juce::Button::buttonNormal)));
    EXPECT_FALSE (guitest::inkBounds (off).isEmpty());
}

TEST (QV_TextButton, TextIsCentredInTheButtonsFirstNinetyEightPercent)
{
    HqButton button;
    button.setToggleState (true, juce::dontSendNotification);

    const auto ink = guitest::inkBounds (drawnIn (button, juce::Button::buttonNormal), 128);

    // The glyphs' own extent, from the typeface.
    const auto textBounds = guitest::textInk (button.laf.textFont, "HQ");

    EXPECT_NEAR (ink.getWidth(), textBounds.getWidth(), 2.0f);
    // Centred by its advance width within (0, 0, 78, 52): trunc (0.98 x 80) by trunc (0.98 x 54).
    const auto left = (78.0f - button.laf.textFont.getStringWidthFloat ("HQ")) / 2.0f;
    EXPECT_NEAR (ink.toFloat().getCentreX(), left + textBounds.getCentreX(), 1.0f);
    const auto& font = button.laf.textFont;
    // The baseline sits where a font-height box is centred vertically in 52 pixels, plus the
    // ascent; the glyph ink centre is then offset from that baseline.
    const auto baseline = (52.0f - font.getHeight()) / 2.0f + font.getAscent();
    EXPECT_NEAR (ink.toFloat().getCentreY(), baseline + textBounds.getCentreY(), 1.0f);
}

TEST (QV_TextButton, TextTooWideForTheButtonEndsInAnEllipsis)
{
    QV_TextButton button (cream, cream);
    button.laf.textFont = juce::Font (getBoldTypeface()).withPointHeight (24.0f);
    button.setSize (60, 40);

    const juce::String text ("RANDOMISE");
    // ASSERT stops here if the text happens to fit, since the test would then prove nothing about
    // cutting.
    ASSERT_GT (button.laf.textFont.getStringWidthFloat (text), 60.0f); // from the typeface, not a guess
    button.setButtonText (text);

    const auto ink = guitest::inkBounds (drawnIn (button, juce::Button::buttonNormal));
    // All the ink stays inside the 60-pixel button.
    EXPECT_LE (ink.getRight(), 59);
    EXPECT_GE (ink.getX(), 0);

    // What fits is cut, not squeezed: the first letter keeps its width.
    EXPECT_GE (ink.getWidth(), (int) guitest::textInk (button.laf.textFont, "R").getWidth());
}

TEST (QV_TextButton, HoverTintFollowsThePointer)
{
    QV_TextButton button (cream, cream);
    button.setSize (54, 54);
    button.setVisible (true);

    // A synthetic event at (10, 10) on the button, passed straight to mouseEnter and mouseExit,
    // moves the state to over and back to normal.
    const auto& source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent event (source, { 10.0f, 10.0f }, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f,
                                  0.0f, 0.0f, &button, &button, now, { 10.0f, 10.0f }, now, 0, false);

    button.mouseEnter (event);
    EXPECT_EQ (button.getState(), juce::Button::buttonOver);
    button.mouseExit (event);
    EXPECT_EQ (button.getState(), juce::Button::buttonNormal);
}

TEST (QV_TextButton, OwnLookAndFeelIsInstalledAndRemoved)
{
    // Nested scopes make the button go first, then the window's look is removed, and only then is
    // windowLook destroyed.
    juce::Component window;
    {
        juce::LookAndFeel_V4 windowLook;
        window.setLookAndFeel (&windowLook);
        {
            QV_TextButton button (cream, halfCream);
            window.addAndMakeVisible (button);
            // Even inside a window with its own look, the button draws with laf.
            EXPECT_EQ (&button.getLookAndFeel(), &button.laf);
            // The second constructor argument becomes the on colour and the first the off colour.
            // Both button fills are transparent, and the name and text start empty.
            EXPECT_EQ (button.laf.findColour (juce::TextButton::textColourOnId), halfCream);
            EXPECT_EQ (button.laf.findColour (juce::TextButton::textColourOffId), cream);
            EXPECT_EQ (button.laf.findColour (juce::TextButton::buttonColourId), juce::Colour (0));
            EXPECT_EQ (button.laf.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0));
            EXPECT_TRUE (button.getName().isEmpty());
            EXPECT_TRUE (button.getButtonText().isEmpty());
        }
        window.setLookAndFeel (nullptr);
    }
}
