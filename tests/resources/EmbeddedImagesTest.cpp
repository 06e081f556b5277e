/*
 * Checks the embedded picture resources. Each must decode to its listed width and stacked frame
 * count, knob strips must change from frame to frame, the LED and footswitch states must differ
 * visibly, the background must be opaque and the SVG logo must paint only opaque black. The
 * embeddedImages table drives the size test, and designLayout refers into it to compose a full
 * window. decode goes through the image cache, which DecodedOncePerProcess expects to hand back
 * one shared pixel buffer. The two ContactSheetSection objects give the contact sheet numbered
 * sections, each with a callback that adds pictures to a row for a person to look at rather than
 * assertions.
 */
#include <gtest/gtest.h>

#include <BinaryData.h>

#include "controls/QV_ScaledImage.h"
#include "support/gui/ContactSheet.h"
#include "support/gui/GuiTestSupport.h"

namespace
{
// One resource and what its picture must measure. Frames are stacked vertically, so the whole
// image is frameWidth wide and frameHeight × frames tall; the drive strip, for example, is 119 ×
// (120 × 128) = 119 × 15360.
struct EmbeddedImage
{
    const char* name;
    const char* data;
    int size;
    int frameWidth, frameHeight, frames;
};

// Order matters: designLayout and several tests index this array by position (2 to 4 knobs, 5 LED,
// 6 footswitch), so inserting an entry shifts what they pick.
const EmbeddedImage embeddedImages[] = {
    { "background", BinaryData::background_png, BinaryData::background_pngSize, 1400, 1080, 1 },
    { "pedal", BinaryData::pedal_png, BinaryData::pedal_pngSize, 497, 856, 1 },
    { "drive strip", BinaryData::knob_drive_png, BinaryData::knob_drive_pngSize, 119, 120, 128 },
    { "level strip", BinaryData::knob_level_png, BinaryData::knob_level_pngSize, 119, 120, 128 },
    { "tone strip", BinaryData::knob_tone_png, BinaryData::knob_tone_pngSize, 106, 101, 128 },
    { "LED strip", BinaryData::led_png, BinaryData::led_pngSize, 36, 36, 2 },
    { "footswitch", BinaryData::footswitch_up_png, BinaryData::footswitch_up_pngSize, 386, 286, 1 },
    { "footswitch pressed", BinaryData::footswitch_down_png, BinaryData::footswitch_down_pngSize, 386, 286, 1 },
    { "about logo", BinaryData::logo_about_png, BinaryData::logo_about_pngSize, 165, 32, 1 },
};

juce::Image decode (const char* data, int size)
{
    // The image cache returns the already decoded image for the same data, so the repeated calls
    // in these tests do not decode again; DecodedOncePerProcess relies on that.
    return juce::ImageCache::getFromMemory (data, size);
}

juce::Image frame (const juce::Image& strip, int frameHeight, int index)
{
    // Frames count from the top, so frame 64 of a 120-high strip is the full-width band starting
    // at y = 64 × 120 = 7680.
    return strip.getClippedImage ({ 0, index * frameHeight, strip.getWidth(), frameHeight });
}

// Mean absolute difference per channel, 0 to 255.
double meanDifference (const juce::Image& a, const juce::Image& b)
{
    // Sums the differences of all four channels over a's size, so b must be at least as large;
    // callers pass frames of one strip, which share a size. Two 2 × 1 images differing by 8 in red
    // at one pixel give 8 / (4 × 2 × 1) = 1.0.
    double sum = 0.0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                   + std::abs (p.getBlue() - q.getBlue()) + std::abs (p.getAlpha() - q.getAlpha());
        }

    return sum / (4.0 * a.getWidth() * a.getHeight());
}

// Share of the picture's own pixels (opaque in either image) where some channel differs by more
// than a clearly visible step.
double visiblyChangedShare (const juce::Image& a, const juce::Image& b)
{
    // With 1000 owned pixels and 30 changed ones the share is 0.03, above the 0.02 the footswitch
    // test asks for; no owned pixels at all gives 0 instead of a division by zero.
    int changed = 0, own = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            // The largest single-channel change decides, so one channel moving by 33 counts as
            // visible even if the other three are equal.
            const auto step = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                          std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
            changed += step > 32 ? 1 : 0;
            own += std::max (p.getAlpha(), q.getAlpha()) > 128 ? 1 : 0;
        }

    return own > 0 ? (double) changed / own : 0.0;
}

// Where the editor puts the art, in design pixels of the 1400 x 1080 window.
struct Placed
{
    // A reference into embeddedImages, which must outlive every Placed; at is the frame's top-left
    // corner in the window and frameIndex picks the frame drawn.
    const EmbeddedImage& image;
    juce::Point<int> at;
    int frameIndex;
};

