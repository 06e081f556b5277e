#pragma once

#include <juce_core/juce_core.h>

// Names a user can give a preset or a folder (each also a valid file name here), with what a
// document carries of them: a character that XML 1.0 cannot carry, or a byte that is not UTF-8,
// becomes U+FFFD; everything else stays as it is.
namespace NamesForDocuments
{
struct Case
{
    const char* label;
    const char* name;    // bytes
    const char* carried; // bytes
};

inline constexpr Case cases[] = {
    { "plain", "Crunch", "Crunch" },
    { "accented letter", "Caf\xc3\xa9", "Caf\xc3\xa9" },
    { "markup characters", "&<>\"' ;", "&<>\"' ;" },
    { "tab and line feed", "a\tb\nc", "a\tb\nc" },
    { "guitar emoji", "\xf0\x9f\x8e\xb8 Lead", "\xf0\x9f\x8e\xb8 Lead" },
    { "C1 control", "a\xc2\x85", "a\xc2\x85" },
    { "C0 control", "a\001z", "a\xef\xbf\xbdz" },
    { "escape sequence", "\x1b[31mRed", "\xef\xbf\xbd[31mRed" },
    { "U+FFFE", "x\xef\xbf\xbe", "x\xef\xbf\xbd" },
    { "U+FFFF", "x\xef\xbf\xbf", "x\xef\xbf\xbd" },
    { "Latin-1 byte", "Pr\x81sets", "Pr\xef\xbf\xbdsets" },
    { "UTF-16 surrogate", "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" },
};

// The bytes as the framework's text, kept as they are.
inline juce::String text (const char* bytes)
{
    return juce::String (juce::CharPointer_UTF8 (bytes));
}
} // namespace NamesForDocuments
