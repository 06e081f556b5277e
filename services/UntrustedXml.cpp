#include "services/UntrustedXml.h"

#include <array>
#include <string>
#include <vector>

#include <expat.h>

#include "services/UntrustedText.h"

namespace UntrustedXml
{
namespace
{
constexpr size_t readPieceBytes = 16 * 1024;

bool isBlankText (const std::string& text)
{
    return text.find_first_not_of (" \t\r\n") == std::string::npos;
}

// Builds the element tree from the parser's events. Children are kept in a vector until their
// parent closes and are then linked in one pass, which keeps long lists of siblings linear.
class TreeBuilder
{
public:
    TreeBuilder() : parser (XML_ParserCreate ("UTF-8"))
    {
        if (parser == nullptr)
            return;

        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, &TreeBuilder::startElement, &TreeBuilder::endElement);
        XML_SetCharacterDataHandler (parser, &TreeBuilder::characters);
        XML_SetStartDoctypeDeclHandler (parser, &TreeBuilder::doctype);
        XML_SetEntityDeclHandler (parser, &TreeBuilder::entityDeclaration);
        XML_SetSkippedEntityHandler (parser, &TreeBuilder::skippedEntity);
        XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);
        open.reserve ((size_t) maxDepth);
    }

    ~TreeBuilder()
    {
        if (parser != nullptr)
            XML_ParserFree (parser);
    }

    // False once the document is refused; then no more input is wanted.
    bool feed (const char* data, size_t numBytes, bool isFinal)
    {
        if (parser == nullptr || refused)
            return false;

        bytesSeen += numBytes;
        if (bytesSeen > maxBytes)
            return refuse();

        if (XML_Parse (parser, data, (int) numBytes, isFinal ? XML_TRUE : XML_FALSE) != XML_STATUS_OK)
            return refuse();

        return true;
    }

    std::unique_ptr<juce::XmlElement> takeRoot()
    {
        return refused ? nullptr : std::move (root);
    }

private:
    struct OpenElement
    {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
        std::string text;
    };

    bool refuse()
    {
        if (! refused && parser != nullptr)
            XML_StopParser (parser, XML_FALSE);

        refused = true;
        return false;
    }

    bool countElement()
    {
        return ++elementCount <= maxElements || refuse();
    }

    void flushText (OpenElement& element)
    {
        if (! isBlankText (element.text) && countElement())
            element.children.push_back (std::unique_ptr<juce::XmlElement> (
                juce::XmlElement::createTextElement (UntrustedText::fromUtf8 (element.text.data(), element.text.size()))));

        element.text.clear();
    }

    void onStart (const char* name, const char** attributes)
    {
        if (refused)
            return;

        if (! open.empty())
            flushText (open.back());

        const auto tag = juce::String::fromUTF8 (name);

        if ((int) open.size() >= maxDepth || ! countElement() || ! juce::XmlElement::isValidXmlName (tag))
        {
            refuse();
            return;
        }

        auto element = std::make_unique<juce::XmlElement> (tag);

        for (int i = 0; attributes[i] != nullptr; i += 2)
        {
            const auto attributeName = juce::String::fromUTF8 (attributes[i]);

            if (i / 2 >= maxAttributesPerElement || ! juce::XmlElement::isValidXmlName (attributeName))
            {
                refuse();
                return;
            }

            element->setAttribute (attributeName, juce::String::fromUTF8 (attributes[i + 1]));
        }

        open.push_back ({ std::move (element), {}, {} });
    }

    void onEnd()
    {
        if (refused || open.empty())
            return;

        auto closing = std::move (open.back());
        open.pop_back();
        flushText (closing);

        for (auto child = closing.children.rbegin(); child != closing.children.rend(); ++child)
            closing.element->prependChildElement (child->release());

        if (open.empty())
            root = std::move (closing.element);
        else
            open.back().children.push_back (std::move (closing.element));
    }

    void onCharacters (const char* text, int length)
    {
        if (! refused && ! open.empty())
            open.back().text.append (text, (size_t) length);
    }

    static void XMLCALL startElement (void* self, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<TreeBuilder*> (self)->onStart (name, attributes);
    }

    static void XMLCALL endElement (void* self, const XML_Char*)
    {
        static_cast<TreeBuilder*> (self)->onEnd();
    }

    static void XMLCALL characters (void* self, const XML_Char* text, int length)
    {
        static_cast<TreeBuilder*> (self)->onCharacters (text, length);
    }

    static void XMLCALL doctype (void* self, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<TreeBuilder*> (self)->refuse();
    }

    static void XMLCALL entityDeclaration (void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                           const XML_Char*, const XML_Char*, const XML_Char*)
    {
        static_cast<TreeBuilder*> (self)->refuse();
    }

    static void XMLCALL skippedEntity (void* self, const XML_Char*, int)
    {
        static_cast<TreeBuilder*> (self)->refuse();
    }

    XML_Parser parser;
    std::vector<OpenElement> open;
    std::unique_ptr<juce::XmlElement> root;
    size_t bytesSeen = 0;
    int elementCount = 0;
    bool refused = false;

    JUCE_DECLARE_NON_COPYABLE (TreeBuilder)
};
} // namespace

std::unique_ptr<juce::XmlElement> parse (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes > maxBytes)
        return nullptr;

    TreeBuilder builder;
    builder.feed (static_cast<const char*> (data), numBytes, true);
    return builder.takeRoot();
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return nullptr;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return nullptr;

    TreeBuilder builder;
    std::array<char, readPieceBytes> piece;

    for (;;)
    {
        const auto got = in.read (piece.data(), (int) piece.size());
        if (got < 0 || in.getStatus().failed())
            return nullptr;

        const bool atEnd = got == 0;
        if (! builder.feed (piece.data(), (size_t) got, atEnd))
            return nullptr;

        if (atEnd)
            return builder.takeRoot();
    }
}

bool readFile (const juce::File& file, size_t limit, juce::MemoryBlock& content)
{
    content.reset();

    if (! file.existsAsFile())
        return false;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;

    std::array<char, readPieceBytes> piece;

    for (;;)
    {
        const auto got = in.read (piece.data(), (int) piece.size());
        if (got < 0 || in.getStatus().failed())
            return false;
        if (got == 0)
            return true;

        if (content.getSize() + (size_t) got > limit)
        {
            content.reset();
            return false;
        }

        content.append (piece.data(), (size_t) got);
    }
}
} // namespace UntrustedXml