// The pedal's full 497 × 856 picture starts at this top-left point.
const juce::Point<int> pedalPosition { 452, 112 };
// Knobs show frame 64, the middle of their 128 frames, and the LED frame 0, which the LED test
// treats as lit.
const Placed designLayout[] = {
    { embeddedImages[2], { 524, 182 }, 64 }, // drive
    { embeddedImages[3], { 766, 182 }, 64 }, // level
    { embeddedImages[4], { 650, 278 }, 64 }, // tone
    { embeddedImages[5], { 684, 160 }, 0 },  // LED, lit
    { embeddedImages[6], { 504, 658 }, 0 },  // footswitch
};

std::unique_ptr<juce::Drawable> logoDrawable()
{
    // Null when the SVG data gives no drawable, so both users check before drawing.
    return juce::Drawable::createFromImageData (BinaryData::logo_svg, (size_t) BinaryData::logo_svgSize);
}

const guitest::ContactSheetSection artAtDesignPositions (100, "Art at design positions (1400 x 1080)",
                                                         [] (guitest::ContactSheetRow& row) {
    // Cleared to black; the background drawn first covers it entirely.
    juce::Image window (juce::Image::RGB, 1400, 1080, true);
    {
        // The inner block ends the Graphics before the window goes to the row, so all drawing is
        // finished by then.
        juce::Graphics g (window);
        g.drawImageAt (decode (BinaryData::background_png, BinaryData::background_pngSize), 0, 0);

        corvane::QV_ScaledImage pedal;
        pedal.image = decode (BinaryData::pedal_png, BinaryData::pedal_pngSize);
        // The component gets its full 497 × 856 size at the pedal position, and its snapshot is
        // drawn at that same point.
        pedal.setBounds (juce::Rectangle<int> (497, 856).withPosition (pedalPosition));
        g.drawImageAt (guitest::snapshot (pedal), pedalPosition.x, pedalPosition.y);

        // Each piece is decoded through the cache, cut to its frame and drawn with its top-left at
        // the design point.
        for (const auto& placed : designLayout)
            g.drawImageAt (frame (decode (placed.image.data, placed.image.size), placed.image.frameHeight, placed.frameIndex),
                           placed.at.x, placed.at.y);

        // The logo as the window recolours and places it: about a quarter of its size at (24, 24).
        if (auto logo = logoDrawable())
        {
            // Swapping black for cream covers the whole logo only because it paints nothing but
            // black, which LogoIsOpaqueBlackThatTheWindowRecolours checks.
            logo->replaceColour (juce::Colours::black, juce::Colour (guitest::cream));
            const auto bounds = logo->getDrawableBounds();
            // The box keeps the logo's aspect ratio: a 200 × 50 logo would fill 48 × 12 starting
            // at (24, 24).
            logo->setTransformToFit ({ 24.0f, 24.0f, 0.24f * bounds.getWidth(), 0.24f * bounds.getHeight() },
                                     juce::RectanglePlacement::centred);
            logo->draw (g, 1.0f);
        }
    }
    row.add ("background, pedal, knobs at frame 64, LED lit, footswitch, logo", window);
});

// Frames 0, 64 and 127 show each strip's first, middle and last positions.
const guitest::ContactSheetSection artPieces (101, "Art pieces", [] (guitest::ContactSheetRow& row) {
    for (const auto* strip : { &embeddedImages[2], &embeddedImages[3], &embeddedImages[4] })
        for (const auto index : { 0, 64, 127 })
            row.add (juce::String (strip->name) + " " + juce::String (index),
                     frame (decode (strip->data, strip->size), strip->frameHeight, index));

    // Two 36-high frames, 0 lit and 1 dark, as the LED test reads them.
    const auto led = decode (BinaryData::led_png, BinaryData::led_pngSize);
    row.add ("LED lit", frame (led, 36, 0));
    row.add ("LED dark", frame (led, 36, 1));
    row.add ("footswitch", decode (BinaryData::footswitch_up_png, BinaryData::footswitch_up_pngSize));
    row.add ("footswitch pressed", decode (BinaryData::footswitch_down_png, BinaryData::footswitch_down_pngSize));
    row.add ("about logo", decode (BinaryData::logo_about_png, BinaryData::logo_about_pngSize));

    // The pedal view at the editor's smaller sizes.
    for (const auto scale : { 466.0f / 1400.0f, 0.5f })
    {
        // The two scales are 466 / 1400, about 0.333, and 0.5. At 0.333 the view is rounded to 165
        // × 285 from 497 × 856.
        corvane::QV_ScaledImage pedal;
        pedal.image = decode (BinaryData::pedal_png, BinaryData::pedal_pngSize);
        pedal.scale = scale;
        pedal.setSize (juce::roundToInt (497.0f * scale), juce::roundToInt (856.0f * scale));
        row.add ("pedal view, scale " + juce::String (scale, 3), pedal);
    }
});
} // namespace

