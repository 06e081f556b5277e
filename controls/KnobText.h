#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/QV_FloatParameter.h"

namespace corvane::knobText
{
// A knob works on its parameter's normalised value; its texts are the parameter's own (value with
// unit, at most two characters asked for). Without a parameter the slider's own conversions apply.
juce::String fromValue (juce::Slider& knob, const QV_FloatParameterBase* parameter, double normalisedValue);
double toValue (juce::Slider& knob, const QV_FloatParameterBase* parameter, const juce::String& text);
} // namespace corvane::knobText
