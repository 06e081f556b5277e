#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/PlatformServices.h"
#include "services/PluginSettings.h"

namespace corvane
{
// One folder row of the settings page: a caption, the folder (read-only) and a "..." button that
// asks for another folder. Only the row changes; the record is changed by the page's Save.
class pathSetting : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int rowWidth = 400;
    static constexpr int rowHeight = 30;
    // A folder whose path the settings file cannot store as it is leaves the row as it was.
    static constexpr const char* unstorableFolderNotice =
        "The settings file cannot store this folder's path: it is too long, or holds control "
        "characters or bytes that are not UTF-8. Please choose another folder.";

    pathSetting (PlatformServices& services, const juce::String& caption, const juce::String& folder);
    ~pathSetting() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    // Shows a folder path, which ends with "/".
    void setPath (const juce::String& folder);

    juce::String path;
    juce::Label label;
    juce::TextEditor pathEditor;
    juce::TextButton browseButton { "..." };

private:
    PlatformServices& services;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (pathSetting)
};

// The page of the settings window: four folder rows, three options, Save and Cancel. Filled from
// the record once, when built; Save copies everything into the record, writes the settings file
// and asks the user to restart the host.
class SettingsGUI : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int pageWidth = 400;
    static constexpr int pageHeight = 300;
    static constexpr const char* restartNotice = "Please, restart your DAW to apply the new saved settings.";

    // `noticeOwner` is the component the restart notice belongs to (the plug-in window).
    SettingsGUI (PluginSettings& settings, PlatformServices& services, juce::Component& noticeOwner);
    ~SettingsGUI() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    PluginSettings* settings;
    juce::Label pathsLabel;
    juce::Label noteLabel { "noteLabel" };
    pathSetting settingsRow;
    pathSetting presetsRow;
    pathSetting samplesRow;
    pathSetting irRow;
    juce::TextButton saveButton { "saveButton" };
    juce::TextButton cancelButton { "cancelButton" };
    juce::ToggleButton newsfeedToggle { "Disable Newsfeed" };
    juce::ToggleButton guiSizeToggle { "Save GUI Size" };
    juce::ToggleButton legacyToggle { "Use Legacy Parameters" };

private:
    void save();
    void hideWindow();

    PlatformServices& services;
    juce::Component& noticeOwner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsGUI)
};
} // namespace corvane
