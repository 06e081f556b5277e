#include <cmath>
#include <iterator>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "services/PluginSettings.h"
#include "support/FifoWatchdog.h"
#include "support/HostileDocuments.h"
#include "support/TestEnvironment.h"

namespace
{
class SettingsFileTest : public ::testing::Test
{
protected:
    SettingsFileTest()
    {
        settings.baseFolder = base.folder.getFullPathName();
    }

    juce::File maker() const { return base.folder.getChildFile ("Corvane"); }
    juce::File settingsFolder() const { return maker().getChildFile ("Settings"); }
    juce::File settingsFile() const { return settingsFolder().getChildFile ("Tallowfen.cvs"); }
    juce::String folderPath (const juce::String& relative) const { return maker().getChildFile (relative).getFullPathName() + "/"; }

    void writeSettingsText (const juce::String& text) const
    {
        settingsFolder().createDirectory();
        ASSERT_TRUE (settingsFile().replaceWithText (text));
    }

    std::unique_ptr<juce::XmlElement> parseWritten() const { return juce::parseXML (settingsFile()); }

    PluginSettings readAtNextStart() const
    {
        PluginSettings next;
        next.baseFolder = settings.baseFolder;
        readSettingsFile (next);
        return next;
    }

    // Compared with EXPECT_TRUE so that a failure does not print a whole file.
    juce::String settingsBytes() const { return settingsFile().loadFileAsString(); }

    TemporaryFolder base;
    PluginSettings settings;
};

constexpr const char* declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

juce::String settingsDocument (const juce::String& rootTag, const juce::String& attributes,
                               const juce::String& children = {})
{
    return juce::String (declaration) + "<" + rootTag + " " + attributes + ">" + children + "</" + rootTag + ">";
}
} // namespace

TEST_F (SettingsFileTest, FirstStartCreatesSettingsAndMidiFoldersAndWritesTheDefaults)
{
    readSettingsFile (settings);

    EXPECT_EQ (settings.settingsPath, folderPath ("Settings"));
    EXPECT_EQ (settings.presetsPath, folderPath ("Presets/Tallowfen"));
    EXPECT_EQ (settings.samplesPath, folderPath ("Samples/Tallowfen"));
    EXPECT_EQ (settings.irFilesPath, folderPath ("IRs/Tallowfen"));
    EXPECT_EQ (settings.midiMapsPath, folderPath ("MIDI/Tallowfen"));

    EXPECT_TRUE (settingsFolder().isDirectory());
    EXPECT_TRUE (maker().getChildFile ("MIDI/Tallowfen").isDirectory());
    for (auto notCreated : { "Presets", "Samples", "IRs" })
        EXPECT_FALSE (maker().getChildFile (notCreated).exists()) << notCreated;

    EXPECT_EQ (settings.userPresetFolder, juce::File (settings.presetsPath));
    EXPECT_EQ (settings.fileSettingsVersion, 3);

    const auto text = settingsFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;

    const auto written = parseWritten();
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getTagName(), "CRVPLG_1649693497_Plugin_Settings");
    EXPECT_EQ (written->getNumChildElements(), 0);

    const juce::StringArray expectedOrder { "pluginName", "settingsVersion", "presetsPath", "samplesPath",
                                            "settingsPath", "irFilesPath", "midiMapsPath", "newsfeedDisabled",
                                            "usingLegacyParameters", "guiSizeSaved", "savedWidth", "savedHeight" };
    ASSERT_EQ (written->getNumAttributes(), expectedOrder.size());
    for (int i = 0; i < expectedOrder.size(); ++i)
        EXPECT_EQ (written->getAttributeName (i), expectedOrder[i]);

    EXPECT_EQ (written->getStringAttribute ("pluginName"), "Tallowfen");
    EXPECT_EQ (written->getStringAttribute ("settingsVersion"), "3");
    EXPECT_EQ (written->getStringAttribute ("settingsPath"), settings.settingsPath);
    EXPECT_EQ (written->getStringAttribute ("newsfeedDisabled"), "0");
    EXPECT_EQ (written->getStringAttribute ("savedWidth"), "960");
    EXPECT_EQ (written->getStringAttribute ("savedHeight"), "540");
}

TEST_F (SettingsFileTest, ReadsEveryValueOfACurrentFileWithoutRewritingIt)
{
    const auto elsewhere = base.folder.getChildFile ("elsewhere").getFullPathName();
    const auto text = settingsDocument ("CRVPLG_1649693497_Plugin_Settings",
                                        "pluginName=\"Tallowfen\" settingsVersion=\"3\""
                                        " presetsPath=\"" + elsewhere + "/p/\" samplesPath=\"" + elsewhere + "/s/\""
                                        " settingsPath=\"" + elsewhere + "/settings/\" irFilesPath=\"" + elsewhere + "/i/\""
                                        " midiMapsPath=\"" + elsewhere + "/m/\" newsfeedDisabled=\"1\""
                                        " usingLegacyParameters=\"yes\" guiSizeSaved=\"true\""
                                        " savedWidth=\"1050\" savedHeight=\"810\"");
    writeSettingsText (text);
    const auto before = settingsBytes();

    readSettingsFile (settings);

    EXPECT_EQ (settings.presetsPath, elsewhere + "/p/");
    EXPECT_EQ (settings.samplesPath, elsewhere + "/s/");
    EXPECT_EQ (settings.settingsPath, elsewhere + "/settings/");
    EXPECT_EQ (settings.irFilesPath, elsewhere + "/i/");
    EXPECT_EQ (settings.midiMapsPath, elsewhere + "/m/");
    EXPECT_TRUE (settings.newsfeedDisabled);
    EXPECT_TRUE (settings.usingLegacyParameters);
    EXPECT_TRUE (settings.guiSizeSaved);
    EXPECT_EQ (settings.savedWidth, 1050);
    EXPECT_EQ (settings.savedHeight, 810);
    EXPECT_EQ (settings.fileSettingsVersion, 3);
    EXPECT_TRUE (settings.customSettings.isEmpty());

    EXPECT_TRUE (settingsBytes() == before);
    // Only the default settings and MIDI-map folders are ever created.
    EXPECT_FALSE (juce::File (elsewhere).exists());

    // Later writes stay where the reader looks; the folder named in the file stays a value.
    ASSERT_TRUE (juce::File (elsewhere + "/settings/").createDirectory());
    settings.savedWidth = 700;
    writeSettingsFile (settings);
    EXPECT_FALSE (juce::File (elsewhere + "/settings/Tallowfen.cvs").exists());
    const auto written = parseWritten();
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getStringAttribute ("savedWidth"), "700");
    EXPECT_EQ (written->getStringAttribute ("settingsPath"), elsewhere + "/settings/");
}

