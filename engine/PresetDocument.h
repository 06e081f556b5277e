#pragma once

#include <array>
#include <optional>

#include <juce_core/juce_core.h>

#include "engine/ParameterTable.h"

inline constexpr const char* presetDocumentTag = "Tallowfen_Preset";
inline constexpr const char* productVersionText = "1.2.1";

// Part `index` (0 major, 1 minor, 2 revision) of the version text; 0 when missing.
int getVersionPart (int index);

// The "Tallowfen_Preset" element: host state and preset files. This maps the element to values
// and back; the processor decides what to apply.
namespace PresetDocument
{
// The reader applies the host-only attributes only this long after a host restore.
inline constexpr juce::uint32 hostRestoreWindowMs = 200;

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
    int width = 0;  // 0 when missing or not a number
    int height = 0;
    float isHQ = 0.0f; // 0 when missing
};

// Attribute name of a parameter: its name without blanks.
juce::String attributeName (int parameterIndex);

void write (const Contents& contents, juce::XmlElement& xml);
Read read (const juce::XmlElement& xml);

// Parses a preset file without following external references; null when unreadable or not
// well-formed (the framework's parser would hand back half a document).
std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

// The framework's XML-to-binary wrapping read back, but null for a truncated or broken text.
std::unique_ptr<juce::XmlElement> parseStateChunk (const void* data, int sizeInBytes);
} // namespace PresetDocument
