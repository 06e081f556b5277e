#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::filmstrip
{

// A film strip holds numFrames pictures of equal height stacked top to bottom; a control shows
// the one that its value selects. Shared by the photographic knobs and the LED.

// Frame for a position 0..1 along the control's range: a single-precision product truncated
// toward zero, so the last frame shows only at the very top.
int frameFor (int numFrames, double proportion);

// Height of one frame; 0 for a null image.
int frameHeightOf (const juce::Image& strip, int numFrames);

// Draws one frame scaled into the area; nothing for an empty frame size.
void drawFrame (juce::Graphics&, const juce::Image& strip, int frame, int frameWidth, int frameHeight,
                juce::Rectangle<int> area);

} // namespace corvane::filmstrip