TEST_F (SettingsFileTest, ASaveAfterChoosingAnotherSettingsFolderIsReadAtTheNextStart)
{
    readSettingsFile (settings);
    const auto chosen = base.folder.getChildFile ("chosen").getFullPathName() + "/";
    ASSERT_TRUE (juce::File (chosen).createDirectory());

    settings.settingsPath = chosen;
    settings.guiSizeSaved = true;
    writeSettingsFile (settings);
    settings.savedWidth = 1050; // a later save goes to the same file
    writeSettingsFile (settings);

    PluginSettings nextStart;
    nextStart.baseFolder = settings.baseFolder;
    readSettingsFile (nextStart);

    EXPECT_EQ (nextStart.settingsPath, chosen);
    EXPECT_TRUE (nextStart.guiSizeSaved);
    EXPECT_EQ (nextStart.savedWidth, 1050);
    EXPECT_FALSE (juce::File (chosen + "Tallowfen.cvs").exists());
}

TEST_F (SettingsFileTest, ARecordThatWasNeverReadWritesNothing)
{
    PluginSettings unread;
    writeSettingsFile (unread);
    writeSavedEditorSize (unread);
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("Tallowfen.cvs").exists());
}

TEST_F (SettingsFileTest, TheSizeWriterKeepsWhatAnotherInstanceSavedSince)
{
    readSettingsFile (settings);
    settings.guiSizeSaved = true;
    writeSettingsFile (settings);

    // A second instance, started before this one's editor closes, saves its own choices.
    PluginSettings second;
    second.baseFolder = settings.baseFolder;
    readSettingsFile (second);
    second.presetsPath = base.folder.getFullPathName() + "/mine/";
    second.newsfeedDisabled = true;
    second.customSettings.add ({ "knob", 0.25, 0 });
    writeSettingsFile (second);

    // This instance's editor closes with its stale record.
    settings.savedWidth = 466;
    settings.savedHeight = 360;
    writeSavedEditorSize (settings);

    const auto written = parseWritten();
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getStringAttribute ("presetsPath"), second.presetsPath);
    EXPECT_EQ (written->getStringAttribute ("newsfeedDisabled"), "1");
    ASSERT_NE (written->getChildByName ("CUSTOM_SETTINGS"), nullptr);
    EXPECT_EQ (written->getChildByName ("CUSTOM_SETTINGS")->getStringAttribute ("knob"), "0.25");
    EXPECT_EQ (written->getStringAttribute ("savedWidth"), "466");
    EXPECT_EQ (written->getStringAttribute ("savedHeight"), "360");

    // The record itself keeps what it had; the file's values count from the next start.
    EXPECT_FALSE (settings.newsfeedDisabled);
}

TEST_F (SettingsFileTest, TheSizeWriterWritesTheWholeRecordOverAMissingOrForeignFile)
{
    const juce::String foreign[] = {
        {}, // no file
        settingsDocument ("CRVPLG_1649693497_Plugin_Settings", "pluginName=\"Other\" settingsVersion=\"3\" savedWidth=\"1\""),
        settingsDocument ("SomethingElse", "pluginName=\"Tallowfen\""),
        settingsDocument ("CRVPLG_1649693497_Plugin_Settings", "pluginName=\"Tallowfen\" newsfeedDisabled=\"1\""), // older
        "not xml at all <",
    };

    readSettingsFile (settings);
    settings.savedWidth = 700;
    settings.usingLegacyParameters = true;

    for (const auto& text : foreign)
    {
        SCOPED_TRACE (text);
        settingsFile().deleteFile();
        if (text.isNotEmpty())
            writeSettingsText (text);

        writeSavedEditorSize (settings);

        const auto written = parseWritten();
        ASSERT_NE (written, nullptr);
        EXPECT_TRUE (written->hasTagName ("CRVPLG_1649693497_Plugin_Settings"));
        EXPECT_EQ (written->getStringAttribute ("pluginName"), "Tallowfen");
        EXPECT_EQ (written->getStringAttribute ("settingsVersion"), "3");
        EXPECT_EQ (written->getStringAttribute ("savedWidth"), "700");
        EXPECT_EQ (written->getStringAttribute ("usingLegacyParameters"), "1");
        EXPECT_EQ (written->getStringAttribute ("newsfeedDisabled"), "0");
    }
}

