/*
 * Checks QV_ScaledImage, a component with public image and scale fields that paints the image from
 * its top-left corner, sized by scale and clipped to its own bounds. Each case sets scale,
 * snapshots the view and compares the bounds of the drawn ink with the expected rectangle. Further
 * checks cover the empty default state and a context opacity passed into paint.
 */
#include <gtest/gtest.h>

#include "controls/QV_ScaledImage.h"
#include "support/gui/GuiTestSupport.h"

namespace
{
// A 40 x 20 green image whose single red pixel marks where the far corner lands after scaling.
juce::Image testImage()
{
    juce::Image image (juce::Image::ARGB, 40, 20, true);
    image.clear (image.getBounds(), juce::Colours::green);
    image.setPixelAt (39, 19, juce::Colours::red); // marks the far corner
    return image;
}
} // namespace

TEST (QV_ScaledImage, PaintsFromTheTopLeftAtItsScale)
{
    corvane::QV_ScaledImage view;
    view.setSize (100, 60);
    view.image = testImage();

    // At 4.0 the image would be 160 x 80, but the view is 100 x 60, so the ink fills the whole
    // view.
    const struct
    {
        float scale;
        juce::Rectangle<int> drawn;
    } cases[] = {
        { 1.0f, { 0, 0, 40, 20 } },
        { 0.5f, { 0, 0, 20, 10 } },
        { 2.0f, { 0, 0, 80, 40 } },
        { 466.0f / 1400.0f, { 0, 0, 13, 7 } }, // 13.3 x 6.7
        { 4.0f, { 0, 0, 100, 60 } }, // larger than the component: clipped at its edges
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        view.scale = c.scale;
        const auto image = guitest::snapshot (view);

        // The snapshot is always the component's size, whatever the scale.
        EXPECT_EQ (image.getBounds(), view.getLocalBounds());
        EXPECT_EQ (guitest::inkBounds (image, 128), c.drawn);
    }

    view.scale = 1.0f;
    const auto natural = guitest::snapshot (view);
    EXPECT_TRUE (guitest::sameColour (natural.getPixelAt (0, 0), juce::Colours::green));
    EXPECT_TRUE (guitest::sameColour (natural.getPixelAt (39, 19), juce::Colours::red));

    view.scale = 2.0f;
    const auto doubled = guitest::snapshot (view);
    // At scale 2 the red pixel covers the 2 x 2 block ending at (79, 39); the looser tolerance of
    // 60 is allowed for that pixel.
    EXPECT_TRUE (guitest::sameColour (doubled.getPixelAt (79, 39), juce::Colours::red, 60));
}

TEST (QV_ScaledImage, NothingWithoutAnImage)
{
    corvane::QV_ScaledImage view;
    view.setSize (50, 50);
    // The defaults are scale 1 and an invalid image, and painting with no image draws nothing.
    EXPECT_EQ (view.scale, 1.0f);
    EXPECT_FALSE (view.image.isValid());
    EXPECT_EQ (guitest::maxAlpha (guitest::snapshot (view), view.getLocalBounds()), 0);
}

TEST (QV_ScaledImage, DrawsWithTheContextsOpacity)
{
    corvane::QV_ScaledImage view;
    view.setSize (50, 50);
    view.image = testImage();

    // paint is called directly on a context at opacity 0.5, so an opaque green pixel comes out at
    // about 128 alpha.
    const auto image = guitest::drawInto (50, 50, [&] (juce::Graphics& g) {
        g.setOpacity (0.5f);
        view.paint (g);
    });

    EXPECT_NEAR (image.getPixelAt (10, 10).getAlpha(), 128, 2);
}
