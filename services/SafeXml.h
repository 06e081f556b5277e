#pragma once

#include <memory>

#include <juce_core/juce_core.h>

namespace SafeXml
{
inline constexpr juce::int64 maxFileBytes = 1 << 20;
inline constexpr int maxDepth = 16;

// Parses one of the plug-in's own small XML files. Refused (nullptr) when the file is larger
// than maxFileBytes, declares a DTD or entities, nests deeper than maxDepth, is cut short or does
// not parse;
// nothing outside the file is ever read.
std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

// Same rules for a text already in memory.
std::unique_ptr<juce::XmlElement> parseText (const juce::String& text);
} // namespace SafeXml