TEST_F (SettingsFileTest, FilesOfOtherProductsOtherRootsAndBrokenTextAreLeftAloneWithTheDefaults)
{
    struct Case
    {
        const char* label;
        juce::String text;
        bool read;
    };

    const juce::String currentAttributes = "settingsVersion=\"3\" guiSizeSaved=\"1\" savedWidth=\"1000\"";

    const Case cases[] = {
        { "lower-case root", settingsDocument ("crvplg_1649693497_plugin_settings", "pluginName=\"Tallowfen\" " + currentAttributes), true },
        { "lower-case name", settingsDocument ("CRVPLG_1649693497_Plugin_Settings", "pluginName=\"tallowfen\" " + currentAttributes), false },
        { "other product", settingsDocument ("CRVPLG_1649693497_Plugin_Settings", "pluginName=\"Brasswick\" " + currentAttributes), false },
        { "no name", settingsDocument ("CRVPLG_1649693497_Plugin_Settings", currentAttributes), false },
        { "other root", settingsDocument ("Tallowfen_Preset", "pluginName=\"Tallowfen\" " + currentAttributes), false },
        { "not XML", "this is not XML", false },
        { "truncated", settingsDocument ("CRVPLG_1649693497_Plugin_Settings", "pluginName=\"Tallowfen\" " + currentAttributes).upToLastOccurrenceOf ("\"", false, false), false },
        { "unknown entity", settingsDocument ("CRVPLG_1649693497_Plugin_Settings", "pluginName=\"Tallowfen\" presetsPath=\"&home;\" " + currentAttributes), false },
        { "empty", "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        settingsFile().deleteFile();
        writeSettingsText (c.text);
        const auto before = settingsBytes();

        PluginSettings fresh;
        fresh.baseFolder = settings.baseFolder;
        readSettingsFile (fresh);

        EXPECT_EQ (fresh.guiSizeSaved, c.read);
        EXPECT_EQ (fresh.savedWidth, c.read ? 1000 : 960);
        EXPECT_EQ (fresh.fileSettingsVersion, 3);
        EXPECT_TRUE (settingsBytes() == before);
    }
}

TEST_F (SettingsFileTest, AnOlderRootIsDeletedAndReplacedByTheDefaults)
{
    writeSettingsText (settingsDocument ("1649693497_plugin_settings",
                                         "pluginName=\"Tallowfen\" settingsVersion=\"3\" guiSizeSaved=\"1\" savedWidth=\"1000\"",
                                         "<CUSTOM_SETTINGS a=\"1\"/>"));

    readSettingsFile (settings);

    EXPECT_FALSE (settings.guiSizeSaved);
    EXPECT_EQ (settings.savedWidth, 960);
    EXPECT_TRUE (settings.customSettings.isEmpty());

    const auto written = parseWritten();
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getTagName(), "CRVPLG_1649693497_Plugin_Settings");
    EXPECT_EQ (written->getStringAttribute ("guiSizeSaved"), "0");
    EXPECT_EQ (written->getStringAttribute ("savedWidth"), "960");
    EXPECT_EQ (written->getNumChildElements(), 0);
}

TEST_F (SettingsFileTest, AFileWithoutVersionIsRewrittenAtOnceWithTheValuesRead)
{
    writeSettingsText (settingsDocument ("CRVPLG_1649693497_Plugin_Settings",
                                         "pluginName=\"Tallowfen\" guiSizeSaved=\"1\" savedWidth=\"1000\""));

    readSettingsFile (settings);

    EXPECT_EQ (settings.fileSettingsVersion, 0);
    const auto written = parseWritten();
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getStringAttribute ("settingsVersion"), "3");
    EXPECT_EQ (written->getStringAttribute ("guiSizeSaved"), "1");
    EXPECT_EQ (written->getStringAttribute ("savedWidth"), "1000");
    EXPECT_EQ (written->getStringAttribute ("savedHeight"), "540");
}

TEST_F (SettingsFileTest, CustomSettingsAreReadInOrderAndWrittenBack)
{
    writeSettingsText (settingsDocument ("CRVPLG_1649693497_Plugin_Settings",
                                         "pluginName=\"Tallowfen\" settingsVersion=\"3\"",
                                         "<other x=\"9\"/><custom_settings first=\"1.5\" second=\"not a number\"/>"
                                         "<CUSTOM_SETTINGS ignored=\"7\"/>"));

    readSettingsFile (settings);

    ASSERT_EQ (settings.customSettings.size(), 2);
    EXPECT_EQ (settings.customSettings[0].name, "first");
    EXPECT_DOUBLE_EQ (settings.customSettings[0].value, 1.5);
    EXPECT_EQ (settings.customSettings[0].index, 0);
    EXPECT_EQ (settings.customSettings[1].name, "second");
    EXPECT_DOUBLE_EQ (settings.customSettings[1].value, 0.0);
    EXPECT_EQ (settings.customSettings[1].index, 1);

    writeSettingsFile (settings);
    const auto written = parseWritten();
    ASSERT_NE (written, nullptr);
    ASSERT_EQ (written->getNumChildElements(), 1);
    const auto* custom = written->getChildElement (0);
    EXPECT_EQ (custom->getTagName(), "CUSTOM_SETTINGS");
    ASSERT_EQ (custom->getNumAttributes(), 2);
    EXPECT_EQ (custom->getAttributeName (0), "first");
    EXPECT_EQ (custom->getAttributeValue (0), "1.5");
    EXPECT_EQ (custom->getAttributeName (1), "second");
    EXPECT_EQ (custom->getAttributeValue (1), "0.0");
}

TEST_F (SettingsFileTest, NumbersThatDoNotParseReadAsZeroAndLeadingDigitsCount)
{
    writeSettingsText (settingsDocument ("CRVPLG_1649693497_Plugin_Settings",
                                         "pluginName=\"Tallowfen\" settingsVersion=\"three\""
                                         " savedWidth=\"wide\" savedHeight=\" 700px\" guiSizeSaved=\"no\""));

    readSettingsFile (settings);

    EXPECT_EQ (settings.savedWidth, 0);
    EXPECT_EQ (settings.savedHeight, 700);
    EXPECT_FALSE (settings.guiSizeSaved);
    // "three" reads as version 0, so the file is rewritten as version 3.
    EXPECT_EQ (parseWritten()->getStringAttribute ("settingsVersion"), "3");
}

TEST_F (SettingsFileTest, EmptyOrRelativeFoldersInTheFileFallBackToTheDefaults)
{
    writeSettingsText (settingsDocument ("CRVPLG_1649693497_Plugin_Settings",
                                         "pluginName=\"Tallowfen\" settingsVersion=\"3\" presetsPath=\"\""
                                         " samplesPath=\"relative/samples/\" settingsPath=\"./\""
                                         " irFilesPath=\"..\" midiMapsPath=\"midi\""));

    readSettingsFile (settings);

    EXPECT_EQ (settings.presetsPath, folderPath ("Presets/Tallowfen"));
    EXPECT_EQ (settings.samplesPath, folderPath ("Samples/Tallowfen"));
    EXPECT_EQ (settings.settingsPath, folderPath ("Settings"));
    EXPECT_EQ (settings.irFilesPath, folderPath ("IRs/Tallowfen"));
    EXPECT_EQ (settings.midiMapsPath, folderPath ("MIDI/Tallowfen"));
}

