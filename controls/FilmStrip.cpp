/*
 * Chooses the frame of a vertically stacked strip that a control's position selects, then draws
 * that slice, which starts at frame times frame height, scaled into an area.
 */
#include "controls/FilmStrip.h"

namespace corvane::filmstrip
{

int frameFor (int numFrames, double proportion)
{
    // For 128 frames at 0.5: 127 × 0.5 = 63.5, truncated to frame 63.
    const auto frame = static_cast<int> (static_cast<float> (numFrames - 1) * static_cast<float> (proportion));
    return juce::jlimit (0, juce::jmax (0, numFrames - 1), frame);
}

int frameHeightOf (const juce::Image& strip, int numFrames)
{
    return strip.isValid() && numFrames > 0 ? strip.getHeight() / numFrames : 0;
}

void drawFrame (juce::Graphics& g, const juce::Image& strip, int frame, int frameWidth, int frameHeight,
                juce::Rectangle<int> area)
{
    if (frameWidth <= 0 || frameHeight <= 0)
        return;

    g.drawImage (strip, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                 0, frame * frameHeight, frameWidth, frameHeight);
}

} // namespace corvane::filmstrip
