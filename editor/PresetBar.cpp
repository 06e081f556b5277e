#include "editor/PresetBar.h"

#include <filesystem>

#include "services/UntrustedXml.h"
#include "services/XmlFile.h"

namespace corvane
{
namespace
{
    juce::File realFolder (const juce::File& folder)
    {
        std::error_code error;
        const auto resolved = std::filesystem::canonical (folder.getFullPathName().toStdString(), error);
        return error ? juce::File() : juce::File (juce::String (resolved.string()));
    }

    juce::String nameOf (const juce::File& file)
    {
        return file.getFileNameWithoutExtension();
    }

    // The processor holds a name as documents carry it, which may differ from its file's name.
    int firstIndexOfName (const juce::StringArray& names, const juce::String& wanted)
    {
        const auto carried = UntrustedXml::carriable (wanted);
        for (int i = 0; i < names.size(); ++i)
            if (UntrustedXml::carriable (names[i]) == carried)
                return i;
        return -1;
    }
} // namespace

PresetBar::PresetBar (BrasswickAudioProcessor& processorToUse, PresetDialogs& dialogsToUse, juce::int64 randomSeed)
    : processor (processorToUse),
      dialogs (dialogsToUse),
      random (randomSeed),
      alive (std::make_shared<PresetBar*> (this))
{
}

PresetBar::~PresetBar() = default;

juce::File PresetBar::getPresetsFolder() const
{
    const auto& path = processor.settings->presetsPath;
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

juce::File PresetBar::getSaveStartFile() const
{
    const auto& last = processor.settings->userPresetFolder;
    if (last.existsAsFile())
        return last;

    const auto folder = getPresetsFolder();
    const auto user = folder.getChildFile ("User");
    return folder != juce::File() && user.isDirectory() ? user : folder;
}

void PresetBar::rescan()
{
    scan = scanPresetFolder (getPresetsFolder());
    currentIndex = scan.indexOf (shownFile);
    // The processor's index follows the preset it holds, wherever the rescan put it.
    processor.currentPresetIndex = (float) currentIndex;
}

void PresetBar::changed()
{
    if (onDisplayChanged != nullptr)
        onDisplayChanged();
}

juce::String PresetBar::getDisplayText() const
{
    auto name = juce::isPositiveAndBelow (currentIndex, scan.names.size()) ? scan.names[currentIndex]
                : shownFile != juce::File()                               ? nameOf (shownFile)
                                                                          : processor.getCurrentPresetName();
    if (name.isEmpty())
        name = noPresetText;

    return modified ? name + "*" : name;
}

void PresetBar::showProcessorPreset()
{
    const auto currentName = processor.getCurrentPresetName();
    // -1 is what this bar leaves when the processor's preset is not in the lists.
    const bool nothingLoaded = processor.currentPresetIndex <= 0.0f && currentName.isEmpty();
    const auto wanted = nothingLoaded ? juce::String (initPresetName) : currentName;

    shownFile = juce::File();
    rescan();

    if (const auto index = firstIndexOfName (scan.names, wanted); index >= 0)
    {
        shownFile = juce::File (scan.paths[index]);
        currentIndex = index;
        processor.currentPresetIndex = (float) index;
    }

    modified = ! nothingLoaded && processor.settings->presetModified;
    changed();
}

PresetMenuEntries PresetBar::openPopup()
{
    rescan();
    changed();
    return scan.popupMenu (currentIndex);
}

void PresetBar::popupFinished (int result)
{
    if (dialogOpen)
        return;

    if (result > 0)
        choose (result - 1);
    else if (result == openPresetsFolderItemId)
        if (const auto folder = getPresetsFolder(); folder.isDirectory())
            dialogs.revealFolder (folder);
}

void PresetBar::choose (int index)
{
    if (dialogOpen || ! juce::isPositiveAndBelow (index, scan.paths.size()))
        return;

    showIndex (index);
}

void PresetBar::showIndex (int index)
{
    const juce::File file (scan.paths[index]);

    if ((float) index != processor.currentPresetIndex)
    {
        // The processor keeps its preset when the file cannot be read, and so does the display.
        if (! processor.loadPresetFile (file))
        {
            reportUnreadable (file);
            changed();
            return;
        }

        processor.currentPresetIndex = (float) index;
        processor.settings->presetModified = false;
        modified = false;
    }

    shownFile = file;
    currentIndex = index;
    changed();
}

void PresetBar::reportUnreadable (const juce::File& file)
{
    dialogs.notify (loadFailedTitle, "The preset file \"" + file.getFileName() + "\" could not be read.");
}

void PresetBar::previous()
{
    const auto n = scan.paths.size();
    if (dialogOpen || n == 0)
        return;

    showIndex (currentIndex > n ? 0 : currentIndex > 0 ? currentIndex - 1 : n - 1);
}

void PresetBar::next()
{
    const auto n = scan.paths.size();
    if (dialogOpen || n == 0)
        return;

    showIndex (currentIndex + 1 < n ? currentIndex + 1 : 0);
}

void PresetBar::save()
{
    if (dialogOpen)
        return;

    // A fresh install has no presets folder yet, and a chooser opens inside a folder only when it
    // exists. One that cannot be made shows up as a failed write.
    if (const auto folder = getPresetsFolder(); folder != juce::File() && ! folder.isDirectory())
        folder.createDirectory();

    dialogOpen = true;
    dialogs.chooseFileToSave (saveTitle, getSaveStartFile(), "*.cvp",
                              whenAnswered<std::optional<juce::File>> (
                                  [] (PresetBar& bar, std::optional<juce::File> chosen)
                                  {
                                      if (chosen.has_value() && *chosen != juce::File())
                                          bar.saveAs (*chosen);
                                  }));
}

void PresetBar::saveAs (const juce::File& chosen)
{
    const auto file = isPresetFileName (chosen) ? chosen : juce::File (chosen.getFullPathName() + presetFileExtension);

    // The chooser asked about the name as typed; the extension may make it another, existing file.
    if (file == chosen || ! file.existsAsFile())
    {
        saveTo (file);
        return;
    }

    dialogOpen = true;
    dialogs.confirm (saveTitle, "\"" + file.getFileName() + "\" already exists. Do you want to replace it?",
                     whenAnswered<bool> (
                         [file] (PresetBar& bar, bool confirmed)
                         {
                             if (confirmed)
                                 bar.saveTo (file);
                         }));
}

void PresetBar::saveTo (const juce::File& file)
{
    // The writer takes the name from the processor, as the file will carry it, so that host state
    // and the file agree; the name goes back when the file is not written.
    const auto previousName = processor.getCurrentPresetName();
    processor.setCurrentPresetName (UntrustedXml::carriable (nameOf (file)));

    juce::XmlElement xml (presetDocumentTag);
    processor.writePresetXml (xml, PresetDocument::Purpose::presetFile);
    if (! XmlFile::write (xml, file))
    {
        processor.setCurrentPresetName (previousName);
        dialogs.notify (saveTitle, "The preset file \"" + file.getFileName() + "\" could not be written.");
        return;
    }

    processor.settings->userPresetFolder = file;
    // The processor already holds what the file holds: nothing to load.
    processor.settings->presetModified = false;
    modified = false;
    shownFile = file;
    rescan();
    changed();
}

bool PresetBar::isDeletable (const juce::File& file) const
{
    if (! file.existsAsFile() || ! isPresetFileName (file))
        return false;

    // The folder holding the file, links resolved, must lie inside the presets folder; the file
    // itself may be a link, which deleting removes without touching its target.
    const auto folder = realFolder (getPresetsFolder());
    const auto parent = realFolder (file.getParentDirectory());
    return folder != juce::File() && parent != juce::File() && (parent == folder || parent.isAChildOf (folder));
}

bool PresetBar::canDelete() const
{
    return isDeletable (shownFile);
}

bool PresetBar::canReset() const
{
    return shownFile.existsAsFile();
}

void PresetBar::deletePreset()
{
    if (dialogOpen || ! canDelete())
        return;

    const auto file = shownFile;
    dialogOpen = true;
    dialogs.confirm ("Delete preset", "Do you want to permanently delete " + nameOf (file) + "?",
                     whenAnswered<bool> ([file] (PresetBar& bar, bool confirmed)
                                         {
                                             if (confirmed)
                                                 bar.deleteFile (file);
                                         }));
}

void PresetBar::deleteFile (const juce::File& file)
{
    // The folder may have changed while the question was open.
    if (! isDeletable (file))
        return;

    const auto deletedIndex = scan.indexOf (file);
    if (! file.deleteFile())
        return;

    const bool wasShown = file == shownFile;
    rescan();

    const auto n = scan.paths.size();
    if (wasShown && n > 0)
        showIndex (deletedIndex > n ? 0 : deletedIndex > 0 ? deletedIndex - 1 : n - 1);
    else
        changed(); // an empty list keeps showing the deleted name
}

void PresetBar::reset()
{
    if (dialogOpen || ! canReset())
        return;

    const auto file = shownFile;
    dialogOpen = true;
    dialogs.confirm ("Reset preset", "Do you want to reload " + nameOf (file) + " and lose your changes?",
                     whenAnswered<bool> (
                         [file] (PresetBar& bar, bool confirmed)
                         {
                             if (! confirmed)
                                 return;

                             // Unread, the changes stay and so does the mark.
                             if (bar.processor.loadPresetFile (file))
                                 bar.setModified (false);
                             else
                                 bar.reportUnreadable (file);
                         }));
}

void PresetBar::randomise()
{
    if (dialogOpen)
        return;

    // One value drawn for every parameter, so each parameter always gets the same draw.
    for (auto* parameter : processor.getParameters())
    {
        const auto r = random.nextFloat();
        auto* p = dynamic_cast<QV_NewFloatParameter*> (parameter);
        if (p == nullptr || p->locked.load() || ! p->randomisable)
            continue;

        p->setValue (r);
        p->sendValueChangedMessageToListeners (r);
    }

    setModified (true);
}

void PresetBar::setModified (bool isModified)
{
    modified = isModified;
    processor.settings->presetModified = isModified;
    changed();
}
} // namespace corvane