TEST_F (SettingsFileTest, EntitiesAreNeverResolvedAndOversizedFilesAreNotRead)
{
    const auto outside = base.folder.getChildFile ("outside.txt");
    ASSERT_TRUE (outside.replaceWithText (base.folder.getChildFile ("leaked").getFullPathName() + "/"));

    const auto withEntity = juce::String (declaration)
                          + "<!DOCTYPE r [<!ENTITY leak SYSTEM \"" + outside.getFullPathName() + "\">]>"
                          + "<CRVPLG_1649693497_Plugin_Settings pluginName=\"Tallowfen\" settingsVersion=\"3\""
                            " presetsPath=\"&leak;\" guiSizeSaved=\"1\"/>";

    const auto oversized = settingsDocument ("CRVPLG_1649693497_Plugin_Settings",
                                             "pluginName=\"Tallowfen\" settingsVersion=\"3\" guiSizeSaved=\"1\"",
                                             juce::String::repeatedString ("<x/>", 300000));

    for (const auto& text : { withEntity, oversized })
    {
        writeSettingsText (text);
        const auto before = settingsBytes();
        PluginSettings fresh;
        fresh.baseFolder = settings.baseFolder;
        readSettingsFile (fresh);

        EXPECT_FALSE (fresh.guiSizeSaved);
        EXPECT_EQ (fresh.presetsPath, folderPath ("Presets/Tallowfen"));
        EXPECT_TRUE (settingsBytes() == before);
    }
}

// A folder from the file always gets its separator, so a path without one still finds "User".
TEST_F (SettingsFileTest, UserPresetFolderIsTheUserSubfolderOnlyWhenItExists)
{
    const auto presets = base.folder.getChildFile ("presets");
    ASSERT_TRUE (presets.getChildFile ("User").createDirectory());
    const auto plain = base.folder.getChildFile ("plain");
    ASSERT_TRUE (plain.createDirectory());

    for (const auto& [presetsPath, expected] : { std::pair { presets.getFullPathName() + "/", presets.getChildFile ("User") },
                                                 std::pair { presets.getFullPathName(), presets.getChildFile ("User") },
                                                 std::pair { plain.getFullPathName(), plain } })
    {
        settingsFile().deleteFile();
        writeSettingsText (settingsDocument ("CRVPLG_1649693497_Plugin_Settings",
                                             "pluginName=\"Tallowfen\" settingsVersion=\"3\" presetsPath=\"" + presetsPath + "\""));
        PluginSettings fresh;
        fresh.baseFolder = settings.baseFolder;
        readSettingsFile (fresh);

        EXPECT_EQ (fresh.userPresetFolder, expected) << presetsPath;
    }
}

