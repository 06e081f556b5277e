#include <gtest/gtest.h>

#include "controls/PrescaledImage.h"
#include "support/gui/GuiTestSupport.h"

namespace
{
// Opaque, smooth in both directions, so that any two decent resamplings agree closely.
juce::Image gradient (int width, int height, juce::Image::PixelFormat format = juce::Image::ARGB)
{
    juce::Image image (format, width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (255 * x / (width - 1)), (juce::uint8) (255 * y / (height - 1)),
                                                  (juce::uint8) 90));
    return image;
}

double alphaSum (const juce::Image& image)
{
    double sum = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            sum += image.getPixelAt (x, y).getAlpha();
    return sum;
}

int largestChannelDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            // Premultiplied, so that the colour of a nearly clear edge pixel counts for little.
            const auto p = a.getPixelAt (x, y).getPixelARGB(), q = b.getPixelAt (x, y).getPixelARGB();
            for (const auto difference : { p.getAlpha() - q.getAlpha(), p.getRed() - q.getRed(),
                                           p.getGreen() - q.getGreen(), p.getBlue() - q.getBlue() })
                largest = juce::jmax (largest, std::abs (difference));
        }
    return largest;
}

// A picture inside a parent scaled as the editor scales its window.
struct ScaledPicture : juce::Component
{
    ScaledPicture (juce::Image imageToUse, bool prescaled) : image (std::move (imageToUse)), usePrescaled (prescaled) {}

    void paint (juce::Graphics& g) override
    {
        if (usePrescaled)
            art.draw (g, *this, image);
        else
            g.drawImageTransformed (image, {});
    }

    juce::Image image;
    bool usePrescaled;
    corvane::PrescaledImage art;
};
} // namespace

TEST (ResampleImage, ShrinksToTheMeanOfEachCoveredArea)
{
    // Black and white columns: each pair of source pixels becomes one mid grey.
    juce::Image stripes (juce::Image::ARGB, 8, 4, true);
    stripes.clear (stripes.getBounds(), juce::Colours::white);
    for (int x = 1; x < 8; x += 2)
        stripes.clear ({ x, 0, 1, 4 }, juce::Colours::black);

    const auto half = corvane::resampleImage (stripes, 0.5f, {});
    ASSERT_EQ (half.getBounds(), juce::Rectangle<int> (0, 0, 4, 2));
    for (int x = 0; x < 4; ++x)
        EXPECT_TRUE (guitest::sameColour (half.getPixelAt (x, 1), juce::Colour (128, 128, 128), 1)) << x;

    // A third keeps the covered amount of every source pixel: the total ink shrinks by the area.
    const auto picture = gradient (30, 21);
    for (const auto scale : { 1.0f / 3.0f, 0.75f, 466.0f / 1400.0f })
    {
        SCOPED_TRACE (scale);
        const auto small = corvane::resampleImage (picture, scale, { 0.25f, 0.5f });
        EXPECT_EQ (small.getWidth(), (int) std::ceil (0.25f + 30.0f * scale));
        EXPECT_NEAR (alphaSum (small), alphaSum (picture) * scale * scale, 0.002 * alphaSum (picture) * scale * scale + 4.0);
    }
}

