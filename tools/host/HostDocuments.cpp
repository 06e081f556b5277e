#include "tools/host/HostDocuments.h"

#include "engine/PresetDocument.h"
#include "services/RegularFile.h"

namespace
{
juce::String quoted (const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}
} // namespace

// Both documents go through the processor's own reader, so the host never reads more of them, or
// anything else, than the plug-in would.
juce::Result readStateFile (const juce::File& file, juce::MemoryBlock& state)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("state file not found: " + quoted (file));

    // A FIFO or a device would make the host wait or read without end.
    if (! RegularFile::isRegular (file))
        return juce::Result::fail ("state file is not a regular file: " + quoted (file));

    if (! RegularFile::readAll (file, (size_t) PresetDocument::maxStateChunkBytes, state))
        return juce::Result::fail ("state file is too large to be Tallowfen state or cannot be read: " + quoted (file));

    const auto xml = PresetDocument::parseStateChunk (state.getData(), (int) state.getSize());
    if (xml == nullptr || ! xml->hasTagName (presetDocumentTag))
        return juce::Result::fail ("state file does not hold Tallowfen state: " + quoted (file));

    return juce::Result::ok();
}

juce::Result checkPresetFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("preset file not found: " + quoted (file));

    if (! RegularFile::isRegular (file))
        return juce::Result::fail ("preset file is not a regular file: " + quoted (file));

    const auto xml = PresetDocument::parseFile (file);
    if (xml == nullptr || ! xml->hasTagName (presetDocumentTag))
        return juce::Result::fail ("preset file does not hold a Tallowfen preset: " + quoted (file));

    return juce::Result::ok();
}
