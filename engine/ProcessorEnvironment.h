#pragma once

#include <juce_core/juce_core.h>

// Where the maker's news service lives. Settings of the build; an empty base address means that
// no request is ever made. The credential is never logged or shown.
struct NewsServiceConfig
{
    juce::String baseUrl;
    juce::String endpoint;
    juce::String productTag;
    juce::String credential;
    // The whole fetch (connecting, redirects, body) ends within this; stopping the news thread
    // waits 14 s at most.
    int fetchTimeoutMs = 10000;
};

// What an instance takes from the machine around it. createPluginFilter() uses fromBuild();
// tests and the headless host pass their own, so they never touch the real folders or network.
struct ProcessorEnvironment
{
    // Folder that holds the maker's folder "Corvane" (the shared documents folder by default).
    juce::File baseFolder;
    NewsServiceConfig news;
    bool newsEnabled = true;

    static juce::File defaultBaseFolder();
    static ProcessorEnvironment fromBuild();
};