TEST_F (SettingsFileTest, HostileFilesAreLeftAloneWithTheDefaults)
{
    const juce::String root = "CRVPLG_1649693497_Plugin_Settings";
    const juce::String attributes = "pluginName=\"Tallowfen\" settingsVersion=\"3\" guiSizeSaved=\"1\" savedWidth=\"1000\"";

    const struct
    {
        const char* label;
        std::string text;
    } cases[] = {
        { "unquoted attribute, then deep nesting",
          HostileDocuments::unquotedAttributeThenDeepNesting (root.toStdString(), attributes.toStdString()) },
        { "deep nesting", HostileDocuments::deepNesting (root.toStdString(), 5000) },
        { "invalid UTF-8", "<" + root.toStdString() + " " + attributes.toStdString() + " presetsPath=\"/a\xff\x3e\"/>" },
        { "bare ampersand", "<" + root.toStdString() + " " + attributes.toStdString() + ">&<a>&#x;</" + root.toStdString() + ">" },
        { "only a byte-order mark", "\xef\xbb\xbf" },
        { "external DTD", "<!DOCTYPE r SYSTEM \"/etc/passwd\"><" + root.toStdString() + " " + attributes.toStdString() + "/>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        settingsFolder().createDirectory();
        ASSERT_TRUE (settingsFile().replaceWithData (c.text.data(), c.text.size()));

        PluginSettings fresh;
        fresh.baseFolder = settings.baseFolder;
        readSettingsFile (fresh);

        EXPECT_FALSE (fresh.guiSizeSaved);
        EXPECT_EQ (fresh.savedWidth, 960);
        EXPECT_EQ (fresh.presetsPath, folderPath ("Presets/Tallowfen"));
        EXPECT_EQ (settingsFile().getSize(), (juce::int64) c.text.size());
    }

    // A processing instruction followed by text does not stop an otherwise good file.
    writeSettingsText ("<" + root + " " + attributes + "><?p?>x</" + root + ">");
    PluginSettings fresh;
    fresh.baseFolder = settings.baseFolder;
    readSettingsFile (fresh);
    EXPECT_TRUE (fresh.guiSizeSaved);
    EXPECT_EQ (fresh.savedWidth, 1000);
}

TEST_F (SettingsFileTest, AFifoAsTheSettingsFileIsLeftAloneWithoutWaiting)
{
    ASSERT_TRUE (makeFifo (settingsFile()));

    FifoWatchdog watchdog ({ settingsFile() });
    readSettingsFile (settings);
    EXPECT_EQ (settings.presetsPath, folderPath ("Presets/Tallowfen"));
    EXPECT_FALSE (settings.guiSizeSaved);

    // The size writer replaces what is no settings file, without opening it.
    settings.savedWidth = 1000;
    writeSavedEditorSize (settings);
    EXPECT_TRUE (watchdog.finishedInTime()) << "a read waited on the FIFO";

    PluginSettings next;
    next.baseFolder = settings.baseFolder;
    readSettingsFile (next);
    EXPECT_EQ (next.savedWidth, 1000);
}

TEST_F (SettingsFileTest, FoldersTheFileCannotCarryAreLeftOutAndTheRestReadsBack)
{
    readSettingsFile (settings);

    const struct
    {
        const char* label;
        const char* name; // bytes of the folder's name
        bool carried;
    } cases[] = {
        { "accented letter", "Caf\xc3\xa9", true },
        { "markup characters", "&<>\"' x", true },
        { "tab, line feed and carriage return", "a\tb\nc\rd", true },
        { "guitar emoji", "\xf0\x9f\x8e\xb8", true },
        { "C1 control", "a\xc2\x85", true },
        { "replacement character", "\xef\xbf\xbd", true },
        { "C0 control", "a\001z", false },
        { "unit separator", "\x1f", false },
        { "U+FFFE", "\xef\xbf\xbe", false },
        { "U+FFFF", "\xef\xbf\xbf", false },
        { "Latin-1 byte", "Pr\x81sets", false },
        { "UTF-16 surrogate", "\xed\xa0\x80", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto folder = base.folder.getFullPathName() + "/" + juce::String (juce::CharPointer_UTF8 (c.name)) + "/";
        settings.presetsPath = folder;
        settings.irFilesPath = folder;
        settings.newsfeedDisabled = true;
        settings.savedWidth = 1000;
        writeSettingsFile (settings);

        PluginSettings next;
        next.baseFolder = settings.baseFolder;
        readSettingsFile (next);
        EXPECT_TRUE (next.newsfeedDisabled) << "the file was not read";
        EXPECT_EQ (next.savedWidth, 1000);
        EXPECT_STREQ (next.presetsPath.toRawUTF8(), (c.carried ? folder : folderPath ("Presets/Tallowfen")).toRawUTF8());
        EXPECT_STREQ (next.irFilesPath.toRawUTF8(), (c.carried ? folder : folderPath ("IRs/Tallowfen")).toRawUTF8());
        EXPECT_STREQ (next.samplesPath.toRawUTF8(), folderPath ("Samples/Tallowfen").toRawUTF8());
    }
}

TEST_F (SettingsFileTest, OnlyAbsoluteFoldersCountAndEachGetsItsSeparator)
{
    const auto absolute = base.folder.getChildFile ("elsewhere").getFullPathName();
    writeSettingsText (settingsDocument ("CRVPLG_1649693497_Plugin_Settings",
                                         "pluginName=\"Tallowfen\" settingsVersion=\"3\" presetsPath=\"~\""
                                         " samplesPath=\"~rel/\" settingsPath=\"~/Settings/\""
                                         " irFilesPath=\"" + absolute + "/irs\" midiMapsPath=\"" + absolute + "/midi/\""));

    readSettingsFile (settings);

    EXPECT_EQ (settings.presetsPath, folderPath ("Presets/Tallowfen"));
    EXPECT_EQ (settings.samplesPath, folderPath ("Samples/Tallowfen"));
    EXPECT_EQ (settings.settingsPath, folderPath ("Settings"));
    EXPECT_EQ (settings.irFilesPath, absolute + "/irs/");
    EXPECT_EQ (settings.midiMapsPath, absolute + "/midi/");
}

TEST_F (SettingsFileTest, NumbersBeyondTheirTypesReadAsAbsentAndCustomValuesStayFinite)
{
    writeSettingsText (settingsDocument ("CRVPLG_1649693497_Plugin_Settings",
                                         "pluginName=\"Tallowfen\" settingsVersion=\"3\" savedWidth=\"99999999999\""
                                         " savedHeight=\"-99999999999\"",
                                         "<CUSTOM_SETTINGS a=\"1.5\" b=\"nan\" c=\"1e9999999999\" d=\"-inf\" e=\"1e300\"/>"));

    readSettingsFile (settings);

    EXPECT_EQ (settings.savedWidth, 960);
    EXPECT_EQ (settings.savedHeight, 540);
    ASSERT_EQ (settings.customSettings.size(), 5);
    const double expected[] = { 1.5, 0.0, 0.0, 0.0, 1e300 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (settings.customSettings[i].value, expected[i]) << i;

    // Written back without converting a value that is not a number.
    settings.customSettings.add ({ "f", std::numeric_limits<double>::quiet_NaN(), 5 });
    writeSettingsFile (settings);
    const auto written = parseWritten();
    const auto* custom = written->getChildByName ("CUSTOM_SETTINGS");
    ASSERT_NE (custom, nullptr);
    EXPECT_EQ (custom->getStringAttribute ("b"), "0.0");
    EXPECT_EQ (custom->getStringAttribute ("f"), "0.0");
}

// Where '\' is no separator, a folder ending in it is a folder whose name ends in '\'.
TEST_F (SettingsFileTest, AFolderEndingInABackslashGetsItsSeparator)
{
    const auto named = base.folder.getChildFile ("x\\");
    ASSERT_TRUE (named.getChildFile ("User").createDirectory());
    const auto value = base.folder.getFullPathName() + "/x\\";

    writeSettingsText (settingsDocument ("CRVPLG_1649693497_Plugin_Settings",
                                         "pluginName=\"Tallowfen\" settingsVersion=\"3\" presetsPath=\"" + value + "\""));
    readSettingsFile (settings);

   #if JUCE_WINDOWS
    EXPECT_EQ (settings.presetsPath, value);
   #else
    EXPECT_EQ (settings.presetsPath, value + "/");
    EXPECT_EQ (settings.userPresetFolder, named.getChildFile ("User"));
   #endif
}

// The largest file the writer can produce: five folders at the path limit whose every byte is the
// one that the writer lengthens most ('"' as "&quot;"), and every custom setting of the longest
// kept name with a long number. Read in, rewritten at once and read back whole at the next start;
// a folder or a name one byte longer counts as missing.
TEST_F (SettingsFileTest, FoldersUpToThePathLimitAndTheLargestFileReadBack)
{
    const auto folderOf = [] (int bytes, bool separator)
    { return "/" + juce::String::repeatedString ("\"", bytes - (separator ? 2 : 1)) + (separator ? "/" : ""); };
    const auto longest = folderOf (SettingsFile::maxFolderLength, true);
    const auto longestWithoutSeparator = folderOf (SettingsFile::maxFolderLength - 1, false);

    const auto customName = [] (int index, int bytes)
    { return "c" + juce::String (index).paddedLeft ('0', 3) + juce::String::repeatedString ("n", bytes - 4); };
    const int customCount = UntrustedXml::maxAttributesPerElement;
    // As long as a number the writer gives back unchanged gets (it keeps 15 digits).
    const juce::String customText = "-1.23456789012345e-300";
    const double customValue = -1.23456789012345e-300;

    juce::String custom = "<CUSTOM_SETTINGS";
    for (int i = 0; i < customCount; ++i)
        custom << " " << customName (i, SettingsFile::maxCustomNameBytes + (i == 1 ? 1 : 0)) << "=\"" << customText << "\"";
    custom << "/>";

    const auto quoted = [] (const juce::String& folder) { return "'" + folder + "'"; };
    writeSettingsText (settingsDocument ("CRVPLG_1649693497_Plugin_Settings",
                                         "pluginName=\"Tallowfen\" settingsVersion=\"2\" guiSizeSaved=\"1\""
                                         " presetsPath="
                                             + quoted (longest) + " samplesPath=" + quoted (longestWithoutSeparator)
                                             + " settingsPath=" + quoted (longest) + " irFilesPath=" + quoted (longest)
                                             + " midiMapsPath=" + quoted (longest),
                                         custom));

    readSettingsFile (settings);

    const auto expectAsRead = [&] (const PluginSettings& s)
    {
        EXPECT_TRUE (s.guiSizeSaved);
        for (const auto* folder : { &s.presetsPath, &s.samplesPath, &s.settingsPath, &s.irFilesPath, &s.midiMapsPath })
            EXPECT_TRUE (*folder == longest) << folder->length();

        // The name one byte too long is dropped; the others stay in their order.
        ASSERT_EQ (s.customSettings.size(), customCount - 1);
        for (int i = 0; i < s.customSettings.size(); ++i)
        {
            const auto& entry = s.customSettings.getReference (i);
            EXPECT_TRUE (entry.name == customName (i == 0 ? 0 : i + 1, SettingsFile::maxCustomNameBytes)) << i;
            EXPECT_EQ (entry.value, customValue) << i;
        }
    };

    expectAsRead (settings);
    // Read from the file as written by hand: each entry keeps its position there.
    EXPECT_EQ (settings.customSettings[1].index, 2);
    const auto rewritten = settingsFile().getSize();
    EXPECT_GE (rewritten, (juce::int64) 5 * SettingsFile::maxFolderLength * 6);
    EXPECT_LE (rewritten, (juce::int64) SettingsFile::maxDocumentBytes);
    expectAsRead (readAtNextStart());

    // One byte more, with or without the separator, and a folder counts as missing.
    settingsFile().deleteFile();
    writeSettingsText (settingsDocument ("CRVPLG_1649693497_Plugin_Settings",
                                         "pluginName=\"Tallowfen\" settingsVersion=\"3\" guiSizeSaved=\"1\""
                                         " presetsPath="
                                             + quoted (folderOf (SettingsFile::maxFolderLength + 1, true))
                                             + " samplesPath=" + quoted (folderOf (SettingsFile::maxFolderLength, false))));
    const auto next = readAtNextStart();
    EXPECT_TRUE (next.guiSizeSaved);
    EXPECT_EQ (next.presetsPath, folderPath ("Presets/Tallowfen"));
    EXPECT_EQ (next.samplesPath, folderPath ("Samples/Tallowfen"));
}

// The size writer keeps another instance's values, not the file's bytes: what the reader does not
// take could grow past what it reads when written again.
TEST_F (SettingsFileTest, TheSizeWriterWritesOnlyWhatTheReaderTakes)
{
    readSettingsFile (settings);
    writeSettingsText (settingsDocument ("CRVPLG_1649693497_Plugin_Settings",
                                         "pluginName=\"Tallowfen\" settingsVersion=\"3\" newsfeedDisabled=\"1\" unknown='"
                                             + juce::String::repeatedString ("\"", 174800) + "'",
                                         "<other/>"));

    settings.savedWidth = 1000;
    writeSavedEditorSize (settings);

    EXPECT_LE (settingsFile().getSize(), (juce::int64) SettingsFile::maxDocumentBytes);
    const auto next = readAtNextStart();
    EXPECT_EQ (next.savedWidth, 1000);
    EXPECT_TRUE (next.newsfeedDisabled);
    const auto written = parseWritten();
    ASSERT_NE (written, nullptr);
    EXPECT_FALSE (written->hasAttribute ("unknown"));
    EXPECT_EQ (written->getNumChildElements(), 0);
}

// Every finite value of a custom setting comes back as the same double at the next start, however
// many digits it needs; values the framework's form carries keep that form.
TEST_F (SettingsFileTest, CustomValuesReadBackExactly)
{
    struct Case
    {
        const char* name;
        double value;
        const char* frameworkForm; // the framework's form, or nullptr where it does not read back
    };
    const Case cases[] = {
        { "largest", std::numeric_limits<double>::max(), nullptr },
        { "mostNegative", std::numeric_limits<double>::lowest(), nullptr },
        { "smallestNormal", std::numeric_limits<double>::min(), nullptr },
        { "smallestSubnormal", std::numeric_limits<double>::denorm_min(), nullptr },
        { "third", 1.0 / 3.0, nullptr },
        { "pointThreeAfterSum", 0.1 + 0.2, nullptr },
        { "belowOne", std::nextafter (1.0, 0.0), nullptr },
        { "twoTo53PlusTwo", 9007199254740994.0, nullptr },
        { "half", 0.5, "0.5" },
        { "one", 1.0, "1.0" },
        { "zero", 0.0, "0.0" },
        { "negative", -2.25, "-2.25" },
        { "tiny", 1e-7, "1.0e-7" },
    };

    readSettingsFile (settings);
    for (int i = 0; i < (int) std::size (cases); ++i)
        settings.customSettings.add ({ cases[i].name, cases[i].value, i });
    writeSettingsFile (settings);

    const auto next = readAtNextStart();
    ASSERT_EQ (next.customSettings.size(), (int) std::size (cases));
    const auto written = parseWritten();
    ASSERT_NE (written, nullptr);
    const auto* custom = written->getChildByName ("CUSTOM_SETTINGS");
    ASSERT_NE (custom, nullptr);

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.name);
        EXPECT_EQ (next.customSettings[i].name, c.name);
        EXPECT_EQ (next.customSettings[i].value, c.value) << custom->getStringAttribute (c.name);
        if (c.frameworkForm != nullptr)
        {
            EXPECT_EQ (custom->getStringAttribute (c.name), c.frameworkForm);
        }
    }

    // Written again from what was read, the file is the same.
    const auto before = settingsFile().loadFileAsString();
    auto again = next;
    writeSettingsFile (again);
    EXPECT_TRUE (settingsFile().loadFileAsString() == before);
}

// A newer version's file keeps its version and what this version does not know through either
// writer, as long as the file stays readable; without them otherwise.
TEST_F (SettingsFileTest, TheWritersKeepANewerVersionsFile)
{
    struct Case
    {
        const char* label;
        const char* version;
        int extraAttributes; // unknown attributes on the root besides "future"
        bool kept;
    };
    const Case cases[] = {
        { "newer", "4", 0, true },
        { "much newer", "12", 0, true },
        { "newer, too many attributes to keep", "4", UntrustedXml::maxAttributesPerElement - 5, false },
        { "current", "3", 0, false },
    };

    // The size writer at an editor's close, and the whole record as the settings window saves it.
    const std::pair<const char*, void (*) (PluginSettings&)> writers[] = {
        { "size writer", writeSavedEditorSize },
        { "whole record", writeSettingsFile },
    };
    for (const auto& [writerName, writer] : writers)
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (writerName) + ", " + c.label);
        juce::String extra;
        for (int i = 0; i < c.extraAttributes; ++i)
            extra << " x" << i << "=\"" << i << "\"";
        writeSettingsText (
            settingsDocument ("CRVPLG_1649693497_Plugin_Settings",
                              "pluginName=\"Tallowfen\" settingsVersion=\"" + juce::String (c.version)
                                  + "\" future=\"a &amp; b\" guiSizeSaved=\"1\" newsfeedDisabled=\"1\"" + extra,
                              "<CUSTOM_SETTINGS knob=\"0.25\"/><FUTURE_PART depth=\"1\"><INNER/></FUTURE_PART>"
                              "<custom_settings second=\"1\"/>"));
        PluginSettings record;
        record.baseFolder = settings.baseFolder;
        readSettingsFile (record);
        record.savedWidth = 1050;
        record.savedHeight = 810;
        writer (record);

        const auto written = parseWritten();
        ASSERT_NE (written, nullptr);
        EXPECT_EQ (written->getStringAttribute ("settingsVersion"), c.kept ? c.version : "3");
        EXPECT_EQ (written->hasAttribute ("future"), c.kept);
        EXPECT_EQ (written->getStringAttribute ("future"), c.kept ? "a & b" : "");
        EXPECT_EQ (written->getChildByName ("FUTURE_PART") != nullptr, c.kept);
        if (c.kept)
        {
            EXPECT_NE (written->getChildByName ("FUTURE_PART")->getChildByName ("INNER"), nullptr);
        }
        // Only the first was read; it is written from the record.
        int customChildren = 0;
        for (const auto* child : written->getChildWithTagNameIterator ("CUSTOM_SETTINGS"))
            customChildren += child->getNumAttributes() == 1 && child->hasAttribute ("knob") ? 1 : 100;
        EXPECT_EQ (customChildren, 1);

        const auto next = readAtNextStart();
        EXPECT_EQ (next.fileSettingsVersion, c.kept ? juce::String (c.version).getIntValue() : 3);
        EXPECT_EQ (next.savedWidth, 1050);
        EXPECT_EQ (next.savedHeight, 810);
        EXPECT_TRUE (next.newsfeedDisabled);
        ASSERT_EQ (next.customSettings.size(), 1);
        EXPECT_EQ (next.customSettings[0].value, 0.25);
    }
}

