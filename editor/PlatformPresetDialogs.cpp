/*
 * Passes each preset-bar dialog on to the platform services, together with the owning component.
 * Only the save chooser's answer changes form on the way back.
 */
#include "editor/PlatformPresetDialogs.h"

namespace corvane
{
PlatformPresetDialogs::PlatformPresetDialogs (PlatformServices& servicesToUse, juce::Component& ownerToUse)
    : services (servicesToUse), owner (ownerToUse)
{
}

void PlatformPresetDialogs::confirm (const juce::String& title, const juce::String& message,
                                     std::function<void (bool confirmed)> callback)
{
    // The callback is moved into the services, which call it whenever the user answers.
    services.confirm (owner, title, message, std::move (callback));
}

void PlatformPresetDialogs::chooseFileToSave (const juce::String& title, const juce::File& startFile,
                                              const juce::String& pattern,
                                              std::function<void (std::optional<juce::File> chosen)> callback)
{
    services.chooseFileToSave (owner, title, startFile, pattern, [callback = std::move (callback)] (const juce::File& file)
    {
        // A default-constructed file from the services is passed on as no choice, so the bar
        // receives std::nullopt rather than an empty file.
        if (file == juce::File())
            callback (std::nullopt);
        else
            callback (file);
    });
}

void PlatformPresetDialogs::revealFolder (const juce::File& folder)
{
    services.revealFolder (folder);
}

void PlatformPresetDialogs::notify (const juce::String& title, const juce::String& message)
{
    services.notify (owner, title, message);
}
} // namespace corvane
