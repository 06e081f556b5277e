#include "services/UntrustedXml.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include <expat.h>

#include "services/RegularFile.h"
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
    const auto in = RegularFile::open (file);
    if (in == nullptr)
        return nullptr;

    TreeBuilder builder;
    std::array<char, readPieceBytes> piece;

    for (;;)
    {
        const auto got = in->read (piece.data(), (int) piece.size());
        if (in->failed())
            return nullptr;

        const bool atEnd = got == 0;
        if (! builder.feed (piece.data(), (size_t) got, atEnd))
            return nullptr;

        if (atEnd)
            return builder.takeRoot();
    }
}

juce::String carriable (const juce::String& text)
{
    const auto isXmlCharacter = [] (juce::juce_wchar c)
    {
        return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd)
            || (c >= 0x10000 && c <= 0x10ffff);
    };

    // The text's bytes as they are: the framework keeps invalid UTF-8 (a Latin-1 file name) as
    // given, and decodes it differently from any reader.
    const auto valid = UntrustedText::fromUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8());

    juce::String carried;
    carried.preallocateBytes (valid.getNumBytesAsUTF8());
    for (auto p = valid.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        carried += isXmlCharacter (c) ? c : (juce::juce_wchar) 0xfffd;
    }
    return carried;
}

bool canCarry (const juce::String& text)
{
    return std::strcmp (text.toRawUTF8(), carriable (text).toRawUTF8()) == 0;
}
} // namespace UntrustedXml
