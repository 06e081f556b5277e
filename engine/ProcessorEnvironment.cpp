#include "engine/ProcessorEnvironment.h"

juce::File ProcessorEnvironment::defaultBaseFolder()
{
   #if JUCE_LINUX || JUCE_BSD
    // The shared documents folder is /opt here, which a user cannot write.
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
   #else
    return juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory);
   #endif
}

ProcessorEnvironment ProcessorEnvironment::fromBuild()
{
    ProcessorEnvironment environment;
    environment.baseFolder = defaultBaseFolder();
    environment.news.baseUrl = TALLOWFEN_NEWS_BASE_URL;
    environment.news.endpoint = TALLOWFEN_NEWS_ENDPOINT;
    environment.news.productTag = TALLOWFEN_NEWS_PRODUCT_TAG;
    environment.news.credential = TALLOWFEN_NEWS_CREDENTIAL;
    environment.newsEnabled = environment.news.baseUrl.isNotEmpty();
    return environment;
}
