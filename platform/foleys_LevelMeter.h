#pragma once

#include "platform/foleys_LevelMeterSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace foleys
{

// The meter's level scale: dBFS from minDb at the bottom to maxDb at the top, linear in dB.
struct LevelMeterScale
{
    static constexpr float minDb = -60.0f;
    static constexpr float maxDb = 0.0f;
    static constexpr float tickStepDb = 10.0f;
    static constexpr float middleColourDb = -12.0f; // where the bar gradient passes its middle colour

    // Height of a level (linear gain) as a proportion of the scale, 0 at or below minDb, 1 at or above maxDb.
    static float proportionOf (float gain) noexcept;
    static float proportionOfDb (float db) noexcept;
};

// What one paint shows, in the meter's own pixels.
struct LevelMeterView
{
    struct Lane
    {
        juce::Rectangle<int> area;
        int rmsTop = 0;  // top edge of the RMS bar; area.getBottom() when silent
        int peakTop = 0; // top edge of the held peak line; area.getBottom() when silent
        bool clipping = false;

        bool operator== (const Lane& other) const noexcept
        {
            return area == other.area && rmsTop == other.rmsTop && peakTop == other.peakTop && clipping == other.clipping;
        }
        bool operator!= (const Lane& other) const noexcept { return ! operator== (other); }
    };

    struct Tick
    {
        int y = 0;
        int db = 0;
    };

    juce::Rectangle<int> bounds;
    juce::Rectangle<int> scaleArea; // empty when the meter is too narrow for labels
    std::array<Lane, LevelMeterSource::maxChannels> lanes {};
    int numLanes = 0;
    std::vector<Tick> ticks;
};

class LevelMeterLookAndFeel : public juce::LookAndFeel_V4
{
public:
    enum ColourIds
    {
        textColourId = 0x2200001,
        ticksColourId = 0x2200004,
        backgroundColourId = 0x2200006,
        clipBackgroundColourId = 0x2200007, // a lane's background while its held peak is above full scale
        barOutlineColourId = 0x2200009,
        barBackgroundColourId = 0x220000a,
        barLowColourId = 0x220000e,
        barMiddleColourId = 0x220000f,
        barTopColourId = 0x2200010
    };

    static constexpr int peakLineHeight = 2;
    static constexpr float labelFontHeight = 10.0f;

    LevelMeterLookAndFeel();

    virtual void drawMeter (juce::Graphics& g, const LevelMeterView& view);

private:
    void fillIfVisible (juce::Graphics& g, juce::Rectangle<int> area, int colourId);
    juce::ColourGradient barGradient (juce::Rectangle<int> lane) const;

    JUCE_DECLARE_NON_COPYABLE (LevelMeterLookAndFeel)
};

// Vertical bars, one per channel of its source: the RMS level with the held peak as a thin line
// above it. Redraws itself on its own timer, and only when a drawn pixel moved. Not opaque: with
// the background colours transparent, only the bars cover what lies behind.
class LevelMeter : public juce::Component, private juce::Timer
{
public:
    static constexpr int refreshIntervalMs = 40;
    static constexpr int laneGap = 2;
    static constexpr int scaleWidth = 24;
    static constexpr int minLaneWidthBesideScale = 12;

    LevelMeter();
    ~LevelMeter() override;

    // The source is not owned and must outlive the meter, or be replaced by nullptr first.
    void setMeterSource (LevelMeterSource* source);
    LevelMeterSource* getMeterSource() const noexcept { return meterSource; }

    // Reads the source and repaints when the picture changed; returns whether it repainted.
    bool refresh();

    // The picture of the last refresh, which paint() draws.
    const LevelMeterView& getView() const noexcept { return view; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    void timerCallback() override;
    void layOut();
    bool readLanes();
    LevelMeterLookAndFeel& meterLookAndFeel();

    LevelMeterSource* meterSource = nullptr;
    LevelMeterView view;
    std::unique_ptr<LevelMeterLookAndFeel> fallbackLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};

} // namespace foleys
