#include "support/gui/ControlTestSupport.h"

namespace controltest
{

juce::MouseEvent mouseEvent (juce::Component& component, juce::ModifierKeys mods, juce::Point<float> position,
                             juce::Time eventTime, int numberOfClicks)
{
    if (position.x < 0.0f)
        position = component.getLocalBounds().getCentre().toFloat();

    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, eventTime, position, eventTime, numberOfClicks, false);
}

juce::MouseEvent dragEvent (juce::Component& component, juce::ModifierKeys mods, juce::Point<float> from,
                            juce::Point<float> to, juce::Time downTime)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), to, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, downTime + juce::RelativeTime::milliseconds (50), from,
                             downTime, 1, true);
}

juce::Image numberedFilmStrip (int numFrames, int frameWidth, int frameHeight)
{
    juce::Image strip (juce::Image::ARGB, frameWidth, frameHeight * numFrames, true);
    juce::Graphics g (strip);

    for (int frame = 0; frame < numFrames; ++frame)
    {
        g.setColour (juce::Colour (static_cast<juce::uint8> (frame), static_cast<juce::uint8> (255 - frame),
                                   static_cast<juce::uint8> (7)));
        g.fillRect (0, frame * frameHeight, frameWidth, frameHeight);
    }

    return strip;
}

juce::Colour pixelAt (juce::Component& component, int x, int y)
{
    const auto snapshot = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    return snapshot.getPixelAt (x, y);
}

int shownFrame (juce::Component& control)
{
    const auto centre = control.getLocalBounds().getCentre();
    return pixelAt (control, centre.x, centre.y).getRed();
}

void SliderEvents::sliderValueChanged (juce::Slider* slider)
{
    events.push_back ("value " + juce::String (slider->getValue(), 4));
}

juce::MouseWheelDetails wheelDelta (float deltaY, float deltaX)
{
    juce::MouseWheelDetails wheel;
    wheel.deltaX = deltaX;
    wheel.deltaY = deltaY;
    wheel.isReversed = false;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    return wheel;
}

} // namespace controltest
