#include "services/NewsFile.h"

#include "services/UntrustedText.h"

namespace NewsFile
{
juce::Array<NewsReadState> readStates (const juce::XmlElement& root)
{
    juce::Array<NewsReadState> states;

    if (! root.hasTagName (rootTag))
        return states;

    for (auto* child : root.getChildIterator())
    {
        if (! child->hasTagName (itemTag))
            continue;

        const auto id = UntrustedText::leadingInt (child->getStringAttribute ("newsID"));
        if (id.has_value())
            states.add ({ *id, child->getBoolAttribute ("newsRead"), child->getBoolAttribute ("isForThisPlugin") });
    }

    return states;
}

std::unique_ptr<juce::XmlElement> createDocument (const juce::Array<NewsItem>& items, bool markEveryEntryRead)
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);

    for (const auto& item : items)
    {
        auto* child = root->createNewChildElement (itemTag);
        child->setAttribute ("newsID", item.id);
        child->setAttribute ("newsRead", (markEveryEntryRead || item.newsRead) ? 1 : 0);
        child->setAttribute ("isForThisPlugin", item.isForThisPlugin ? 1 : 0);
    }

    return root;
}
} // namespace NewsFile
