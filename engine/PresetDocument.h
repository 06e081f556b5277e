#pragma once

#include <array>
#include <optional>

#include <juce_core/juce_core.h>

#include "ProductVersion.h"
#include "engine/ParameterTable.h"
#include "services/UntrustedXml.h"

inline constexpr const char* presetDocumentTag = "Tallowfen_Preset";

// Part `index` (0 major, 1 minor, 2 revision) of the version text; 0 when missing.
int getVersionPart (int index);

// The editor's size limits; a document's editor size outside them is not applied.
namespace EditorSize
{
inline constexpr int minWidth = 466;
inline constexpr int maxWidth = 1050;
inline constexpr int minHeight = 360;
inline constexpr int maxHeight = 810;
} // namespace EditorSize

// The "Tallowfen_Preset" element: host state and preset files. This maps the element to values
// and back; the processor decides what to apply.
namespace PresetDocument
{
// The reader applies the host-only attributes only this long after a host restore.
inline constexpr juce::uint32 hostRestoreWindowMs = 200;

// A state chunk is refused whole above this size: the framework's 8-byte header, the text within
// the cap of the preset files, and the zero byte after it.
inline constexpr int maxStateChunkBytes = 8 + (int) UntrustedXml::maxBytes + 1;

// Longer preset names are cut to this many characters where they are read in. No file name is
// as long (file systems stop at 255), so a name the preset bar gives is never cut.
inline constexpr int maxPresetNameLength = 1024;

// The largest document the writer can produce: every character of the name written as a 10-byte
// reference ("&#1114111;"), and 4 KiB for the declaration, the tag and the other attributes at
// their longest (each well under 100 bytes with its line break). It must stay readable.
inline constexpr size_t maxDocumentBytes = (size_t) maxPresetNameLength * 10 + 4096;
static_assert (maxDocumentBytes < UntrustedXml::maxBytes);

// The name as it is kept: at most maxPresetNameLength characters.
juce::String boundedPresetName (const juce::String& name);

// Host state carries the editor size and "isHQ"; a preset file does not.
enum class Purpose { hostState, presetFile };

struct Contents
{
    juce::String presetName;
    std::array<float, numParameters> values {};
    bool hasHostAttributes = false;
    int width = 0;
    int height = 0;
    float isHQ = 0.0f;
};

struct Read
{
    juce::String presetName;
    std::array<int, 3> version {};
    // Normalised values in 0..1; empty where the attribute is missing or not a finite number.
    std::array<std::optional<float>, numParameters> values {};
    int width = 0;  // 0 when missing, not a number or outside the editor's limits
    int height = 0;
    float isHQ = 0.0f; // 0 when missing
};

// Attribute name of a parameter: its name without blanks.
juce::String attributeName (int parameterIndex);

void write (const Contents& contents, juce::XmlElement& xml);
Read read (const juce::XmlElement& xml);

// Parses a preset file with the reader of untrusted XML; null when unreadable, refused or not
// well-formed.
std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

// The framework's XML-to-binary wrapping read back with the reader of untrusted XML; null for a
// chunk above maxStateChunkBytes or a truncated, broken or refused text.
std::unique_ptr<juce::XmlElement> parseStateChunk (const void* data, int sizeInBytes);
} // namespace PresetDocument
