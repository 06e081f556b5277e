#pragma once

#include <string>

// Documents that break naive readers: each was found to crash, hang or over-read one of the
// framework's parsers. Shared by the tests of every reader and by the fuzzing seed corpus.
namespace HostileDocuments
{
// An unquoted attribute ends the tag for a parser while a guard in front of it sees the next '"'
// open a value, then nesting far deeper than any stack allows.
inline std::string unquotedAttributeThenDeepNesting (const std::string& rootTag, const std::string& rootAttributes)
{
    std::string text = "<" + rootTag + " " + rootAttributes + "><a x=y \"";
    for (int i = 0; i < 30000; ++i)
        text += "<b>";
    return text + "\"/></" + rootTag + ">";
}

// Plain nesting, far deeper than any stack allows.
inline std::string deepNesting (const std::string& rootTag, int depth)
{
    std::string text = "<" + rootTag + ">";
    for (int i = 0; i < depth; ++i)
        text += "<b>";
    for (int i = 0; i < depth; ++i)
        text += "</b>";
    return text + "</" + rootTag + ">";
}

// After '-' a number reader swallows '"' while a guard enters a string.
inline std::string jsonMinusQuoteThenDeepNesting()
{
    return "[-\"," + std::string (80000, '[');
}
} // namespace HostileDocuments
