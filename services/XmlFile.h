#pragma once

#include <juce_core/juce_core.h>

// How the plug-in writes its XML files (settings, news file, preset files): the framework's default
// text format, through a temporary file beside the target (the file a link leads to) that then
// replaces it, so that a target is either left as it was or replaced whole.
namespace XmlFile
{
// A finite number as text that reads back as exactly the same double: the framework's form where
// that does (0.5, 1.0, 1e-07), otherwise the shortest decimal that does (0.30000000000000004,
// 1.7976931348623157e+308).
juce::String numberText (double value);

// The element as the writer puts it in a file: declaration, UTF-8, the default text format.
juce::MemoryBlock textOf (const juce::XmlElement& element);

// Replaces the target with the bytes, keeping what the user set on it: a link stays a link and
// the file at the end of its chain is replaced, and the file keeps its permission bits. A target
// whose mode bits allow no writing is not replaced, whoever runs this; nor is a folder, or a link
// to anything but a file or nothing. The temporary file has a short name of its own, so that any
// target whose name the system takes can be written, and is always a new file. False when nothing
// was replaced; the target is then as it was.
bool replaceWith (const juce::File& target, const juce::MemoryBlock& bytes);

// textOf written with replaceWith.
bool write (const juce::XmlElement& element, const juce::File& target);
} // namespace XmlFile
