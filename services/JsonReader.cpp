#include "services/JsonReader.h"

#include <limits>
#include <string_view>
#include <vector>

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include "services/UntrustedText.h"

namespace JsonReader
{
namespace
{
// Builds the var tree from the parser's events; containers are linked into their parent when they
// open, and vars share their arrays and objects, so the stack holds handles into the tree.
class VarBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, VarBuilder>
{
public:
    explicit VarBuilder (int maxDepthToUse) : maxDepth (maxDepthToUse) {}

    bool Null() { return add ({}); }
    bool Bool (bool b) { return add (b); }
    bool Int (int i) { return add (i); }
    bool Int64 (int64_t i) { return add ((juce::int64) i); }
    bool Double (double d) { return add (d); }

    bool Uint (unsigned u)
    {
        return u <= (unsigned) std::numeric_limits<int>::max() ? add ((int) u) : add ((juce::int64) u);
    }

    bool Uint64 (uint64_t u)
    {
        return u <= (uint64_t) std::numeric_limits<juce::int64>::max() ? add ((juce::int64) u) : add ((double) u);
    }

    bool String (const char* text, rapidjson::SizeType length, bool)
    {
        return add (UntrustedText::fromUtf8 (text, length));
    }

    bool Key (const char* text, rapidjson::SizeType length, bool)
    {
        pendingKey = UntrustedText::fromUtf8 (text, length);
        if (pendingKey.isEmpty())
        {
            emptyKey = true;
            return false;
        }
        return true;
    }

    bool StartObject() { return open (juce::var (new juce::DynamicObject())); }
    bool StartArray() { return open (juce::Array<juce::var>()); }
    bool EndObject (rapidjson::SizeType) { return close(); }
    bool EndArray (rapidjson::SizeType) { return close(); }

    juce::var root;
    bool tooDeep = false;
    bool emptyKey = false;

private:
    bool add (const juce::var& value)
    {
        if (containers.empty())
            root = value;
        else if (containers.back().isArray())
            containers.back().append (value);
        else
            containers.back().getDynamicObject()->setProperty (pendingKey, value);

        return true;
    }

    bool open (const juce::var& container)
    {
        if ((int) containers.size() >= maxDepth)
        {
            tooDeep = true;
            return false;
        }

        add (container);
        containers.push_back (container);
        return true;
    }

    bool close()
    {
        containers.pop_back();
        return true;
    }

    const int maxDepth;
    std::vector<juce::var> containers;
    juce::String pendingKey;
};
} // namespace

Outcome parse (const char* data, size_t numBytes, int maxDepth, juce::var& result)
{
    result = juce::var();

    std::string_view text (data, numBytes);
    if (text.substr (0, 3) == "\xef\xbb\xbf")
        text.remove_prefix (3);

    if (text.find_first_not_of (" \t\r\n") == std::string_view::npos)
        return {};

    // The stream reads a zero byte as the end; one inside the text leaves bytes unread.
    rapidjson::MemoryStream stream (text.data(), text.size());
    rapidjson::Reader reader;
    VarBuilder builder (maxDepth);

    constexpr unsigned flags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;
    const auto parsed = reader.Parse<flags> (stream, builder);

    if (builder.tooDeep)
        return { Status::tooDeep, {} };

    if (builder.emptyKey)
        return { Status::invalid, "Invalid property name" };

    if (parsed.IsError())
        return { Status::invalid, juce::String (rapidjson::GetParseError_En (parsed.Code()))
                                      + " (at byte " + juce::String ((juce::int64) parsed.Offset()) + ")" };

    if (stream.Tell() != text.size() || ! (builder.root.isArray() || builder.root.isObject()))
        return { Status::invalid, "Expected '{' or '['" };

    result = builder.root;
    return {};
}
} // namespace JsonReader
