#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace guitest
{
// The editor's theme colours, as the tests expect to see them (the code takes its own from the
// palette).
constexpr juce::uint32 cream = 0xfff0e9de;
constexpr juce::uint32 darkGrey = 0xff3f3f3f;
constexpr juce::uint32 creamF2 = 0xf2f0e9de;
constexpr juce::uint32 darkGreyF2 = 0xf23f3f3f;

// A transparent ARGB image of the given size with `draw` run into it.
juce::Image drawInto (int width, int height, const std::function<void (juce::Graphics&)>& draw);

// A snapshot of a component with its current bounds, drawn without any display.
juce::Image snapshot (juce::Component&);

// Channels equal within `tolerance` (unpremultiplied, as getPixelAt returns them).
bool sameColour (juce::Colour actual, juce::Colour expected, int tolerance = 2);

// The colour expected where `top` is drawn over `bottom`.
juce::Colour over (juce::Colour top, juce::Colour bottom);

// The rectangle holding every pixel with alpha above `minAlpha`; empty when there is none.
juce::Rectangle<int> inkBounds (const juce::Image&, int minAlpha = 40);

// The highest alpha in an area of the image.
int maxAlpha (const juce::Image&, juce::Rectangle<int> area);

bool imagesEqual (const juce::Image&, const juce::Image&);

// The outline of a line of text in a font, from its typeface: pen at x = 0, baseline at y = 0.
juce::Rectangle<float> textInk (const juce::Font&, const juce::String&);
} // namespace guitest

// Lets gtest print colours in failures.
namespace juce
{
void PrintTo (const Colour&, std::ostream*);
}
