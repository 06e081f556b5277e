#pragma once

#include <memory>

#include <juce_core/juce_core.h>

// The one reader of XML that comes from outside the running program: state chunks, preset files,
// the settings file and the news file. A streaming parser that validates UTF-8 and never recurses
// builds the element tree under caps; documents with a DTD or entity declarations are refused, as
// are references to entities other than the five predefined ones and character references.
// Processing instructions and comments are skipped. Nothing outside the given bytes or file is
// ever read.
namespace UntrustedXml
{
inline constexpr size_t maxBytes = 1 << 20;
inline constexpr int maxDepth = 16;
inline constexpr int maxElements = 4096; // elements and text elements together
inline constexpr int maxAttributesPerElement = 256;

// The document's root element; nullptr when the bytes are refused or are not one well-formed
// document within the caps. Text between elements that is only blanks is dropped.
std::unique_ptr<juce::XmlElement> parse (const void* data, size_t numBytes);

// Reads a regular file (see RegularFile) in pieces as it parses, so that no more than maxBytes
// are ever read from it; nullptr for anything else.
std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

// Text as this reader reads it back once the framework's writer has put it in an attribute:
// bytes that are not UTF-8 and characters that XML 1.0 cannot carry (controls other than tab,
// line feed and carriage return, U+FFFE, U+FFFF) each become U+FFFD. Writers pass names through
// this, so that nothing they write is refused when read.
juce::String carriable (const juce::String& text);

// Whether the text reads back exactly as it is (byte for byte).
bool canCarry (const juce::String& text);
} // namespace UntrustedXml
