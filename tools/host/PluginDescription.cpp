#include "tools/host/PluginDescription.h"

namespace
{
constexpr int maxTextLength = 64;

juce::String fourCharacterCode (int code)
{
    juce::String text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text << (char) ((code >> shift) & 0xff);
    return text;
}

bool supportsLayout (const juce::AudioProcessor& processor, const juce::AudioChannelSet& channels)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channels);
    layout.outputBuses.add (channels);
    return processor.checkBusesLayoutSupported (layout);
}

juce::String describeParameter (int index, juce::AudioProcessorParameter& parameter)
{
    const auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (&parameter);
    const auto value = parameter.getValue();

    juce::String line;
    line << "  " << juce::String (index).paddedLeft (' ', 2) << "  "
         << (withID != nullptr ? withID->paramID : juce::String ("?")).paddedRight (' ', 7)
         << "  " << ("\"" + parameter.getName (maxTextLength) + "\"").paddedRight (' ', 14)
         << "  default " << juce::String (parameter.getDefaultValue(), 4)
         << "  value " << juce::String (value, 4)
         << "  text \"" << parameter.getText (value, maxTextLength) << "\"";

    if (parameter.getLabel().isNotEmpty())
        line << "  unit \"" << parameter.getLabel() << "\"";

    if (parameter.getNumSteps() == juce::AudioProcessor::getDefaultNumParameterSteps())
        line << "  continuous";
    else
        line << "  steps " << parameter.getNumSteps();
    return line;
}
} // namespace

juce::String describePlugin (juce::AudioProcessor& processor)
{
    juce::StringArray layouts;
    if (supportsLayout (processor, juce::AudioChannelSet::mono()))
        layouts.add ("mono");
    if (supportsLayout (processor, juce::AudioChannelSet::stereo()))
        layouts.add ("stereo");

    juce::String text;
    text << "name: " << processor.getName() << "\n"
         << "manufacturer: " << JucePlugin_Manufacturer << "\n"
         << "version: " << JucePlugin_VersionString << "\n"
         << "codes: " << fourCharacterCode (JucePlugin_ManufacturerCode) << " " << fourCharacterCode (JucePlugin_PluginCode) << "\n"
         << "layouts: " << (layouts.isEmpty() ? juce::String ("none") : layouts.joinIntoString (", ")) << "\n"
         << "latency: " << processor.getLatencySamples() << " samples\n"
         << "tail: " << processor.getTailLengthSeconds() << " s\n"
         << "midi: " << (processor.acceptsMidi() ? "in " : "") << (processor.producesMidi() ? "out" : "")
         << (processor.acceptsMidi() || processor.producesMidi() ? "" : "none") << "\n"
         << "programs: " << processor.getNumPrograms() << "\n"
         << "editor: " << (processor.hasEditor() ? "yes" : "no") << "\n";

    const auto& parameters = processor.getParameters();
    text << "parameters: " << parameters.size() << "\n";
    for (int i = 0; i < parameters.size(); ++i)
        text << describeParameter (i, *parameters[i]) << "\n";

    return text;
}
