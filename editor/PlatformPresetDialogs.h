#pragma once

#include "editor/PresetBar.h"
#include "platform/PlatformServices.h"

namespace corvane
{
// The preset bar's dialogs through the platform services, owned by the window they belong to.
class PlatformPresetDialogs : public PresetDialogs
{
public:
    PlatformPresetDialogs (PlatformServices& services, juce::Component& owner);

    void confirm (const juce::String& title, const juce::String& message,
                  std::function<void (bool confirmed)> callback) override;
    void chooseFileToSave (const juce::String& title, const juce::File& startFile, const juce::String& pattern,
                           std::function<void (std::optional<juce::File> chosen)> callback) override;
    void revealFolder (const juce::File& folder) override;
    void notify (const juce::String& title, const juce::String& message) override;

private:
    PlatformServices& services;
    juce::Component& owner;
};
} // namespace corvane