TEST_F (SettingsFileTest, TheWritersKeepTheUsersLinkAndPermissionsAndLeaveAReadOnlyFileAlone)
{
    enum class Situation
    {
        link,          // the file kept in a folder of the user's own, linked in
        privateFile,   // mode 0600
        readOnly,      // mode 0444
        missingFolder, // the settings folder removed since the start
    };
    const std::pair<const char*, Situation> situations[] = {
        { "link", Situation::link },
        { "mode 0600", Situation::privateFile },
        { "read-only", Situation::readOnly },
        { "missing folder", Situation::missingFolder },
    };
    const std::pair<const char*, void (*) (PluginSettings&)> writers[] = {
        { "size writer", writeSavedEditorSize },
        { "whole record", writeSettingsFile },
    };

    const auto modeOf = [] (const juce::File& file)
    {
        struct stat info;
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
    };

    for (const auto& [writerName, writer] : writers)
        for (const auto& [situationName, situation] : situations)
        {
            SCOPED_TRACE (juce::String (writerName) + ", " + situationName);
            TemporaryFolder scratch;
            PluginSettings record;
            record.baseFolder = scratch.folder.getFullPathName();
            readSettingsFile (record);
            const auto file = SettingsFile::fileOf (record);
            const auto own = scratch.folder.getChildFile ("own/Tallowfen.cvs");
            ASSERT_TRUE (file.existsAsFile());

            switch (situation)
            {
                case Situation::link:
                    ASSERT_TRUE (own.getParentDirectory().createDirectory());
                    ASSERT_TRUE (file.moveFileTo (own));
                    ASSERT_EQ (::symlink (own.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()), 0);
                    break;
                case Situation::privateFile:
                    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0600), 0);
                    break;
                case Situation::readOnly:
                    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0444), 0);
                    break;
                case Situation::missingFolder:
                    ASSERT_TRUE (file.getParentDirectory().deleteRecursively());
                    break;
            }
            const auto holder = situation == Situation::link ? own : file;
            const auto textBefore = holder.loadFileAsString();
            const auto modeBefore = modeOf (holder);

            record.savedWidth = 1050;
            record.savedHeight = 810;
            writer (record);

            const bool written = situation == Situation::link || situation == Situation::privateFile;
            EXPECT_EQ (modeOf (holder), modeBefore);
            if (written)
            {
                PluginSettings next;
                next.baseFolder = record.baseFolder;
                readSettingsFile (next);
                EXPECT_EQ (next.savedWidth, 1050);
                EXPECT_EQ (next.savedHeight, 810);
            }
            else
            {
                EXPECT_TRUE (holder.loadFileAsString() == textBefore);
            }

            if (situation == Situation::link)
            {
                EXPECT_TRUE (file.isSymbolicLink());
                EXPECT_EQ (file.getLinkedTarget(), own);
            }

            // Nothing else in either folder, not even the writer's temporary file.
            EXPECT_EQ (file.getParentDirectory().exists(), situation != Situation::missingFolder);
            for (const auto& folder : { file.getParentDirectory(), own.getParentDirectory() })
                for (const auto& found : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
                    EXPECT_TRUE (found == file || found == own) << found.getFullPathName();
        }
}

