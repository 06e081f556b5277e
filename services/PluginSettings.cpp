#include "services/PluginSettings.h"

#include "engine/ProcessorEnvironment.h"
#include "services/SafeXml.h"

namespace
{
juce::String makerFolder (const PluginSettings& settings)
{
    return settings.baseFolder + "/" + SettingsFile::makerName;
}

void settleDefaultFolders (PluginSettings& settings)
{
    if (settings.baseFolder.isEmpty())
        settings.baseFolder = ProcessorEnvironment::defaultBaseFolder().getFullPathName();

    const auto maker = makerFolder (settings);
    const juce::String product (SettingsFile::productName);

    settings.settingsFolder = maker + "/Settings/";
    settings.presetsFolder = maker + "/Presets/" + product + "/";
    settings.irFolder = maker + "/IRs/" + product + "/";
    settings.midiFolder = maker + "/MIDI/" + product + "/";
    settings.samplesFolder = maker + "/Samples/" + product + "/";

    settings.settingsPath = settings.settingsFolder;
    settings.presetsPath = settings.presetsFolder;
    settings.samplesPath = settings.samplesFolder;
    settings.irFilesPath = settings.irFolder;
    settings.midiMapsPath = settings.midiFolder;
    settings.fileSettingsVersion = settings.currentSettingsVersion;
}

void createFolderIfMissing (const juce::String& path)
{
    const juce::File folder (path);
    if (! folder.exists())
        folder.createDirectory();
}

// A folder from the file is used only when it is absolute: an empty or relative one would
// resolve against the host's working directory.
juce::String folderAttribute (const juce::XmlElement& root, const char* name, const juce::String& fallback)
{
    const auto value = root.getStringAttribute (name);
    return juce::File::isAbsolutePath (value) ? value : fallback;
}

void readAttributes (PluginSettings& settings, const juce::XmlElement& root)
{
    settings.fileSettingsVersion = root.getIntAttribute ("settingsVersion", 0);
    settings.presetsPath = folderAttribute (root, "presetsPath", settings.presetsFolder);
    settings.samplesPath = folderAttribute (root, "samplesPath", settings.samplesFolder);
    settings.settingsPath = folderAttribute (root, "settingsPath", settings.settingsFolder);
    settings.irFilesPath = folderAttribute (root, "irFilesPath", settings.irFolder);
    settings.midiMapsPath = folderAttribute (root, "midiMapsPath", settings.midiFolder);
    settings.newsfeedDisabled = root.getBoolAttribute ("newsfeedDisabled", false);
    settings.usingLegacyParameters = root.getBoolAttribute ("usingLegacyParameters", false);
    settings.guiSizeSaved = root.getBoolAttribute ("guiSizeSaved", false);
    settings.savedWidth = root.getIntAttribute ("savedWidth", SettingsFile::defaultSavedWidth);
    settings.savedHeight = root.getIntAttribute ("savedHeight", SettingsFile::defaultSavedHeight);

    // Only the first "CUSTOM_SETTINGS" child counts; tags are compared ignoring case.
    for (auto* custom : root.getChildIterator())
    {
        if (! custom->hasTagName (SettingsFile::customSettingsTag))
            continue;

        settings.customSettings.clearQuick();

        for (int i = 0; i < custom->getNumAttributes(); ++i)
            settings.customSettings.add ({ custom->getAttributeName (i),
                                           custom->getAttributeValue (i).getDoubleValue(),
                                           i });
        break;
    }
}

void settleUserPresetFolder (PluginSettings& settings)
{
    const juce::File userFolder (settings.presetsPath + "User/");
    settings.userPresetFolder = userFolder.isDirectory() ? userFolder : juce::File (settings.presetsPath);
}
} // namespace

void readSettingsFile (PluginSettings& settings)
{
    settleDefaultFolders (settings);
    createFolderIfMissing (settings.settingsPath);
    createFolderIfMissing (settings.midiMapsPath);

    const juce::File file (settings.settingsPath + settings.settingsFileName);

    if (! file.exists())
    {
        writeSettingsFile (settings);
    }
    else
    {
        const auto root = SafeXml::parseFile (file);

        if (root != nullptr && root->hasTagName (SettingsFile::rootTag))
        {
            // Another product's file is left alone.
            if (root->getStringAttribute ("pluginName") == SettingsFile::productName)
                readAttributes (settings, *root);
        }
        else if (root != nullptr && root->hasTagName (SettingsFile::olderRootTag))
        {
            if (file.deleteFile())
                readSettingsFile (settings);
            else
                settleUserPresetFolder (settings);
            return;
        }
        // An unparsable file or any other root is left alone with the defaults in force.

        if (settings.fileSettingsVersion < settings.currentSettingsVersion)
            writeSettingsFile (settings);
    }

    settleUserPresetFolder (settings);
}

void writeSettingsFile (PluginSettings& settings)
{
    juce::XmlElement root (SettingsFile::rootTag);
    root.setAttribute ("pluginName", SettingsFile::productName);
    root.setAttribute ("settingsVersion", settings.currentSettingsVersion);
    root.setAttribute ("presetsPath", settings.presetsPath);
    root.setAttribute ("samplesPath", settings.samplesPath);
    root.setAttribute ("settingsPath", settings.settingsPath);
    root.setAttribute ("irFilesPath", settings.irFilesPath);
    root.setAttribute ("midiMapsPath", settings.midiMapsPath);
    root.setAttribute ("newsfeedDisabled", settings.newsfeedDisabled ? 1 : 0);
    root.setAttribute ("usingLegacyParameters", settings.usingLegacyParameters ? 1 : 0);
    root.setAttribute ("guiSizeSaved", settings.guiSizeSaved ? 1 : 0);
    root.setAttribute ("savedWidth", settings.savedWidth);
    root.setAttribute ("savedHeight", settings.savedHeight);

    if (! settings.customSettings.isEmpty())
    {
        auto* custom = root.createNewChildElement (SettingsFile::customSettingsTag);
        for (const auto& entry : settings.customSettings)
            custom->setAttribute (entry.name, entry.value);
    }

    // writeTo goes through a temporary file that then replaces the target.
    root.writeTo (juce::File (settings.settingsPath + settings.settingsFileName), {});
}
