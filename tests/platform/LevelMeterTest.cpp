#include "platform/foleys_LevelMeter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr int blockSize = 480;
constexpr juce::uint32 startMs = 1000;

// As the main window sets them: only the bars are drawn over its photograph.
void showOnlyBars (foleys::LevelMeterLookAndFeel& lnf)
{
    using L = foleys::LevelMeterLookAndFeel;
    for (int id : { L::backgroundColourId, L::textColourId, L::ticksColourId, L::barBackgroundColourId,
                    L::barOutlineColourId, L::clipBackgroundColourId })
        lnf.setColour (id, juce::Colours::transparentBlack);

    lnf.setColour (L::barLowColourId, juce::Colour (0xff25a82c));
    lnf.setColour (L::barMiddleColourId, juce::Colour (0xffd5b841));
    lnf.setColour (L::barTopColourId, juce::Colour (0xffa82825));
}

// Channel 0: DC at `left`; channel 1: one whole period of a sine of amplitude `rightAmplitude`.
void measure (foleys::LevelMeterSource& source, float left, float rightAmplitude, juce::uint32 nowMs = startMs)
{
    juce::AudioBuffer<float> block (2, blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        block.setSample (0, i, left);
        block.setSample (1, i, rightAmplitude * (float) std::sin (juce::MathConstants<double>::twoPi * i / blockSize));
    }
    source.measureBlock (block, nowMs);
}

juce::Image snapshot (foleys::LevelMeter& meter)
{
    return meter.createComponentSnapshot (meter.getLocalBounds(), true, 1.0f);
}

// Rows of one pixel column whose alpha is not zero.
std::vector<int> coveredRows (const juce::Image& image, int x)
{
    std::vector<int> rows;
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt (x, y).getAlpha() != 0)
            rows.push_back (y);
    return rows;
}

std::vector<int> rowRange (int from, int to) // [from, to)
{
    std::vector<int> rows;
    for (int y = from; y < to; ++y)
        rows.push_back (y);
    return rows;
}

struct MeterFixture : ::testing::Test
{
    MeterFixture()
    {
        source.resize (2, 1);
        showOnlyBars (lnf);
        meter.setLookAndFeel (&lnf);
        meter.setBounds (0, 0, 40, 300); // the window's meter: too narrow for labels
        meter.setMeterSource (&source);
    }

    ~MeterFixture() override { meter.setLookAndFeel (nullptr); }

    foleys::LevelMeterSource source;
    foleys::LevelMeterLookAndFeel lnf;
    foleys::LevelMeter meter;
};
} // namespace

TEST (LevelMeterScale, LinearInDecibelsFromMinus60To0)
{
    struct Case
    {
        float gain;
        float proportion;
    };
    const Case cases[] = { { 0.0f, 0.0f },      { -1.0f, 0.0f },  { 0.0001f, 0.0f }, { 0.001f, 0.0f },
                           { 0.01f, 1.0f / 3.0f }, { 0.1f, 2.0f / 3.0f }, { 0.5f, 0.899657f },
                           { 1.0f, 1.0f },      { 4.0f, 1.0f } };

    for (const auto& c : cases)
        EXPECT_NEAR (foleys::LevelMeterScale::proportionOf (c.gain), c.proportion, 1.0e-5f) << "gain " << c.gain;

    EXPECT_EQ (foleys::LevelMeterScale::proportionOf (std::nanf ("")), 0.0f);
}

