#include "services/PluginSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "services/RegularFile.h"
#include "services/UntrustedText.h"
#include "services/UntrustedXml.h"
#include "services/XmlFile.h"

juce::File defaultBaseFolder()
{
   #if JUCE_LINUX || JUCE_BSD
    // The shared documents folder is /opt here, which a user cannot write.
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
   #else
    return juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory);
   #endif
}

namespace
{
juce::String makerFolder (const PluginSettings& settings)
{
    return settings.baseFolder + "/" + SettingsFile::makerName;
}

void settleDefaultFolders (PluginSettings& settings)
{
    if (settings.baseFolder.isEmpty())
        settings.baseFolder = defaultBaseFolder().getFullPathName();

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

// A folder from the file is used only when it is an absolute path as it stands: an empty or
// relative one would resolve against the host's working directory, and "~" is not expanded here.
juce::String folderAttribute (const juce::XmlElement& root, const char* name, const juce::String& fallback)
{
    const auto value = root.getStringAttribute (name);
    if (! SettingsFile::isAbsoluteFolder (value))
        return fallback;

    // File names are joined to folders by concatenation; where '\\' is no separator, a folder
    // ending in it would name another folder.
    const bool endsInSeparator = value.endsWithChar ('/') || value.endsWithChar (juce::File::getSeparatorChar());
    const auto folder = endsInSeparator ? value : value + "/";
    return SettingsFile::isStorableFolder (folder) ? folder : fallback;
}

int intAttribute (const juce::XmlElement& root, const char* name, int absent)
{
    if (! root.hasAttribute (name))
        return absent;

    return UntrustedText::leadingInt (root.getStringAttribute (name)).value_or (absent);
}

void readAttributes (PluginSettings& settings, const juce::XmlElement& root)
{
    using Kind = SettingsFile::RootAttribute::Kind;
    for (const auto& attribute : SettingsFile::rootAttributes)
    {
        switch (attribute.kind)
        {
            case Kind::pluginName:
                break; // compared before anything is read
            case Kind::version:
                settings.fileSettingsVersion = intAttribute (root, attribute.name, 0);
                break;
            case Kind::folder:
                settings.*attribute.folder = folderAttribute (root, attribute.name, settings.*attribute.defaultFolder);
                break;
            case Kind::flag:
                settings.*attribute.flag = root.getBoolAttribute (attribute.name, false);
                break;
            case Kind::number:
                settings.*attribute.number = intAttribute (root, attribute.name, attribute.absentNumber);
                break;
        }
    }

    // Only the first "CUSTOM_SETTINGS" child counts; tags are compared ignoring case.
    for (auto* custom : root.getChildIterator())
    {
        if (! custom->hasTagName (SettingsFile::customSettingsTag))
            continue;

        settings.customSettings.clearQuick();

        // A value that is not a finite number reads as 0, so that writing it back stays defined.
        for (int i = 0; i < custom->getNumAttributes(); ++i)
            if (custom->getAttributeName (i).getNumBytesAsUTF8() <= (size_t) SettingsFile::maxCustomNameBytes)
                settings.customSettings.add ({ custom->getAttributeName (i),
                                               UntrustedText::leadingDouble (custom->getAttributeValue (i)).value_or (0.0),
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

    const auto file = SettingsFile::fileOf (settings);

    if (! file.exists())
    {
        writeSettingsFile (settings);
    }
    else
    {
        const auto root = UntrustedXml::parseFile (file);
        const auto kind = root != nullptr      ? SettingsFile::readDocument (settings, *root)
                        : SettingsFile::hasOlderRootTag (file) ? SettingsFile::DocumentKind::older
                                                 : SettingsFile::DocumentKind::other;

        if (kind == SettingsFile::DocumentKind::older)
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

namespace SettingsFile
{
namespace
{
bool isKnownAttribute (const juce::String& name)
{
    // Any other is a newer version's.
    return std::any_of (std::begin (rootAttributes), std::end (rootAttributes),
                        [&name] (const RootAttribute& known) { return name == known.name; });
}
} // namespace

// The older layout's root tag starts with a digit, which no XML name may, so the reader of XML
// refuses such a file; it is known by the start of its root tag instead. Only the first few
// kilobytes are looked at.
bool hasOlderRootTag (const juce::File& file)
{
    const auto in = RegularFile::open (file);
    juce::MemoryBlock head;
    if (in == nullptr || in->readIntoMemoryBlock (head, 4096) == 0 || in->failed())
        return false;

    auto text = UntrustedText::fromUtf8 (static_cast<const char*> (head.getData()), head.getSize());

    for (;;)
    {
        text = text.trimStart();
        if (text.startsWithChar (0xfeff))
            text = text.substring (1);
        else if (text.startsWith ("<?"))
            text = text.fromFirstOccurrenceOf ("?>", false, false);
        else if (text.startsWith ("<!--"))
            text = text.fromFirstOccurrenceOf ("-->", false, false);
        else
            break;
    }

    const auto tagLength = (int) std::strlen (olderRootTag) + 1;
    return text.length() > tagLength && text.startsWithIgnoreCase ("<" + juce::String (olderRootTag))
        && juce::String (" \t\r\n/>").containsChar (text[tagLength]);
}

bool isAbsoluteFolder (const juce::String& path)
{
    return ! path.startsWithChar ('~') && juce::File::isAbsolutePath (path);
}

bool isStorableFolder (const juce::String& path)
{
   #if JUCE_WINDOWS
    const auto length = juce::CharPointer_UTF16::getBytesRequiredFor (path.getCharPointer()) / 2;
   #else
    const auto length = path.getNumBytesAsUTF8();
   #endif
    return length <= (size_t) maxFolderLength && UntrustedXml::canCarry (path);
}

juce::File fileOf (const PluginSettings& settings)
{
    if (! isAbsoluteFolder (settings.settingsFolder))
        return {};

    return juce::File (settings.settingsFolder + settings.settingsFileName);
}

DocumentKind readDocument (PluginSettings& settings, const juce::XmlElement& root)
{
    if (root.hasTagName (olderRootTag))
        return DocumentKind::older;

    if (! root.hasTagName (rootTag))
        return DocumentKind::other;

    // Another product's file is left alone.
    if (root.getStringAttribute (productNameAttribute) != productName)
        return DocumentKind::otherProduct;

    readAttributes (settings, root);
    return DocumentKind::current;
}

std::unique_ptr<juce::XmlElement> createDocument (const PluginSettings& settings)
{
    auto document = std::make_unique<juce::XmlElement> (rootTag);
    auto& root = *document;
    for (const auto& attribute : rootAttributes)
    {
        switch (attribute.kind)
        {
            case RootAttribute::Kind::pluginName:
                root.setAttribute (attribute.name, productName);
                break;
            case RootAttribute::Kind::version:
                root.setAttribute (attribute.name, settings.currentSettingsVersion);
                break;
            case RootAttribute::Kind::folder:
                // A folder the file cannot store is left out, so the reader takes the default folder
                // for it instead of refusing the whole file.
                if (isStorableFolder (settings.*attribute.folder))
                    root.setAttribute (attribute.name, settings.*attribute.folder);
                break;
            case RootAttribute::Kind::flag:
                root.setAttribute (attribute.name, settings.*attribute.flag ? 1 : 0);
                break;
            case RootAttribute::Kind::number:
                root.setAttribute (attribute.name, settings.*attribute.number);
                break;
        }
    }

    if (! settings.customSettings.isEmpty())
    {
        // Only what the reader takes back, so that the file stays readable.
        auto* custom = root.createNewChildElement (SettingsFile::customSettingsTag);
        for (const auto& entry : settings.customSettings)
            if (entry.name.getNumBytesAsUTF8() <= (size_t) maxCustomNameBytes
                && custom->getNumAttributes() < UntrustedXml::maxAttributesPerElement)
                custom->setAttribute (entry.name, XmlFile::numberText (std::isfinite (entry.value) ? entry.value : 0.0));
    }

    return document;
}

juce::MemoryBlock createText (const PluginSettings& settings)
{
    return XmlFile::textOf (*createDocument (settings));
}

juce::MemoryBlock createTextKeeping (const PluginSettings& settings, const juce::XmlElement& fileRoot)
{
    // Only a newer version's file holds what this version does not know.
    const auto fileVersion = fileRoot.getStringAttribute (versionAttribute);
    if (UntrustedText::leadingInt (fileVersion).value_or (0) <= settings.currentSettingsVersion)
        return createText (settings);

    auto document = createDocument (settings);
    document->setAttribute (versionAttribute, fileVersion);

    for (int i = 0; i < fileRoot.getNumAttributes(); ++i)
        if (! isKnownAttribute (fileRoot.getAttributeName (i)))
            document->setAttribute (fileRoot.getAttributeName (i), fileRoot.getAttributeValue (i));

    // "CUSTOM_SETTINGS" is written from the record; only the first such child was read.
    for (const auto* child : fileRoot.getChildIterator())
        if (! child->hasTagName (customSettingsTag))
            document->addChildElement (new juce::XmlElement (*child));

    auto text = XmlFile::textOf (*document);
    return isReadable (text) ? text : createText (settings);
}

bool isReadable (const juce::MemoryBlock& text)
{
    return text.getSize() <= UntrustedXml::maxBytes && UntrustedXml::parse (text.getData(), text.getSize()) != nullptr;
}
} // namespace SettingsFile

void writeSettingsFile (PluginSettings& settings)
{
    const auto file = SettingsFile::fileOf (settings);
    if (file == juce::File())
        return;

    // A newer version's file keeps what this version does not know, whichever writer saves it.
    const auto root = file.existsAsFile() ? UntrustedXml::parseFile (file) : nullptr;
    auto scratch = settings;
    if (root != nullptr && SettingsFile::readDocument (scratch, *root) == SettingsFile::DocumentKind::current)
        XmlFile::replaceWith (file, SettingsFile::createTextKeeping (settings, *root));
    else
        XmlFile::replaceWith (file, SettingsFile::createText (settings));
}

void writeSavedEditorSize (PluginSettings& settings)
{
    const auto file = SettingsFile::fileOf (settings);
    if (file == juce::File())
        return;

    const auto root = file.existsAsFile() ? UntrustedXml::parseFile (file) : nullptr;

    // Read into a scratch record, so that nothing of the file reaches this instance's record. The
    // file is rewritten from that record rather than as parsed: the record's writer keeps every
    // value within what the reader takes back; of the rest, only what reads again is kept.
    auto scratch = settings;
    scratch.customSettings.clearQuick();
    if (root == nullptr || SettingsFile::readDocument (scratch, *root) != SettingsFile::DocumentKind::current
        || scratch.fileSettingsVersion < settings.currentSettingsVersion)
    {
        writeSettingsFile (settings);
        return;
    }

    scratch.savedWidth = settings.savedWidth;
    scratch.savedHeight = settings.savedHeight;
    XmlFile::replaceWith (file, SettingsFile::createTextKeeping (scratch, *root));
}