// The remainder check catches a strip with a partial frame that the count alone would pass: 40
// extra rows on the drive strip give 15400 / 120 = 128 but leave 40 over.
TEST (EmbeddedImages, SizeAndFrameCountOfEachPicture)
{
    for (const auto& resource : embeddedImages)
    {
        SCOPED_TRACE (resource.name);
        const auto image = decode (resource.data, resource.size);
        // ASSERT returns from the whole test, so a resource that fails to decode hides the checks
        // on every entry after it.
        ASSERT_TRUE (image.isValid());

        EXPECT_EQ (image.getWidth(), resource.frameWidth);
        EXPECT_EQ (image.getHeight() % resource.frameHeight, 0);
        EXPECT_EQ (image.getHeight() / resource.frameHeight, resource.frames);
    }
}

TEST (EmbeddedImages, DecodedOncePerProcess)
{
    const auto first = decode (BinaryData::pedal_png, BinaryData::pedal_pngSize);
    const auto again = decode (BinaryData::pedal_png, BinaryData::pedal_pngSize);
    // Equal pixel-data pointers mean both calls share one decoded image held by the process-wide
    // cache.
    EXPECT_EQ (first.getPixelData(), again.getPixelData());
}

TEST (EmbeddedImages, BackgroundIsOpaque)
{
    const auto background = decode (BinaryData::background_png, BinaryData::background_pngSize);

    // Sampling every seventh pixel in each direction checks 200 × 155 = 31000 of the 1400 × 1080
    // pixels.
    for (int y = 0; y < background.getHeight(); y += 7)
        for (int x = 0; x < background.getWidth(); x += 7)
            ASSERT_EQ (background.getPixelAt (x, y).getAlpha(), 255) << x << ", " << y;
}

TEST (EmbeddedImages, KnobFramesTurnFromFirstToLast)
{
    for (const auto* strip : { &embeddedImages[2], &embeddedImages[3], &embeddedImages[4] })
    {
        SCOPED_TRACE (strip->name);
        const auto image = decode (strip->data, strip->size);
        const auto first = frame (image, strip->frameHeight, 0);

        // 0.5 on the 0 to 255 scale asks that the middle and last frames differ clearly from the
        // first, while the 63-to-64 check only asks that neighbouring frames are not identical.
        EXPECT_GT (meanDifference (first, frame (image, strip->frameHeight, 64)), 0.5);
        EXPECT_GT (meanDifference (first, frame (image, strip->frameHeight, 127)), 0.5);
        EXPECT_GT (meanDifference (frame (image, strip->frameHeight, 63), frame (image, strip->frameHeight, 64)), 0.0);
    }
}

TEST (EmbeddedImages, LedLitRedThenDarkAndFootswitchVisiblyPressed)
{
    const auto led = decode (BinaryData::led_png, BinaryData::led_pngSize);
    // Both samples are the centre pixel (18, 18) of their 36 × 36 frame.
    const auto lit = led.getClippedImage ({ 0, 0, 36, 36 }).getPixelAt (18, 18);
    const auto dark = led.getClippedImage ({ 0, 36, 36, 36 }).getPixelAt (18, 18);

    // Lit must lead green and blue by more than 60 each and be brighter than dark by 0.2 on the 0
    // to 1 brightness scale.
    EXPECT_GT (lit.getRed(), lit.getGreen() + 60);
    EXPECT_GT (lit.getRed(), lit.getBlue() + 60);
    EXPECT_GT (lit.getBrightness(), dark.getBrightness() + 0.2f);

    // At least 2% of the footswitch's own pixels must change visibly between up and down.
    EXPECT_GT (visiblyChangedShare (decode (BinaryData::footswitch_up_png, BinaryData::footswitch_up_pngSize),
                                    decode (BinaryData::footswitch_down_png, BinaryData::footswitch_down_pngSize)),
               0.02);
}

TEST (EmbeddedImages, LogoIsOpaqueBlackThatTheWindowRecolours)
{
    const auto logo = logoDrawable();
    ASSERT_NE (logo, nullptr);
    EXPECT_FALSE (logo->getDrawableBounds().isEmpty());

    // Every painted colour is opaque black, so one replacement makes all of it cream.
    const auto xml = juce::parseXML (juce::String::fromUTF8 (BinaryData::logo_svg, BinaryData::logo_svgSize));
    ASSERT_NE (xml, nullptr);
    int painted = 0;

    for (auto* element : xml->getChildIterator())
        for (const auto* attribute : { "fill", "stroke" })
            if (element->hasAttribute (attribute) && element->getStringAttribute (attribute) != "none")
            {
                ++painted;
                EXPECT_EQ (element->getStringAttribute (attribute).toLowerCase(), "#000000");
            }

    EXPECT_GT (painted, 0);
    // replaceColour reports whether any colour was replaced, so true here confirms the black
    // really is in the drawable.
    EXPECT_TRUE (logo->replaceColour (juce::Colours::black, juce::Colour (guitest::cream)));

    const auto drawn = guitest::drawInto (400, 80, [&] (juce::Graphics& g) {
        logo->drawWithin (g, { 0.0f, 0.0f, 400.0f, 80.0f }, juce::RectanglePlacement::centred, 1.0f);
    });
    // The recoloured logo, drawn centred into 400 × 80, must leave some ink in the picture.
    EXPECT_FALSE (guitest::inkBounds (drawn, 250).isEmpty());
}
