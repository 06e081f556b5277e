#include <gtest/gtest.h>

#include <BinaryData.h>

#include <cstring>
#include <vector>

#include "controls/DecodedImages.h"
#include "editor/BrasswickAudioProcessorEditor.h"
#include "editor/EditorArt.h"
#include "support/TestEnvironment.h"

namespace
{
namespace Decoded = corvane::DecodedImages;

struct Picture
{
    const char* name;
    Decoded::Embedded source;
};

// RGB, RGBA and grey with alpha; strips thousands of rows tall.
const Picture pictures[] = {
    { "background", { BinaryData::background_png, BinaryData::background_pngSize } },
    { "pedal", { BinaryData::pedal_png, BinaryData::pedal_pngSize } },
    { "drive strip", { BinaryData::knob_drive_png, BinaryData::knob_drive_pngSize } },
    { "level strip", { BinaryData::knob_level_png, BinaryData::knob_level_pngSize } },
    { "tone strip", { BinaryData::knob_tone_png, BinaryData::knob_tone_pngSize } },
    { "LED strip", { BinaryData::led_png, BinaryData::led_pngSize } },
    { "footswitch", { BinaryData::footswitch_up_png, BinaryData::footswitch_up_pngSize } },
    { "footswitch pressed", { BinaryData::footswitch_down_png, BinaryData::footswitch_down_pngSize } },
    { "about logo", { BinaryData::logo_about_png, BinaryData::logo_about_pngSize } },
};

// No image format claims it (the framework cannot recover from a damaged PNG file: ours are not).
const char notAPicture[] = "plain text, no image format's signature";

juce::Image reference (const Decoded::Embedded& source)
{
    return juce::ImageFileFormat::loadFrom (source.data, (size_t) source.size);
}

// Same format, size and bytes, row by row.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getFormat() != b.getFormat() || a.getBounds() != b.getBounds() || ! a.isValid())
        return false;

    const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);
    const auto rowBytes = (size_t) (first.width * first.pixelStride);
    for (int y = 0; y < first.height; ++y)
        if (first.pixelStride != second.pixelStride
            || std::memcmp (first.getLinePointer (y), second.getLinePointer (y), rowBytes) != 0)
            return false;
    return true;
}

void decodeAllAhead()
{
    Decoded::decodeAhead ({ pictures[0].source, pictures[1].source, pictures[2].source, pictures[3].source,
                            pictures[4].source, pictures[5].source, pictures[6].source, pictures[7].source,
                            pictures[8].source });
}

// Every test starts and ends with nothing decoded and no decoding running.
class DecodedImages : public ::testing::Test
{
protected:
    void SetUp() override { Decoded::releaseUnused(); }
    void TearDown() override
    {
        Decoded::releaseUnused();
        EXPECT_EQ (Decoded::numPending(), 0);
        EXPECT_EQ (Decoded::numWorkers(), 0);
    }
};
} // namespace

TEST_F (DecodedImages, PicturesDecodedAheadAreTheFrameworksOwnDecoding)
{
    decodeAllAhead();

    for (const auto& picture : pictures)
    {
        SCOPED_TRACE (picture.name);
        EXPECT_TRUE (samePixels (Decoded::get (picture.source.data, picture.source.size), reference (picture.source)));
    }

    // Nothing left to decode: the workers have gone and are joined.
    EXPECT_EQ (Decoded::numPending(), 0);
    EXPECT_EQ (Decoded::numWorkers(), 0);
}

TEST_F (DecodedImages, EachPictureIsDecodedOnceWhileItIsHeld)
{
    for (const bool ahead : { false, true })
    {
        SCOPED_TRACE (ahead ? "decoded ahead" : "decoded when asked for");
        Decoded::releaseUnused();
        if (ahead)
            decodeAllAhead();

        std::vector<juce::Image> held;
        for (const auto& picture : pictures)
            held.push_back (Decoded::get (picture.source.data, picture.source.size));

        // Asking again, ahead or not, decodes nothing.
        decodeAllAhead();
        EXPECT_EQ (Decoded::numPending(), 0);
        for (size_t i = 0; i < held.size(); ++i)
            EXPECT_EQ (Decoded::get (pictures[i].source.data, pictures[i].source.size).getPixelData(),
                       held[i].getPixelData())
                << pictures[i].name;
    }
}

TEST_F (DecodedImages, PicturesNobodyTookGoWithTheRelease)
{
    decodeAllAhead();
    EXPECT_GT (Decoded::numPending() + Decoded::numWorkers(), 0);

    Decoded::releaseUnused();
    EXPECT_EQ (Decoded::numPending(), 0);
    EXPECT_EQ (Decoded::numWorkers(), 0);

    const auto& pedal = pictures[1].source;
    EXPECT_TRUE (samePixels (Decoded::get (pedal.data, pedal.size), reference (pedal)));
}

TEST_F (DecodedImages, DataThatIsNoPictureGivesAnInvalidImage)
{
    for (const bool ahead : { false, true })
    {
        SCOPED_TRACE (ahead ? "decoded ahead" : "decoded when asked for");
        if (ahead)
            Decoded::decodeAhead ({ { notAPicture, (int) sizeof (notAPicture) } });
        EXPECT_FALSE (Decoded::get (notAPicture, (int) sizeof (notAPicture)).isValid());
        EXPECT_EQ (Decoded::numPending(), 0);
    }
}

// An editor decodes its pictures ahead and shows each as the framework decodes it; built and
// closed again right away, with a first decoding of the about logo still running beside it, it
// leaves nothing running once the process lets its pictures go.
TEST_F (DecodedImages, AnEditorShowsThePicturesItDecodedAhead)
{
    IsolatedProcessor processor;
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round == 0 ? "nothing decoded" : "pictures released after the first editor");
        Decoded::decodeAhead ({ pictures[8].source });
        auto editor = std::make_unique<BrasswickAudioProcessorEditor> (*processor);
        const auto& window = editor->getWindow();

        EXPECT_TRUE (samePixels (window.backgroundImage, reference (pictures[0].source)));
        EXPECT_TRUE (samePixels (window.pedalImage, reference (pictures[1].source)));
        EXPECT_TRUE (samePixels (window.footswitch->getNormalImage(), reference (pictures[6].source)));
        EXPECT_TRUE (samePixels (window.footswitch->getDownImage(), reference (pictures[7].source)));
        EXPECT_EQ (window.driveKnob->getFrameHeight(), 120);
        EXPECT_EQ (window.toneKnob->getFrameWidth(), 106);

        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        {
            juce::Graphics g (image);
            editor->paintEntireComponent (g, true);
        }
        editor.reset();
        Decoded::releaseUnused();
    }
}
