#pragma once

#include <climits>

#include <juce_core/juce_core.h>

#include "services/UntrustedXml.h"

namespace SettingsFile
{
inline constexpr const char* rootTag = "CRVPLG_1649693497_Plugin_Settings";
inline constexpr const char* olderRootTag = "1649693497_Plugin_Settings";
inline constexpr const char* customSettingsTag = "CUSTOM_SETTINGS";
inline constexpr const char* productName = "Tallowfen";
inline constexpr const char* makerName = "Corvane";
inline constexpr int defaultSavedWidth = 960;
inline constexpr int defaultSavedHeight = 540;

// The longest folder the system can open, without the terminating zero: UTF-16 units on Windows,
// bytes elsewhere. A longer folder is treated as missing, which also bounds the file.
#if JUCE_WINDOWS
inline constexpr int maxFolderLength = 260 - 1;
#else
inline constexpr int maxFolderLength = PATH_MAX - 1;
#endif

// Longer names of custom settings are dropped: the file writes them back as they came, and with
// no bound they alone could fill it.
inline constexpr int maxCustomNameBytes = 1024;

// The largest file the writer can produce from a record, with every value at its longest: five folders whose
// every character is written as a 10-byte reference ("&#1114111;"), every custom setting of the
// longest name on a line of its own with the longest number, and 4 KiB for the rest. It must stay
// readable.
inline constexpr size_t maxDocumentBytes =
    5 * (size_t) maxFolderLength * 10 + (size_t) UntrustedXml::maxAttributesPerElement * (maxCustomNameBytes + 128) + 4096;
static_assert (maxDocumentBytes < UntrustedXml::maxBytes);
} // namespace SettingsFile

// Folder that holds the maker's folder when nothing else is given: the shared documents folder
// (the user's own where the shared one is not writable).
juce::File defaultBaseFolder();

// One free name/value pair of the settings file's "CUSTOM_SETTINGS" element.
struct CustomSetting
{
    juce::String name;
    double value = 0.0;
    int index = 0; // position of the attribute in "CUSTOM_SETTINGS", from 0
};

// The settings of one processor instance: folders, user options and the saved editor size.
// Folder strings end with "/" and are joined to file names by plain concatenation.
// Message thread only.
struct PluginSettings
{
    // Root of the default folders. Left empty, the reader takes the machine's default; a caller
    // that sets it first (the processor's environment, tests) decides where the maker's folder is.
    juce::String baseFolder;
    juce::String settingsFolder;
    juce::String presetsFolder;
    juce::String samplesFolder;
    juce::String settingsPath;
    juce::String presetsPath;
    juce::String samplesPath;
    juce::String irFolder;
    juce::String irFilesPath;
    juce::String midiFolder;
    juce::String midiMapsPath;
    int currentSettingsVersion = 3;
    int fileSettingsVersion = 0;
    int savedWidth = SettingsFile::defaultSavedWidth;
    int savedHeight = SettingsFile::defaultSavedHeight;
    juce::String settingsFileName { "Tallowfen.cvs" };
    juce::File userPresetFolder;
    juce::File defaultPresetFile;
    bool presetModified = false;
    bool newsfeedDisabled = false;
    bool guiSizeSaved = false;
    bool usingLegacyParameters = false;
    juce::Array<CustomSetting> customSettings;
};

// Settles the default folders, creates the settings and MIDI-map folders when missing, and reads
// the settings file from the default settings folder, writing it when it is missing or older.
void readSettingsFile (PluginSettings& settings);

// Writes the whole record as the settings file, over a newer version's file keeping what this
// version does not know (see createTextKeeping); a failed write is not reported.
void writeSettingsFile (PluginSettings& settings);

// Stores only the record's savedWidth and savedHeight in the settings file, keeping the values
// another instance has saved there since this record was read (as the reader takes them), and
// from a newer version's file its "settingsVersion" and what this version does not know (see
// createTextKeeping). A missing file, or one that is not this product's current settings file,
// is replaced by the whole record as writeSettingsFile does.
void writeSavedEditorSize (PluginSettings& settings);

namespace SettingsFile
{
inline constexpr const char* productNameAttribute = "pluginName";
inline constexpr const char* versionAttribute = "settingsVersion";

// One attribute of the settings file's root and the record's field it carries.
struct RootAttribute
{
    enum class Kind
    {
        pluginName, // the product's name, written as it is and compared when read
        version,    // currentSettingsVersion written, fileSettingsVersion read (0 when absent)
        folder,     // an absolute folder; its default folder when absent or unusable
        flag,       // "0" or "1"; false when absent
        number      // a decimal integer; absentNumber when absent
    };

