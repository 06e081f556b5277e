#pragma once

#include <cstdlib>

#include "engine/PresetDocument.h"
#include "services/PluginSettings.h"
#include "services/UntrustedXml.h"
#include "services/XmlFile.h"

// What the plug-in writes must always read back as it was written: a document written from what
// was read stays within its bound, parses again and gives the same values, or the harness stops
// as on any other finding.
inline void findingIf (bool wrong)
{
    if (wrong)
        std::abort();
}

inline std::unique_ptr<juce::XmlElement> expectReadable (const juce::MemoryBlock& text, size_t maxBytes)
{
    auto root = text.getSize() <= maxBytes ? UntrustedXml::parse (text.getData(), text.getSize()) : nullptr;
    findingIf (root == nullptr);
    return root;
}

// The document the processor writes after reading one (the name as the processor keeps it, every
// field present), in the bytes of the preset bar's writer.
inline void expectPresetWrittenBack (const PresetDocument::Read& read)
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
    const auto again = PresetDocument::read (*expectReadable (XmlFile::textOf (written), PresetDocument::maxDocumentBytes));

    findingIf (again.presetName != UntrustedXml::carriable (contents.presetName));
    for (size_t i = 0; i < contents.values.size(); ++i)
        findingIf (again.values[i] != contents.values[i]);
    findingIf (again.width != contents.width || again.height != contents.height || again.isHQ != contents.isHQ);
}

// A record read again from what a settings writer wrote holds what the record held.
inline void expectSameSettings (const PluginSettings& written, const PluginSettings& read)
{
    findingIf (read.presetsPath != written.presetsPath || read.samplesPath != written.samplesPath
               || read.settingsPath != written.settingsPath || read.irFilesPath != written.irFilesPath
               || read.midiMapsPath != written.midiMapsPath);
    findingIf (read.newsfeedDisabled != written.newsfeedDisabled
               || read.usingLegacyParameters != written.usingLegacyParameters || read.guiSizeSaved != written.guiSizeSaved);
    findingIf (read.savedWidth != written.savedWidth || read.savedHeight != written.savedHeight);

    // Only names the reader keeps are written, each value exactly.
    int next = 0;
    for (const auto& entry : written.customSettings)
    {
        if (entry.name.getNumBytesAsUTF8() > (size_t) SettingsFile::maxCustomNameBytes)
            continue;
        findingIf (next >= read.customSettings.size());
        findingIf (read.customSettings[next].name != entry.name || read.customSettings[next].value != entry.value);
        ++next;
    }
    findingIf (next != read.customSettings.size());
}

// The settings writers' bytes for a record read from a file (and, for the size writer, over that
// file's document): readable within their bounds, and read again, the same record.
inline void expectSettingsWrittenBack (const PluginSettings& settings, const juce::XmlElement* fileRoot)
{
    const auto readAgain = [&settings] (const juce::MemoryBlock& text, size_t maxBytes)
    {
        auto again = settings;
        again.customSettings.clearQuick();
        findingIf (SettingsFile::readDocument (again, *expectReadable (text, maxBytes))
                   != SettingsFile::DocumentKind::current);
        expectSameSettings (settings, again);
        return again;
    };

    findingIf (readAgain (SettingsFile::createText (settings), SettingsFile::maxDocumentBytes).fileSettingsVersion
               != settings.currentSettingsVersion);

    if (fileRoot != nullptr)
    {
        const auto kept = readAgain (SettingsFile::createTextKeeping (settings, *fileRoot), UntrustedXml::maxBytes);
        findingIf (kept.fileSettingsVersion != settings.currentSettingsVersion
                   && kept.fileSettingsVersion != settings.fileSettingsVersion);
    }
}
