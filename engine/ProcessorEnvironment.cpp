#include "engine/ProcessorEnvironment.h"

#include "services/PluginSettings.h"

NewsServiceConfig ProcessorEnvironment::productNewsService()
{
    NewsServiceConfig service;
    service.userAgent = juce::String (JucePlugin_Name) + "/" + JucePlugin_VersionString;
    return service;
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
