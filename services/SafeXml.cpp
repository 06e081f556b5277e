#include "services/SafeXml.h"

namespace SafeXml
{
namespace
{
bool declaresDtd (const juce::String& text)
{
    return text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY");
}

// The framework's parser recurses once per level, so a deep document could exhaust the stack.
bool nestsTooDeep (const juce::String& text)
{
    auto p = text.getCharPointer();
    int depth = 0;

    auto skipPast = [&p] (const char* terminator)
    {
        const auto found = p.indexOf (juce::CharPointer_ASCII (terminator));
        if (found < 0)
        {
            while (! p.isEmpty())
                ++p;
            return;
        }
        p += found + (int) std::strlen (terminator);
    };

    while (! p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        if (p.compareUpTo (juce::CharPointer_ASCII ("<!--"), 4) == 0)
            skipPast ("-->");
        else if (p.compareUpTo (juce::CharPointer_ASCII ("<![CDATA["), 9) == 0)
            skipPast ("]]>");
        else if (p.compareUpTo (juce::CharPointer_ASCII ("<?"), 2) == 0)
            skipPast ("?>");
        else if (p.compareUpTo (juce::CharPointer_ASCII ("</"), 2) == 0)
        {
            --depth;
            skipPast (">");
        }
        else
        {
            juce::juce_wchar quote = 0;
            juce::juce_wchar previous = 0;
            ++p;

            while (! p.isEmpty() && (quote != 0 || *p != '>'))
            {
                const auto c = *p;
                if (quote != 0 && c == quote)
                    quote = 0;
                else if (quote == 0 && (c == '"' || c == '\''))
                    quote = c;
                previous = c;
                ++p;
            }

            if (! p.isEmpty())
                ++p;

            if (previous != '/' && ++depth > maxDepth)
                return true;
        }
    }

    return false;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseText (const juce::String& text)
{
    // The parser also hands back half an element, without an error, for a text cut inside a
    // tag; a complete document ends with the close of its root.
    if (! text.trimEnd().endsWithChar ('>') || declaresDtd (text) || nestsTooDeep (text))
        return nullptr;

    // Parsed from text, the document has no input source, so it cannot pull in other files.
    juce::XmlDocument document (text);
    auto root = document.getDocumentElement();

    // The parser carries on past some errors (an unknown entity, say); such a file is not ours.
    return document.getLastParseError().isEmpty() ? std::move (root) : nullptr;
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > maxFileBytes)
        return nullptr;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return nullptr;

    juce::MemoryBlock data;
    in.readIntoMemoryBlock (data, (ssize_t) maxFileBytes + 1);
    if ((juce::int64) data.getSize() > maxFileBytes)
        return nullptr;

    return parseText (juce::String::createStringFromData (data.getData(), (int) data.getSize()));
}
} // namespace SafeXml