    const char* name;
    Kind kind;
    juce::String PluginSettings::*folder = nullptr;
    juce::String PluginSettings::*defaultFolder = nullptr;
    bool PluginSettings::*flag = nullptr;
    int PluginSettings::*number = nullptr;
    int absentNumber = 0;
};

// Every attribute of the root that this version reads and writes, in the order written. The
// reader, the writer and what a newer version's file keeps all go by this list, so an attribute
// is added here alone.
inline const RootAttribute rootAttributes[] = {
    { productNameAttribute, RootAttribute::Kind::pluginName },
    { versionAttribute, RootAttribute::Kind::version },
    { "presetsPath", RootAttribute::Kind::folder, &PluginSettings::presetsPath, &PluginSettings::presetsFolder },
    { "samplesPath", RootAttribute::Kind::folder, &PluginSettings::samplesPath, &PluginSettings::samplesFolder },
    { "settingsPath", RootAttribute::Kind::folder, &PluginSettings::settingsPath, &PluginSettings::settingsFolder },
    { "irFilesPath", RootAttribute::Kind::folder, &PluginSettings::irFilesPath, &PluginSettings::irFolder },
    { "midiMapsPath", RootAttribute::Kind::folder, &PluginSettings::midiMapsPath, &PluginSettings::midiFolder },
    { "newsfeedDisabled", RootAttribute::Kind::flag, nullptr, nullptr, &PluginSettings::newsfeedDisabled },
    { "usingLegacyParameters", RootAttribute::Kind::flag, nullptr, nullptr, &PluginSettings::usingLegacyParameters },
    { "guiSizeSaved", RootAttribute::Kind::flag, nullptr, nullptr, &PluginSettings::guiSizeSaved },
    { "savedWidth", RootAttribute::Kind::number, nullptr, nullptr, nullptr, &PluginSettings::savedWidth, defaultSavedWidth },
    { "savedHeight", RootAttribute::Kind::number, nullptr, nullptr, nullptr, &PluginSettings::savedHeight,
      defaultSavedHeight },
};

enum class DocumentKind
{
    current,      // this product's file: read into the record
    otherProduct, // the root of the settings file with another or no "pluginName": nothing read
    older,        // the older layout's root: nothing read, the file is to be replaced
    other         // any other root: nothing read
};

// Reads a parsed settings document into the record (folders and numbers checked, as the reader
// of the file does) and tells what kind of document it was.
DocumentKind readDocument (PluginSettings& settings, const juce::XmlElement& root);

// The settings file's element for the record. A folder that is not storable (see
// isStorableFolder) is left out, and reads back as its default folder.
std::unique_ptr<juce::XmlElement> createDocument (const PluginSettings& settings);

// The settings file's bytes for the record, as the writers put them in the file.
juce::MemoryBlock createText (const PluginSettings& settings);

// The bytes for the record over a file of this product read before. From a newer version's file
// (a higher "settingsVersion") they keep that version and the root's attributes and child
// elements that this version does not know, in their order, so that the newer version does not
// take its file for an older one; without them when the whole would not read again (the reader's
// caps), and for any other file: createText.
juce::MemoryBlock createTextKeeping (const PluginSettings& settings, const juce::XmlElement& fileRoot);

// Whether the bytes are a document that the reader of the file takes.
bool isReadable (const juce::MemoryBlock& text);

// Whether a file that the reader of XML refused starts with the older layout's root tag, which is
// no XML name (it starts with a digit). Only the file's first few kilobytes are read.
bool hasOlderRootTag (const juce::File& file);

// Whether a folder from outside counts: an absolute path as it stands ("~" is not a home folder).
bool isAbsoluteFolder (const juce::String& path);

// Whether the file can store a folder so that it reads back as it is: within maxFolderLength, and
// carried by XML as it stands (see UntrustedXml::canCarry).
bool isStorableFolder (const juce::String& path);

// Where the settings file lives: always in the default settings folder, which is the only place
// the reader looks. settingsPath is a value kept in the file (the news file's folder), never the
// file's own location, or a save after choosing another folder would be lost at the next start.
// juce::File() while the record has no absolute default folder (it was never read).
juce::File fileOf (const PluginSettings& settings);
} // namespace SettingsFile
