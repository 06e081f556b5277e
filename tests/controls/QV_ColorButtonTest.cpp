/*
 * Checks how the colour button paints a rounded square whose fill follows its toggle state and
 * mouse state, inside a grey outline. ToAmpSwitch sets the button up with the off and on colours,
 * no text, toggling on click and a 34 by 34 size. drawnIn puts it in a mouse state and snapshots
 * it, and each test samples single pixels against colours built with restingFill.
 */
#include <gtest/gtest.h>

#include "controls/Palette.h"
#include "controls/QV_ColorButton.h"
#include "support/gui/GuiTestSupport.h"

using guitest::sameColour;

namespace
{
// The TO AMP switch's colours.
const juce::Colour cream = corvane::palette::toAmpOn;
const juce::Colour dimCream = corvane::palette::toAmpOff;
// Opaque grey expected both in the drawn outline and from the button's ComboBox outline colour
// lookup.
const juce::Colour frameworkOutline (0xff8e989b);

struct ToAmpSwitch : corvane::QV_ColorButton
{
    // Off colour first, on colour second, as the look-and-feel lookups in the last test confirm.
    ToAmpSwitch() : QV_ColorButton (dimCream, cream)
    {
        // No text, so the sampled pixels show only fill and outline.
        setButtonText ({});
        setClickingTogglesState (true);
        setSize (34, 34);
    }
};

// The state is set before the snapshot, so the picture shows that state.
juce::Image drawnIn (juce::Button& button, juce::Button::ButtonState state)
{
    button.setState (state);
    return guitest::snapshot (button);
}

// The fill before the state's contrast: saturation x 0.9 without keyboard focus.
juce::Colour restingFill (juce::Colour body)
{
    return body.withMultipliedSaturation (0.9f);
}
} // namespace

TEST (QV_ColorButton, DimCreamIsCreamDarkenedByPointFourAtAlphaPointEight)
{
    EXPECT_EQ (cream, juce::Colour (guitest::cream));
    // Pins how the off colour is derived from the on colour, so a palette change fails here first.
    EXPECT_EQ (cream.darker (0.4f).withAlpha (0.8f), dimCream);
}

TEST (QV_ColorButton, RoundedSquareInItsStateColourAndAGreyOutline)
{
    ToAmpSwitch button;

    const struct
    {
        bool on;
        juce::Button::ButtonState state;
        juce::Colour fill;
    } cases[] = {
        { false, juce::Button::buttonNormal, restingFill (dimCream) },
        { true, juce::Button::buttonNormal, restingFill (cream) },
        { false, juce::Button::buttonOver, restingFill (dimCream).contrasting (0.05f) },
        { true, juce::Button::buttonOver, restingFill (cream).contrasting (0.05f) },
        { false, juce::Button::buttonDown, restingFill (dimCream).contrasting (0.2f) },
        { true, juce::Button::buttonDown, restingFill (cream).contrasting (0.2f) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.on ? "on " : "off ") + juce::String ((int) c.state));
        button.setToggleState (c.on, juce::dontSendNotification);
        const auto image = drawnIn (button, c.state);

        // Pixel 17, 17 is the middle of the 34-pixel square.
        EXPECT_TRUE (sameColour (image.getPixelAt (17, 17), c.fill));
        EXPECT_TRUE (sameColour (image.getPixelAt (0, 17), frameworkOutline));   // 2-pixel outline on x = 0.5
        EXPECT_TRUE (sameColour (image.getPixelAt (17, 33), frameworkOutline));  // and on y = 33.5
        // Two pixels in, just past the outline, the fill already shows.
        EXPECT_TRUE (sameColour (image.getPixelAt (2, 17), c.fill));
        EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0); // corner 12
        // The opposite rounded corner is clear as well.
        EXPECT_EQ (image.getPixelAt (32, 32).getAlpha(), 0);
    }

    // A visible difference between off and on, which is all the switch shows.
    EXPECT_GT (std::abs (restingFill (cream).getBrightness() - restingFill (dimCream).getBrightness()), 0.2f);
}

TEST (QV_ColorButton, DisabledHalvesTheFillAndKeepsTheOutline)
{
    ToAmpSwitch button;
    button.setEnabled (false);

    for (const bool on : { false, true })
    {
        button.setToggleState (on, juce::dontSendNotification);
        const auto image = drawnIn (button, juce::Button::buttonNormal);
        const auto body = on ? cream : dimCream;

        // Half the alpha of the resting fill; there is no hover or press contrast because the
        // state is normal.
        EXPECT_TRUE (sameColour (image.getPixelAt (17, 17), restingFill (body).withMultipliedAlpha (0.5f)));
        EXPECT_TRUE (sameColour (image.getPixelAt (0, 17), frameworkOutline));
    }
}

TEST (QV_ColorButton, NothingVisibleAtOnePixelOrLess)
{
    for (const auto size : { juce::Point<int> (1, 34), juce::Point<int> (34, 1), juce::Point<int> (1, 1) })
    {
        ToAmpSwitch button;
        button.setSize (size.x, size.y);
        // Pressed would draw the strongest fill, yet no pixel of the 34 by 34 area has any alpha.
        EXPECT_EQ (guitest::maxAlpha (drawnIn (button, juce::Button::buttonDown), { 0, 0, 34, 34 }), 0);
    }
}

TEST (QV_ColorButton, ColoursLiveOnItsOwnLookAndFeel)
{
    ToAmpSwitch button;
    EXPECT_EQ (&button.getLookAndFeel(), &button.laf);
    EXPECT_EQ (button.laf.findColour (juce::TextButton::buttonColourId), dimCream);
    EXPECT_EQ (button.laf.findColour (juce::TextButton::buttonOnColourId), cream);
    // Not set on the component itself, so the colours reach it only through laf.
    EXPECT_FALSE (button.isColourSpecified (juce::TextButton::buttonColourId));
    EXPECT_EQ (button.findColour (juce::ComboBox::outlineColourId), frameworkOutline);
}