TEST_F (MeterFixture, BarsStandAtTheSourceLevels)
{
    // Left: DC 0.1 = -20 dBFS, RMS and peak alike: 2/3 of 300 rows.
    // Right: sine of amplitude 0.5: RMS -9.03 dBFS (254.8 rows), peak -6.02 dBFS (269.9 rows).
    measure (source, 0.1f, 0.5f);
    ASSERT_TRUE (meter.refresh());

    const auto image = snapshot (meter);
    ASSERT_EQ (image.getWidth(), 40);
    ASSERT_EQ (image.getHeight(), 300);

    // Lanes of 19 pixels at 0 and 21, two pixels apart.
    EXPECT_EQ (meter.getView().lanes[0].area, juce::Rectangle<int> (0, 0, 19, 300));
    EXPECT_EQ (meter.getView().lanes[1].area, juce::Rectangle<int> (21, 0, 19, 300));

    for (int x : { 0, 9, 18 })
        EXPECT_EQ (coveredRows (image, x), rowRange (100, 300)) << "x " << x;

    auto right = rowRange (30, 32); // the held peak, two rows high
    const auto rms = rowRange (45, 300);
    right.insert (right.end(), rms.begin(), rms.end());
    for (int x : { 21, 30, 39 })
        EXPECT_EQ (coveredRows (image, x), right) << "x " << x;

    for (int x : { 19, 20 })
        EXPECT_TRUE (coveredRows (image, x).empty()) << "gap x " << x;

    // Opaque bar colours: low colour at the bottom, towards the top colour higher up.
    const auto bottom = image.getPixelAt (9, 299);
    EXPECT_EQ (bottom.getAlpha(), 255);
    EXPECT_GT (bottom.getGreen(), bottom.getRed());
    const auto nearTop = image.getPixelAt (30, 30);
    EXPECT_EQ (nearTop.getAlpha(), 255);
    EXPECT_GT (nearTop.getRed(), nearTop.getGreen());
}

TEST_F (MeterFixture, DrawsNothingButBarsWhenEverythingElseIsTransparent)
{
    // Wide enough for the scale labels, which stay transparent too.
    meter.setBounds (0, 0, 120, 300);
    ASSERT_FALSE (meter.getView().scaleArea.isEmpty());
    EXPECT_FALSE (meter.isOpaque());

    measure (source, 1.5f, 0.0f); // clipping: the clip background is transparent as well
    meter.refresh();
    ASSERT_TRUE (meter.getView().lanes[0].clipping);

    const auto image = snapshot (meter);
    const auto& lanes = meter.getView().lanes;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const bool inLeftBar = lanes[0].area.contains (x, y) && y >= lanes[0].rmsTop;
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), inLeftBar ? 255 : 0) << x << ", " << y;
        }

    // The default colours do draw a background, a scale and outlines.
    meter.setLookAndFeel (nullptr);
    const auto withDefaults = snapshot (meter);
    EXPECT_EQ (withDefaults.getPixelAt (2, 2).getAlpha(), 255);
}

TEST_F (MeterFixture, RepaintsOnlyWhenADrawnPixelMoves)
{
    EXPECT_FALSE (meter.refresh()) << "silence, already shown";

    measure (source, 0.1f, 0.1f);
    EXPECT_TRUE (meter.refresh());
    EXPECT_FALSE (meter.refresh()) << "same values";

    // 0.0087 dB: less than a row (0.2 dB at 300 rows for 60 dB).
    measure (source, 0.1001f, 0.1f, startMs + 40);
    EXPECT_FALSE (meter.refresh());

    measure (source, 0.12f, 0.1f, startMs + 80);
    EXPECT_TRUE (meter.refresh());

    // The held peak falls back only after its hold time; the RMS bar follows at once.
    measure (source, 0.05f, 0.1f, startMs + 120);
    EXPECT_TRUE (meter.refresh());
    const auto& left = meter.getView().lanes[0];
    EXPECT_LT (left.peakTop, left.rmsTop);

    source.resize (1, 1);
    EXPECT_TRUE (meter.refresh());
    EXPECT_EQ (meter.getView().numLanes, 1);
    EXPECT_EQ (meter.getView().lanes[0].area.getWidth(), 40);

    meter.setMeterSource (nullptr);
    EXPECT_EQ (meter.getView().numLanes, 0);
    EXPECT_FALSE (meter.refresh());
}

TEST_F (MeterFixture, ClipBackgroundWhileTheHeldPeakIsAboveFullScale)
{
    measure (source, 1.0f, 1.01f);
    meter.refresh();
    EXPECT_FALSE (meter.getView().lanes[0].clipping);
    EXPECT_TRUE (meter.getView().lanes[1].clipping);

    measure (source, 0.0f, 0.0f, startMs + foleys::LevelMeterSource::peakHoldMs);
    EXPECT_TRUE (meter.refresh());
    EXPECT_FALSE (meter.getView().lanes[1].clipping);
}
