#pragma once

#include <juce_core/juce_core.h>

// Where the maker's news service lives and how this product introduces itself to it. Settings of
// the build; an empty base address means that no request is ever made. The credential is never
// logged or shown.
struct NewsServiceConfig
{
    juce::String baseUrl;
    juce::String endpoint;
    juce::String productTag;
    juce::String credential;
    // The whole fetch (connecting, redirects, body) ends within this; stopping the news thread
    // waits 14 s at most.
    int fetchTimeoutMs = 10000;
    // Sent as the request's "User-Agent": the product's name and version.
    juce::String userAgent;
};
