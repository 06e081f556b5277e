#pragma once

#include <juce_core/juce_core.h>

#include "services/NewsServiceConfig.h"

// What an instance takes from the machine around it. createPluginFilter() uses fromBuild();
// tests and the headless host pass their own, so they never touch the real folders or network.
struct ProcessorEnvironment
{
    // Folder that holds the maker's folder "Corvane" (the shared documents folder by default).
    juce::File baseFolder;
    // No service address unless the build gives one; the product always introduces itself.
    NewsServiceConfig news = productNewsService();
    bool newsEnabled = true;

    // The product's name and version as the news service sees them, without an address.
    static NewsServiceConfig productNewsService();
    static ProcessorEnvironment fromBuild();
};
