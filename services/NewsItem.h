#pragma once

#include <juce_core/juce_core.h>

// One news entry from the maker's service.
struct NewsItem
{
    int id = 0;
    juce::String title;
    juce::String url; // campaign suffix included; empty when the service's link was not safe to keep
    juce::String tags;
    bool newsRead = false;
    bool isForThisPlugin = false;
};

// One entry of the local news file.
struct NewsReadState
{
    int newsID = 0;
    bool newsRead = false;
    bool isForThisPlugin = false;
};
