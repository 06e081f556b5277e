/*
 * Converts linear levels to heights on a dB scale and draws the meter from a cached
 * LevelMeterView. LevelMeter polls its source on a timer. refresh re-lays out the meter when the
 * channel count changes, and readLanes turns levels into pixel edges, reporting whether any edge
 * moved. Because readLanes uses the lane areas and numLanes, layOut must run before it. paint only
 * hands the view to the look-and-feel's drawMeter, falling back to a private default
 * look-and-feel.
 */
#include "platform/foleys_LevelMeter.h"

#include <cmath>

namespace foleys
{

float LevelMeterScale::proportionOfDb (float db) noexcept
{
    // For example, -30 dB gives (-30 + 60) / 60 = 0.5, and -70 dB clamps to 0.
    return juce::jlimit (0.0f, 1.0f, (db - minDb) / (maxDb - minDb));
}

float LevelMeterScale::proportionOf (float gain) noexcept
{
    // The negated test catches zero, negative gains and NaN, since NaN > 0 is false.
    if (! (gain > 0.0f))
        return 0.0f;

    // A gain of 0.1 gives -20 dB, which maps to 40 / 60, about 0.667.
    return proportionOfDb (20.0f * std::log10 (gain));
}

namespace
{
int topOfProportion (juce::Rectangle<int> lane, float proportion) noexcept
{
    // Proportion 0 gives the bottom edge. With a height of 120, proportion 0.5 gives bottom - 60.
    return lane.getBottom() - juce::roundToInt (proportion * (float) lane.getHeight());
}
} // namespace

//==============================================================================
LevelMeterLookAndFeel::LevelMeterLookAndFeel()
{
    setColour (textColourId, juce::Colour (0xffc8c8c8));
    setColour (ticksColourId, juce::Colour (0xff5a5a5a));
    setColour (backgroundColourId, juce::Colour (0xff1c1c1c));
    setColour (clipBackgroundColourId, juce::Colour (0xff5c1412));
    setColour (barOutlineColourId, juce::Colour (0xff3c3c3c));
    setColour (barBackgroundColourId, juce::Colour (0xff0c0c0c));
    setColour (barLowColourId, juce::Colour (0xff2f9e36));
    setColour (barMiddleColourId, juce::Colour (0xffd8c048));
    setColour (barTopColourId, juce::Colour (0xffc8302c));
}

void LevelMeterLookAndFeel::fillIfVisible (juce::Graphics& g, juce::Rectangle<int> area, int colourId)
{
    const auto colour = findColour (colourId);
    // A transparent colour leaves whatever lies behind visible, since the meter is not opaque.
    if (colour.isTransparent() || area.isEmpty())
        return;

    g.setColour (colour);
    g.fillRect (area);
}

juce::ColourGradient LevelMeterLookAndFeel::barGradient (juce::Rectangle<int> lane) const
{
    // Fixed to the lane, so a level always has the same colour whatever the bar's height.
    juce::ColourGradient gradient (findColour (barLowColourId), 0.0f, (float) lane.getBottom(),
                                   findColour (barTopColourId), 0.0f, (float) lane.getY(), false);
    // -12 dB lies at 48 / 60 = 0.8 of the way from the bottom colour to the top colour.
    gradient.addColour (LevelMeterScale::proportionOfDb (LevelMeterScale::middleColourDb), findColour (barMiddleColourId));
    return gradient;
}

void LevelMeterLookAndFeel::drawMeter (juce::Graphics& g, const LevelMeterView& view)
{
    fillIfVisible (g, view.bounds, backgroundColourId);

    const auto ticks = findColour (ticksColourId);
    const auto outline = findColour (barOutlineColourId);

    for (int i = 0; i < view.numLanes; ++i)
    {
        const auto& lane = view.lanes[(size_t) i];
        const auto area = lane.area;
        if (area.isEmpty())
            continue;

        // clipping is set while the held peak is above 1.0.
        fillIfVisible (g, area, lane.clipping ? clipBackgroundColourId : barBackgroundColourId);

        g.setGradientFill (barGradient (area));
        // The fill spans from rmsTop to the bottom; a silent lane has rmsTop at the bottom, so its
        // bar has no height.
        g.fillRect (area.withTop (lane.rmsTop));
        // The peak line is drawn only above the bottom edge, and its height is cut at the bottom:
        // peakTop at bottom - 1 gives a 1-pixel line.
        if (lane.peakTop < area.getBottom())
            g.fillRect (area.withTop (lane.peakTop).withHeight (juce::jmin (peakLineHeight, area.getBottom() - lane.peakTop)));

        if (! ticks.isTransparent())
        {
            g.setColour (ticks);
            for (const auto& tick : view.ticks)
                if (tick.y > area.getY() && tick.y < area.getBottom())
                    g.fillRect (area.getX(), tick.y, area.getWidth(), 1);
        }

        if (! outline.isTransparent())
        {
            g.setColour (outline);
            g.drawRect (area, 1);
        }
    }

    const auto text = findColour (textColourId);
    if (view.scaleArea.isEmpty() || text.isTransparent() || view.ticks.size() < 2)
        return;

    const int labelHeight = juce::roundToInt (labelFontHeight);
    // Labels are drawn only when adjacent ticks are at least one label height apart, so they never
    // overlap. The first pair stands for all pairs, since the ticks are evenly stepped.
    if (std::abs (view.ticks[1].y - view.ticks[0].y) < labelHeight)
        return;

    g.setColour (text);
    g.setFont (labelFontHeight);
    for (const auto& tick : view.ticks)
        g.drawText (juce::String (tick.db), view.scaleArea.getX(), tick.y - labelHeight / 2, view.scaleArea.getWidth() - 3,
                    labelHeight, juce::Justification::centredRight, false);
}

//==============================================================================
LevelMeter::LevelMeter()
{
    // Not opaque, so the parent paints what transparent colours leave visible.
    setOpaque (false);
}

LevelMeter::~LevelMeter()
{
    // Stops polling before the members the callback reads are destroyed.
    stopTimer();
}

void LevelMeter::setMeterSource (LevelMeterSource* source)
{
    meterSource = source;
    // Lays out, then reads, because readLanes needs the new numLanes and lane areas.
    layOut();
    readLanes();
    repaint();

    if (meterSource != nullptr)
        startTimer (refreshIntervalMs);
    else
        stopTimer();
}

void LevelMeter::timerCallback()
{
    refresh();
}

bool LevelMeter::refresh()
{
    // A missing source counts as zero channels.
    const int channels = meterSource != nullptr ? meterSource->getNumChannels() : 0;

    bool changed = false;
    if (channels != view.numLanes)
    {
        layOut();
        changed = true;
    }

    // readLanes is called first, so a layout change cannot short-circuit it away.
    changed = readLanes() || changed;

    if (changed)
        repaint();

    return changed;
}

void LevelMeter::layOut()
{
    view.bounds = getLocalBounds();
    // Clamped so every lane index stays inside the fixed lanes array.
    view.numLanes = meterSource != nullptr ? juce::jlimit (0, LevelMeterSource::maxChannels, meterSource->getNumChannels()) : 0;
    view.scaleArea = {};
    view.ticks.clear();
    view.lanes = {};

    if (view.numLanes == 0)
        return;

    auto area = view.bounds;
    // Decided for the full channel count, so a mono source keeps the same layout.
    if (area.getWidth() >= scaleWidth + LevelMeterSource::maxChannels * minLaneWidthBesideScale)
    {
        // Room for the top and bottom labels, which are centred on the scale's ends.
        area.reduce (0, juce::roundToInt (LevelMeterLookAndFeel::labelFontHeight) / 2);
        view.scaleArea = area.removeFromLeft (scaleWidth);
    }

    // Example: width 100, two lanes, gap 2 gives barsWidth 98. Lane 0 spans 0 to 49, and lane 1
    // spans 49 to 98, shifted right by one gap. The integer division spreads any remainder across
    // the lanes.
    const int barsWidth = juce::jmax (0, area.getWidth() - laneGap * (view.numLanes - 1));
    for (int i = 0; i < view.numLanes; ++i)
    {
        const int left = i * barsWidth / view.numLanes;
        const int right = (i + 1) * barsWidth / view.numLanes;
        auto& lane = view.lanes[(size_t) i];
        lane.area = { area.getX() + left + i * laneGap, area.getY(), right - left, area.getHeight() };
        // A new lane starts silent, with both edges at its bottom.
        lane.rmsTop = lane.peakTop = lane.area.getBottom();
    }

    // (0 + 60) / 10 + 1 gives 7 ticks, at 0, -10 and so on down to -60. lround absorbs float error
    // in the quotient.
    const int numTicks = (int) std::lround ((LevelMeterScale::maxDb - LevelMeterScale::minDb) / LevelMeterScale::tickStepDb) + 1;
    for (int i = 0; i < numTicks; ++i)
    {
        const float db = LevelMeterScale::maxDb - (float) i * LevelMeterScale::tickStepDb;
        // Positioned within the area left after the scale, which has the same top and height as
        // the lanes.
        view.ticks.push_back ({ topOfProportion (area, LevelMeterScale::proportionOfDb (db)), juce::roundToInt (db) });
    }
}

bool LevelMeter::readLanes()
{
    bool changed = false;

    for (int i = 0; i < view.numLanes; ++i)
    {
        auto& lane = view.lanes[(size_t) i];
        // meterSource is non-null here, because layOut sets numLanes to 0 whenever it is null.
        const float peak = meterSource->getMaxLevel (i);

        auto next = lane;
        next.rmsTop = topOfProportion (lane.area, LevelMeterScale::proportionOf (meterSource->getRMSLevel (i)));
        next.peakTop = topOfProportion (lane.area, LevelMeterScale::proportionOf (peak));
        next.clipping = peak > 1.0f;

        // A repaint is asked for only when an edge or the clip state moved; level changes smaller
        // than a pixel do not redraw.
        if (next != lane)
        {
            lane = next;
            changed = true;
        }
    }

    return changed;
}

void LevelMeter::paint (juce::Graphics& g)
{
    meterLookAndFeel().drawMeter (g, view);
}

void LevelMeter::resized()
{
    layOut();
    readLanes();
    repaint();
}

void LevelMeter::lookAndFeelChanged()
{
    repaint();
}

LevelMeterLookAndFeel& LevelMeter::meterLookAndFeel()
{
    // A meter look-and-feel installed on the component or an ancestor is used as it is.
    if (auto* own = dynamic_cast<LevelMeterLookAndFeel*> (&getLookAndFeel()))
        return *own;

    // Drawn with the default colours until a meter look-and-feel is given.
    if (fallbackLookAndFeel == nullptr)
        fallbackLookAndFeel = std::make_unique<LevelMeterLookAndFeel>();

    // Created once on first use and kept for later paints.
    return *fallbackLookAndFeel;
}

} // namespace foleys
