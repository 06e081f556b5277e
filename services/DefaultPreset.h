#pragma once

#include <optional>

#include <juce_core/juce_core.h>

namespace DefaultPreset
{
inline constexpr const char* name = "00 - INIT";
inline constexpr const char* fileExtension = ".cvp";
} // namespace DefaultPreset

// The preset an instance loads at start: a regular file "00 - INIT.cvp" lying directly inside one
// of the direct subfolders of the presets folder (name compared case-sensitively), the first one in
// the order the file system lists them. Files in the presets folder itself or deeper are not seen.
std::optional<juce::File> findDefaultPreset (const juce::String& presetsPath);
