/*
 * Converts a knob's normalised value to text and back, going through the parameter when there is
 * one.
 */
#include "controls/KnobText.h"

namespace corvane::knobText
{
juce::String fromValue (juce::Slider& knob, const QV_FloatParameterBase* parameter, double normalisedValue)
{
    // The qualified call skips virtual dispatch; an override that calls back here would otherwise
    // recurse.
    if (parameter == nullptr)
        return knob.juce::Slider::getTextFromValue (normalisedValue);

    return parameter->getText (static_cast<float> (normalisedValue), 2);
}

double toValue (juce::Slider& knob, const QV_FloatParameterBase* parameter, const juce::String& text)
{
    if (parameter == nullptr)
        return knob.juce::Slider::getValueFromText (text);

    return static_cast<double> (parameter->getValueForText (text));
}
} // namespace corvane::knobText
