#pragma once

#include <cstdlib>

#include "engine/PresetDocument.h"
#include "services/UntrustedXml.h"

// What the plug-in writes must always be readable by it: a document written from what was read
// stays within its bound and parses again, or the harness stops as on any other finding.
inline void expectReadable (const juce::XmlElement& written, size_t maxBytes)
{
    const auto text = written.toString();
    const auto bytes = text.getNumBytesAsUTF8();
    if (bytes > maxBytes || UntrustedXml::parse (text.toRawUTF8(), bytes) == nullptr)
        std::abort();
}

// The document the processor writes after reading one: the name as the processor keeps it, every
// field present.
inline void expectPresetWrittenBackReadable (const PresetDocument::Read& read)
{
    PresetDocument::Contents contents;
    contents.presetName = PresetDocument::boundedPresetName (read.presetName);
    for (size_t i = 0; i < contents.values.size(); ++i)
        contents.values[i] = read.values[i].value_or (0.0f);
    contents.hasHostAttributes = true;
    contents.width = read.width;
    contents.height = read.height;
    contents.isHQ = read.isHQ;

    juce::XmlElement written (presetDocumentTag);
    PresetDocument::write (contents, written);
    expectReadable (written, PresetDocument::maxDocumentBytes);
}
