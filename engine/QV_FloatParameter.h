#pragma once

#include <atomic>
#include <juce_audio_processors/juce_audio_processors.h>

class BrasswickAudioProcessor;

// A host parameter holding one normalised value with its own range, unit and text conversions.
// The value and the flags are atomics: host automation, the editor and the audio thread all
// touch them without a lock.
class QV_FloatParameterBase : public juce::AudioProcessorParameterWithID
{
public:
    QV_FloatParameterBase (const juce::String& parameterID,
                           const juce::String& parameterName,
                           const juce::NormalisableRange<float>& parameterRange,
                           const juce::String& parameterUnit,
                           float defaultInUnits,
                           bool isSwitchParameter);

    float getValue() const override { return value.load (std::memory_order_relaxed); }
    float getDefaultValue() const override { return range.convertTo0to1 (defaultValue); }
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override { return {}; }
    int getNumSteps() const override;
    bool isDiscrete() const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    bool isMetaParameter() const override { return false; }

    float getDenormalisedValue() const { return range.convertFrom0to1 (getValue()); }
    float convertFrom0to1 (float proportion) const { return range.convertFrom0to1 (proportion); }
    int getIntValue() const { return juce::roundToInt (getDenormalisedValue()); }

    const float defaultValue;
    std::atomic<float> value { 0.0f };
    const juce::String name;
    const juce::String unit;
    const juce::NormalisableRange<float> range;
    std::atomic<bool> locked { false };
    std::atomic<bool> unlockAllRequested { false };
    bool randomisable = true;
    // Raised when setValue stored another value than it was given; the processor tells the
    // parameter's listeners the stored one from the message thread.
    std::atomic<bool> correctionPending { false };

protected:
    // Two steps, discrete, texts "On"/"Off".
    bool isSwitch() const noexcept { return switchRole; }

private:
    const bool switchRole;
};

class QV_NewFloatParameter final : public QV_FloatParameterBase
{
public:
    QV_NewFloatParameter (BrasswickAudioProcessor& owner,
                          const juce::String& parameterID,
                          const juce::String& parameterName,
                          const juce::NormalisableRange<float>& parameterRange,
                          const juce::String& parameterUnit,
                          float defaultInUnits,
                          bool isSwitchParameter);

    // Stores the value within 0..1 (NaN as the default) and tells the owner; real-time safe.
    void setValue (float newValue) override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;

    // Circuit index that a normalised "MODS" value selects: truncated toward zero, within 0..11.
    static int circuitIndexFor (const juce::NormalisableRange<float>& range, float normalisedValue);

private:
    enum class Role { plain, power, circuit };

    BrasswickAudioProcessor& owner;
    const Role role;
};
