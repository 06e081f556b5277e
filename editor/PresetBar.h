#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "editor/PresetFolderScan.h"
#include "engine/BrasswickAudioProcessor.h"

namespace corvane
{
// The dialogs the preset bar asks for. Each answer may come later, on the message thread.
class PresetDialogs
{
public:
    virtual ~PresetDialogs() = default;

    virtual void confirm (const juce::String& title, const juce::String& message,
                          std::function<void (bool confirmed)> callback) = 0;

    // `chosen` is empty when the user cancelled. The chooser itself asks before the user picks an
    // existing file.
    virtual void chooseFileToSave (const juce::String& title, const juce::File& startFile,
                                   const juce::String& pattern,
                                   std::function<void (std::optional<juce::File> chosen)> callback) = 0;

    // Only ever called with an existing folder.
    virtual void revealFolder (const juce::File& folder) = 0;

    // A message with one button; nothing comes back.
    virtual void notify (const juce::String& title, const juce::String& message) = 0;
};

// The preset menu's lists and the preset bar's actions, without any window: the window's
// listeners call these and show getDisplayText() whenever onDisplayChanged is called.
//
// The preset shown is kept as a file, so a rescan that moves it in the lists still finds it, and
// every action acts on that file. An explicit choice, previous, next and delete load by
// themselves; text shown is display only. A preset that cannot be read is reported and not
// shown: the bar keeps showing the preset whose sound the processor still holds. Saving makes the
// presets folder when it is missing, asks before it replaces a file the chooser did not ask about,
// and reports a file it could not write, showing what it showed before. The presets folder is read
// from the settings record at every scan. Message thread only.
class PresetBar
{
public:
    PresetBar (BrasswickAudioProcessor& processor, PresetDialogs& dialogs,
               juce::int64 randomSeed = (juce::int64) juce::Time::getMillisecondCounter());
    ~PresetBar();

    std::function<void()> onDisplayChanged;

    // Rescans and shows the processor's current preset (the first of that name in menu order).
    void showProcessorPreset();

    // Rescans and returns the pop-up with the shown preset ticked; its result goes to popupFinished.
    PresetMenuEntries openPopup();
    void popupFinished (int result);

    // Shows the preset at `index` and loads it unless the processor already has that index.
    void choose (int index);
    void previous();
    void next();
    void save();
    void deletePreset();
    void reset();
    void randomise();

    // The "*" mark; also the settings record's preset-modified flag. A knob drag sets it.
    void setModified (bool isModified);
    bool isModified() const { return modified; }

    // The name shown in the box, with "*" when modified; "Default" when there is no name.
    juce::String getDisplayText() const;
    int getCurrentIndex() const { return currentIndex; }
    juce::File getShownFile() const { return shownFile; }
    const juce::StringArray& getPresetNames() const { return scan.names; }
    const juce::StringArray& getPresetPaths() const { return scan.paths; }

    bool canDelete() const;
    bool canReset() const;
    bool isDialogOpen() const { return dialogOpen; }

    // The settings record's presets folder; none when the setting is not an absolute path.
    juce::File getPresetsFolder() const;
    // Where the save chooser starts: the file saved last, else "User/" when it exists, else the
    // presets folder.
    juce::File getSaveStartFile() const;

    static constexpr const char* initPresetName = "00 - INIT";
    static constexpr const char* noPresetText = "Default";
    static constexpr const char* saveTitle = "Save Preset";
    static constexpr const char* loadFailedTitle = "Load preset";

private:
    void rescan();
    void showIndex (int index);
    void saveAs (const juce::File& chosen);
    void saveTo (const juce::File& file);
    void reportUnreadable (const juce::File& file);
    void deleteFile (const juce::File& file);
    bool isDeletable (const juce::File& file) const;
    void changed();

    // Runs `action` on the bar when a dialog answers, unless the bar is gone by then.
    template <typename... Args, typename Action>
    std::function<void (Args...)> whenAnswered (Action action)
    {
        return [weak = std::weak_ptr<PresetBar*> (alive), action] (Args... args)
        {
            if (const auto self = weak.lock())
            {
                (*self)->dialogOpen = false;
                action (**self, args...);
            }
        };
    }

    BrasswickAudioProcessor& processor;
    PresetDialogs& dialogs;
    juce::Random random;

    PresetFolderScan scan;
    juce::File shownFile; // none before anything was shown
    int currentIndex = -1; // position of shownFile in the lists, -1 when it is not in them
    bool modified = false;
    bool dialogOpen = false;

    std::shared_ptr<PresetBar*> alive;

    JUCE_DECLARE_NON_COPYABLE (PresetBar)
};
} // namespace corvane
