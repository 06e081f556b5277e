#include "engine/PresetDocument.h"

#include <cstring>
#include <limits>

#include "services/UntrustedText.h"
#include "services/UntrustedXml.h"

int getVersionPart (int index)
{
    const auto parts = juce::StringArray::fromTokens (productVersionText, ".", {});
    if (! juce::isPositiveAndBelow (index, parts.size()))
        return 0;

    const auto digits = parts[index].initialSectionContainingOnly ("0123456789");
    return digits.isEmpty() ? 0 : digits.getIntValue();
}

namespace PresetDocument
{
namespace
{
    constexpr const char* presetNameAttribute = "presetName";
    constexpr const char* versionAttributes[] = { "majorVersion", "minorVersion", "revisionVersion" };
    constexpr const char* widthAttribute = "newCurrentWidth";
    constexpr const char* heightAttribute = "newCurrentHeight";
    constexpr const char* isHQAttribute = "isHQ";

    // A damaged or hand-edited document must not put NaN or wild values into the engine.
    std::optional<float> normalisedAttribute (const juce::XmlElement& xml, const juce::String& attribute)
    {
        if (! xml.hasAttribute (attribute))
            return std::nullopt;

        const auto number = UntrustedText::leadingDouble (xml.getStringAttribute (attribute));
        if (! number.has_value())
            return std::nullopt;

        return static_cast<float> (juce::jlimit (0.0, 1.0, *number));
    }

    // An editor size outside the editor's limits, or beyond int, reads as missing (0).
    int editorSizeAttribute (const juce::XmlElement& xml, const char* attribute, int minimum, int maximum)
    {
        const auto size = UntrustedText::leadingInt (xml.getStringAttribute (attribute)).value_or (0);
        return size >= minimum && size <= maximum ? size : 0;
    }
} // namespace

juce::String boundedPresetName (const juce::String& name)
{
    return name.length() > maxPresetNameLength ? name.substring (0, maxPresetNameLength) : name;
}

juce::String attributeName (int parameterIndex)
{
    return juce::String (parameterTable[(size_t) parameterIndex].name).removeCharacters (" ");
}

void write (const Contents& contents, juce::XmlElement& xml)
{
    xml.setAttribute (presetNameAttribute, UntrustedXml::carriable (contents.presetName));

    for (int part = 0; part < 3; ++part)
        xml.setAttribute (versionAttributes[part], getVersionPart (part));

    // The framework's form of a double keeps at least 15 significant digits; a float needs 9 to
    // read back as the same float, which is all the reader takes.
    for (int i = 0; i < numParameters; ++i)
        xml.setAttribute (attributeName (i), static_cast<double> (contents.values[(size_t) i]));

    if (contents.hasHostAttributes)
    {
        xml.setAttribute (widthAttribute, contents.width);
        xml.setAttribute (heightAttribute, contents.height);
        xml.setAttribute (isHQAttribute, static_cast<double> (contents.isHQ));
    }
}

Read read (const juce::XmlElement& xml)
{
    Read document;
    document.presetName = xml.getStringAttribute (presetNameAttribute);

    for (size_t part = 0; part < 3; ++part)
        document.version[part] = UntrustedText::leadingInt (xml.getStringAttribute (versionAttributes[part])).value_or (0);

    for (int i = 0; i < numParameters; ++i)
        document.values[(size_t) i] = normalisedAttribute (xml, attributeName (i));

    document.width = editorSizeAttribute (xml, widthAttribute, EditorSize::minWidth, EditorSize::maxWidth);
    document.height = editorSizeAttribute (xml, heightAttribute, EditorSize::minHeight, EditorSize::maxHeight);
    document.isHQ = normalisedAttribute (xml, isHQAttribute).value_or (0.0f);
    return document;
}

namespace
{
    // The header that juce::AudioProcessor::copyXmlToBinary writes.
    constexpr juce::uint32 binaryXmlMagic = 0x21324356;
    constexpr int binaryXmlHeaderBytes = 8;
} // namespace

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
{
    return UntrustedXml::parseFile (file);
}

std::unique_ptr<juce::XmlElement> parseStateChunk (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= binaryXmlHeaderBytes || sizeInBytes > maxStateChunkBytes
        || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return nullptr;

    const auto textLength = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    // The length is a signed int where the framework writes and reads it: 2^31 and above is
    // not a length.
    if (textLength == 0 || textLength > (juce::uint32) std::numeric_limits<int>::max())
        return nullptr;

    // The text ends at its length, at the end of the chunk or at a zero byte, whichever comes first.
    const auto* text = static_cast<const char*> (data) + binaryXmlHeaderBytes;
    const auto available = juce::jmin ((size_t) (sizeInBytes - binaryXmlHeaderBytes), (size_t) textLength);
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, available));

    return UntrustedXml::parse (text, zero != nullptr ? (size_t) (zero - text) : available);
}
} // namespace PresetDocument
