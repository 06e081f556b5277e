#include "engine/QV_FloatParameter.h"

#include "engine/BrasswickAudioProcessor.h"
#include "engine/dsp/CircuitNames.h"
#include "services/UntrustedText.h"

#include <cmath>
#include <limits>

QV_FloatParameterBase::QV_FloatParameterBase (const juce::String& parameterID,
                                              const juce::String& parameterName,
                                              const juce::NormalisableRange<float>& parameterRange,
                                              const juce::String& parameterUnit,
                                              float defaultInUnits,
                                              bool isSwitchParameter)
    : juce::AudioProcessorParameterWithID (juce::ParameterID { parameterID, 1 }, parameterName),
      defaultValue (defaultInUnits),
      name (parameterName),
      unit (parameterUnit),
      range (parameterRange),
      switchRole (isSwitchParameter)
{
}

juce::String QV_FloatParameterBase::getName (int) const
{
    return name;
}

int QV_FloatParameterBase::getNumSteps() const
{
    return isSwitch() ? 2 : juce::AudioProcessor::getDefaultNumParameterSteps();
}

bool QV_FloatParameterBase::isDiscrete() const
{
    return isSwitch();
}

juce::String QV_FloatParameterBase::getText (float normalisedValue, int) const
{
    if (isSwitch())
        return normalisedValue != 0.0f ? "On" : "Off";

    return juce::String (range.convertFrom0to1 (normalisedValue), 1) + " " + unit;
}

//==============================================================================
QV_NewFloatParameter::QV_NewFloatParameter (BrasswickAudioProcessor& ownerToUse,
                                            const juce::String& parameterID,
                                            const juce::String& parameterName,
                                            const juce::NormalisableRange<float>& parameterRange,
                                            const juce::String& parameterUnit,
                                            float defaultInUnits,
                                            bool isSwitchParameter)
    : QV_FloatParameterBase (parameterID, parameterName, parameterRange, parameterUnit, defaultInUnits,
                             isSwitchParameter),
      owner (ownerToUse),
      role (parameterID == "POWER" ? Role::power : parameterID == "MODS" ? Role::circuit : Role::plain)
{
}

int QV_NewFloatParameter::circuitIndexFor (const juce::NormalisableRange<float>& r, float normalisedValue)
{
    // A NaN would survive the range's clamp, and converting it to int is undefined.
    const auto proportion = std::isnan (normalisedValue) ? 0.0f : juce::jlimit (0.0f, 1.0f, normalisedValue);
    const auto index = static_cast<int> (r.convertFrom0to1 (proportion));
    return juce::jlimit (0, tallowfen::numCircuits - 1, index);
}

void QV_NewFloatParameter::setValue (float newValue)
{
    // Every way in ends here: host automation of any format, scripts, the editor, documents. A
    // value beyond either end would go straight into the gains; NaN has no nearer end, so it
    // takes the default, as a document's value that is not a number does.
    const auto usable = std::isnan (newValue) ? getDefaultValue() : juce::jlimit (0.0f, 1.0f, newValue);
    value.store (usable, std::memory_order_relaxed);

    if (usable != newValue)
        correctionPending.store (true, std::memory_order_release);

    if (role == Role::power)
        owner.powerTarget.store (usable, std::memory_order_relaxed);
    else if (role == Role::circuit)
        owner.requestedCircuit.store (circuitIndexFor (range, usable), std::memory_order_relaxed);

    owner.noteParameterSet();
}

juce::String QV_NewFloatParameter::getText (float normalisedValue, int maximumStringLength) const
{
    if (role == Role::circuit)
        return tallowfen::circuitNames[(size_t) circuitIndexFor (range, normalisedValue)];

    return QV_FloatParameterBase::getText (normalisedValue, maximumStringLength);
}

float QV_NewFloatParameter::getValueForText (const juce::String& text) const
{
    if (role == Role::circuit)
    {
        const auto wanted = text.trim();

        for (int index = 0; index < tallowfen::numCircuits; ++index)
        {
            if (wanted.equalsIgnoreCase (tallowfen::circuitNames[(size_t) index]))
            {
                // The smallest value whose truncation selects this circuit.
                auto normalised = static_cast<float> (index) / static_cast<float> (tallowfen::numCircuits - 1);
                while (circuitIndexFor (range, normalised) < index)
                    normalised = std::nextafter (normalised, 2.0f);
                return normalised;
            }
        }

        return 0.0f;
    }

    const auto trimmed = text.trim();

    if (isSwitch())
    {
        if (trimmed.equalsIgnoreCase ("On"))
            return 1.0f;
        if (trimmed.equalsIgnoreCase ("Off"))
            return 0.0f;
    }

    auto number = UntrustedText::leadingDouble (trimmed);

    if (! number.has_value())
    {
        // Digits beyond what double holds are still a number: the range's end on their side.
        // "nan" and "inf" are not, and a host would save a value that cannot be read back.
        const auto digits = trimmed.trimCharactersAtStart ("+-");
        if (! (digits.startsWithChar ('.') || juce::CharacterFunctions::isDigit (digits[0])))
            return getValue();
        number = trimmed.startsWithChar ('-') ? -std::numeric_limits<double>::max()
                                              : std::numeric_limits<double>::max();
    }

    const auto clamped = juce::jlimit ((double) range.start, (double) range.end, *number);
    return range.convertTo0to1 (static_cast<float> (clamped));
}