TEST (ResampleImage, PartlyCoveredEdgesAreThatTransparent)
{
    juce::Image block (juce::Image::ARGB, 4, 2, true);
    block.clear (block.getBounds(), juce::Colours::red);

    const struct
    {
        float scale, offset;
        int width;
        int firstAlpha, lastAlpha;
    } cases[] = {
        { 1.0f, 0.5f, 5, 128, 128 }, // moved half a pixel
        { 0.5f, 0.25f, 3, 191, 64 },  // 0.75 of the first pixel, 0.25 of the last
        { 2.0f, 0.5f, 9, 128, 128 },  // grown: bilinear inside, edges by coverage
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        const auto image = corvane::resampleImage (block, c.scale, { c.offset, 0.0f });
        ASSERT_EQ (image.getWidth(), c.width);
        EXPECT_NEAR (image.getPixelAt (0, 0).getAlpha(), c.firstAlpha, 1);
        EXPECT_NEAR (image.getPixelAt (c.width - 1, 0).getAlpha(), c.lastAlpha, 1);
        EXPECT_EQ (image.getPixelAt (c.width / 2, 0).getAlpha(), 255);
        EXPECT_TRUE (guitest::sameColour (image.getPixelAt (0, 0).withAlpha ((juce::uint8) 255), juce::Colours::red));
    }

    // An opaque source gives an opaque copy where it covers whole pixels.
    const auto opaque = corvane::resampleImage (gradient (20, 10, juce::Image::RGB), 0.5f, {});
    EXPECT_EQ (opaque.getFormat(), juce::Image::ARGB);
    EXPECT_EQ (opaque.getPixelAt (9, 4).getAlpha(), 255);
    EXPECT_TRUE (guitest::sameColour (opaque.getPixelAt (0, 0), gradient (20, 10).getPixelAt (0, 0), 20));

    EXPECT_FALSE (corvane::resampleImage ({}, 0.5f, {}).isValid());
    EXPECT_FALSE (corvane::resampleImage (block, 0.0f, {}).isValid());
}

// The copy lands where the transformed picture did, at the editor's sizes and between device
// pixels, and looks the same within what two resamplings of a smooth picture differ by.
TEST (PrescaledImage, DrawsWhatTheTransformedPictureDrew)
{
    for (const auto scale : { 0.75f, 0.5f, 466.0f / 1400.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        juce::Image pictures[2];
        for (const auto prescaled : { false, true })
        {
            juce::Component top, scaled;
            ScaledPicture picture (gradient (120, 90), prescaled);
            top.setSize (200, 160);
            top.addAndMakeVisible (scaled);
            scaled.setBounds (0, 0, 260, 200);
            scaled.setTransform (juce::AffineTransform::scale (scale));
            scaled.addAndMakeVisible (picture);
            picture.setBounds (7, 5, 120, 90); // 5.25 and 3.75 device pixels in at 0.75

            pictures[prescaled ? 1 : 0] = guitest::snapshot (top);
        }

        EXPECT_EQ (guitest::inkBounds (pictures[1], 100), guitest::inkBounds (pictures[0], 100));
        EXPECT_LE (largestChannelDifference (pictures[0], pictures[1]), 12);
    }
}

TEST (PrescaledImage, HoldersOfOnePictureAtOneScaleShareOneCopy)
{
    const auto picture = gradient (100, 60);
    const auto before = corvane::PrescaledImage::numCopiesInProcess();
    {
        ScaledPicture a (picture, true), b (picture, true), other (gradient (100, 60), true);
        for (auto* c : { &a, &b, &other })
            c->setSize (100, 60);

        guitest::drawInto (100, 60, [&] (juce::Graphics& g) {
            g.addTransform (juce::AffineTransform::scale (0.75f));
            a.paint (g);
            b.paint (g);
            other.paint (g);
        });

        const auto copyOfA = a.art.getCopy (picture);
        ASSERT_TRUE (copyOfA.isValid());
        EXPECT_EQ (copyOfA.getBounds(), juce::Rectangle<int> (0, 0, 75, 45));
        EXPECT_EQ (copyOfA.getPixelData(), b.art.getCopy (picture).getPixelData());
        EXPECT_NE (copyOfA.getPixelData(), other.art.getCopy (other.image).getPixelData());
        EXPECT_EQ (corvane::PrescaledImage::numCopiesInProcess(), before + 2);

        // A new scale replaces the holder's copy; the other holder keeps the old one.
        guitest::drawInto (100, 60, [&] (juce::Graphics& g) {
            g.addTransform (juce::AffineTransform::scale (0.5f));
            a.paint (g);
        });
        EXPECT_EQ (a.art.getCopy (picture).getBounds(), juce::Rectangle<int> (0, 0, 50, 30));
        EXPECT_EQ (b.art.getCopy (picture).getPixelData(), copyOfA.getPixelData());
        EXPECT_EQ (corvane::PrescaledImage::numCopiesInProcess(), before + 3);
    }
    EXPECT_EQ (corvane::PrescaledImage::numCopiesInProcess(), before);
}
