#pragma once

#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "support/TestEnvironment.h"

namespace controltest
{

// A mouse event on a component, at its centre unless a position is given.
juce::MouseEvent mouseEvent (juce::Component& component, juce::ModifierKeys mods,
                             juce::Point<float> position = { -1.0f, -1.0f },
                             juce::Time eventTime = juce::Time::getCurrentTime(), int numberOfClicks = 1);

// A drag from a press at `from` (at downTime) to `to`.
juce::MouseEvent dragEvent (juce::Component& component, juce::ModifierKeys mods, juce::Point<float> from,
                            juce::Point<float> to, juce::Time downTime);

// A film strip whose frame i is filled with the colour (i, 255 - i, 7), so a snapshot tells which
// frame a control shows.
juce::Image numberedFilmStrip (int numFrames, int frameWidth, int frameHeight);

// The frame index a control shows, read from the centre pixel of its snapshot.
int shownFrame (juce::Component& control);

// Colour at a point of a component's snapshot.
juce::Colour pixelAt (juce::Component& component, int x, int y);

// Records what a slider's listener hears, in order: "begin", "value 0.75", "end".
struct SliderEvents : juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider*) override { events.push_back ("begin"); }
    void sliderDragEnded (juce::Slider*) override { events.push_back ("end"); }

    std::vector<juce::String> events;
};

// Counts the wheel events that reach a component.
struct WheelCounter : juce::Component
{
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++count; }
    int count = 0;
};

juce::MouseWheelDetails wheelDelta (float deltaY, float deltaX = 0.0f);

} // namespace controltest
