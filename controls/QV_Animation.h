#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A display-only slider that shows one frame of a short film strip for its value: the LED above
// the footswitch. The mouse cannot move it. Message thread only.
class QV_Animation : public juce::Slider,
                     public juce::KeyListener
{
public:
    QV_Animation (const juce::Image& filmStrip, int numFrames);
    ~QV_Animation() override;

    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    void paint (juce::Graphics&) override;

    using juce::Slider::keyPressed;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override { return false; }

private:
    int numFrames;
    juce::Image filmStrip;
    int frameWidth;
    int frameHeight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QV_Animation)
};
