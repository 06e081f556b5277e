#pragma once

#include <juce_core/juce_core.h>

// Reads JSON from outside the program (the news reply) into the framework's var tree with a parser
// that keeps its own stack, so that nesting costs no call depth, and stops at a depth limit.
namespace JsonReader
{
enum class Status
{
    ok,
    tooDeep,
    invalid
};

struct Outcome
{
    Status status = Status::ok;
    juce::String error; // the parser's message when invalid
};

// Only an object or an array counts as a document; text that is empty or only blanks gives ok and
// a void result. Strings must be valid UTF-8. Integers that int holds become int, other integers
// that fit 64 bits int64, every other number double. On failure the result is void.
Outcome parse (const char* data, size_t numBytes, int maxDepth, juce::var& result);
} // namespace JsonReader
