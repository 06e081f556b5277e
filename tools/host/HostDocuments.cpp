#include "tools/host/HostDocuments.h"

namespace
{
const char* const presetDocumentTag = "Tallowfen_Preset";
constexpr juce::int64 maxStateBytes = 1 << 20; // a state chunk is a few hundred bytes

// Reaches the framework's XML-to-binary reader, which is protected inside AudioProcessor.
struct StateChunkFormat : juce::AudioProcessor
{
    using juce::AudioProcessor::getXmlFromBinary;
};

juce::String quoted (const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}
} // namespace

juce::Result readStateFile (const juce::File& file, juce::MemoryBlock& state)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("state file not found: " + quoted (file));

    if (file.getSize() > maxStateBytes)
        return juce::Result::fail ("state file is too large to be Tallowfen state: " + quoted (file));

    if (! file.loadFileAsData (state))
        return juce::Result::fail ("cannot read state file " + quoted (file));

    const auto xml = StateChunkFormat::getXmlFromBinary (state.getData(), (int) state.getSize());
    if (xml == nullptr || ! xml->hasTagName (presetDocumentTag))
        return juce::Result::fail ("state file does not hold Tallowfen state: " + quoted (file));

    return juce::Result::ok();
}

juce::Result checkPresetFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("preset file not found: " + quoted (file));

    const auto xml = juce::parseXML (file);
    if (xml == nullptr || ! xml->hasTagName (presetDocumentTag))
        return juce::Result::fail ("preset file does not hold a Tallowfen preset: " + quoted (file));

    return juce::Result::ok();
}
