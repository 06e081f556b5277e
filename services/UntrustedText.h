#pragma once

#include <optional>

#include <juce_core/juce_core.h>

// Numbers and text taken from files and replies that anyone may have written. Nothing here wraps,
// overflows or reads past the given bytes.
namespace UntrustedText
{
// The leading integer of a text, as the framework's attribute readers take it: leading blanks, an
// optional sign (one at most), the digits up to the first other character. No digits give 0; a
// number that int cannot hold gives nullopt.
std::optional<int> leadingInt (const juce::String& text);

// The leading decimal number of a text (one sign, digits, point, exponent), blanks skipped. No
// number gives 0; nan, infinities and numbers beyond double give nullopt.
std::optional<double> leadingDouble (const juce::String& text);

// The whole text (blanks around it allowed) as an integer that int holds; nullopt otherwise.
std::optional<int> wholeInt (const juce::String& text);

// UTF-8 bytes as text. A byte sequence that is not valid UTF-8 becomes U+FFFD; a zero byte ends
// the text.
juce::String fromUtf8 (const char* data, size_t numBytes);
} // namespace UntrustedText
