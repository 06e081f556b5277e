#pragma once

#include <memory>

#include <juce_core/juce_core.h>

#include "services/NewsItem.h"

// The local news file "newsfeed.xml": which news entries the user has seen.
namespace NewsFile
{
inline constexpr const char* rootTag = "NEWSFEED";
inline constexpr const char* itemTag = "NEWS_ITEM";

// The entries of a parsed news file in document order; none for another root. An entry whose
// "newsID" is a number that int cannot hold names no entry of the service and is skipped.
juce::Array<NewsReadState> readStates (const juce::XmlElement& root);

// The file's element for a list of entries.
std::unique_ptr<juce::XmlElement> createDocument (const juce::Array<NewsItem>& items, bool markEveryEntryRead);
} // namespace NewsFile