TEST_F (SettingsFileTest, EveryRootAttributeIsReadWrittenAndKeptFromANewerVersionsValue)
{
    using Kind = SettingsFile::RootAttribute::Kind;
    readSettingsFile (settings);

    // The record's value of each attribute, and another that a newer version left in the file.
    juce::String fileAttributes;
    for (const auto& attribute : SettingsFile::rootAttributes)
    {
        const juce::String name (attribute.name);
        switch (attribute.kind)
        {
            case Kind::pluginName:
                fileAttributes << " " << name << "=\"Tallowfen\"";
                break;
            case Kind::version:
                fileAttributes << " " << name << "=\"4\"";
                break;
            case Kind::folder:
                settings.*attribute.folder = folderPath ("record/" + name);
                fileAttributes << " " << name << "=\"" << folderPath ("file/" + name) << "\"";
                break;
            case Kind::flag:
                settings.*attribute.flag = true;
                fileAttributes << " " << name << "=\"0\"";
                break;
            case Kind::number:
                settings.*attribute.number = 777;
                fileAttributes << " " << name << "=\"555\"";
                break;
        }
    }
    const auto newerFile = settingsDocument ("CRVPLG_1649693497_Plugin_Settings", fileAttributes + " future=\"1\"");
    writeSettingsText (newerFile);

    // The reader takes each one.
    const auto parsed = juce::parseXML (newerFile);
    ASSERT_NE (parsed, nullptr);
    PluginSettings read = settings;
    ASSERT_EQ (SettingsFile::readDocument (read, *parsed), SettingsFile::DocumentKind::current);
    for (const auto& attribute : SettingsFile::rootAttributes)
    {
        SCOPED_TRACE (attribute.name);
        const juce::String name (attribute.name);
        switch (attribute.kind)
        {
            case Kind::pluginName:
                break;
            case Kind::version:
                EXPECT_EQ (read.fileSettingsVersion, 4);
                break;
            case Kind::folder:
                EXPECT_EQ (read.*attribute.folder, folderPath ("file/" + name));
                break;
            case Kind::flag:
                EXPECT_FALSE (read.*attribute.flag);
                break;
            case Kind::number:
                EXPECT_EQ (read.*attribute.number, 555);
                break;
        }
    }

    // Both writers write each one, in the list's order, with the record's value over the file's;
    // only what this version does not know is kept from the file.
    const std::pair<const char*, void (*) (PluginSettings&)> writers[] = {
        { "size writer", writeSavedEditorSize },
        { "whole record", writeSettingsFile },
    };
    for (const auto& [writerName, writer] : writers)
    {
        SCOPED_TRACE (writerName);
        writeSettingsText (newerFile);
        writer (settings);

        const auto written = parseWritten();
        ASSERT_NE (written, nullptr);
        ASSERT_EQ (written->getNumAttributes(), (int) std::size (SettingsFile::rootAttributes) + 1);
        for (int i = 0; i < (int) std::size (SettingsFile::rootAttributes); ++i)
        {
            const auto& attribute = SettingsFile::rootAttributes[i];
            SCOPED_TRACE (attribute.name);
            const juce::String name (attribute.name);
            EXPECT_EQ (written->getAttributeName (i), name);

            // The size writer stores only the size and keeps the rest as the file has it.
            const bool fromRecord = writer == writeSettingsFile || name == "savedWidth" || name == "savedHeight";
            const auto value = written->getStringAttribute (name);
            switch (attribute.kind)
            {
                case Kind::pluginName:
                    EXPECT_EQ (value, "Tallowfen");
                    break;
                case Kind::version:
                    EXPECT_EQ (value, "4");
                    break;
                case Kind::folder:
                    EXPECT_EQ (value, folderPath ((fromRecord ? "record/" : "file/") + name));
                    break;
                case Kind::flag:
                    EXPECT_EQ (value, fromRecord ? "1" : "0");
                    break;
                case Kind::number:
                    EXPECT_EQ (value, fromRecord ? "777" : "555");
                    break;
            }
        }
        EXPECT_EQ (written->getAttributeName ((int) std::size (SettingsFile::rootAttributes)), "future");
    }
}
