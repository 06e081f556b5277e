/*
 * Tests the settings page without a display. The window builds its gui but no desktop window. A
 * browse click asks FakePlatformServices for a folder, and answerChooser delivers the choice. Rows
 * keep their choice, but only Save copies rows and toggles into the PluginSettings record, writes
 * the settings file under the base folder and notifies the user. readAtNextStart reads a fresh
 * record from the same base folder to show what the next start would see, and folders whose names
 * the file cannot store are refused with a notice.
 */
#include <gtest/gtest.h>

#include "controls/Palette.h"
#include "services/QV_SettingsWindow.h"
#include "support/FakePlatformServices.h"
#include "support/TestEnvironment.h"
#include "support/gui/GuiTestSupport.h"

using corvane::QV_SettingsWindow;
using corvane::SettingsGUI;
using Kind = FakePlatformServices::Kind;

namespace
{
class SettingsWindowTest : public ::testing::Test
{
protected:
    // Fills the record from the temporary base folder before each test, so the window starts from
    // what a start would read.
    SettingsWindowTest()
    {
        settings.baseFolder = base.folder.getFullPathName();
        readSettingsFile (settings);
        owner.setSize (700, 540);
    }

    // The file stays under the base folder whatever settings path is chosen; the save test checks
    // that nothing is written into the chosen folder.
    juce::File settingsFile() const { return base.folder.getChildFile ("Corvane/Settings/Tallowfen.cvs"); }
    // Creates the folder so that the chooser's answer names a real directory.
    juce::String folder (const juce::String& name) const
    {
        const auto f = base.folder.getChildFile (name);
        f.createDirectory();
        return f.getFullPathName();
    }

    // Copies only baseFolder, so every other value comes from the file, not from the in-memory
    // record.
    PluginSettings readAtNextStart() const
    {
        PluginSettings next;
        next.baseFolder = settings.baseFolder;
        readSettingsFile (next);
        return next;
    }

    // Chooses a folder for a row, as the user does with "...".
    void choose (corvane::pathSetting& row, const juce::String& path)
    {
        // The click records a folder request with the services; answerChooser then hands the path
        // back to it.
        row.buttonClicked (&row.browseButton);
        ASSERT_TRUE (services.answerChooser (juce::File (path)));
    }

    TemporaryFolder base;
    PluginSettings settings;
    FakePlatformServices services;
    juce::Component owner;
};
} // namespace

// Samples and IR sit 60 below Presets, leaving a 30-pixel gap between the two pairs of rows. Each
// row is 30 high with the same inner layout, and the toggles start from the record's flags, two of
// which are set above.
TEST_F (SettingsWindowTest, BuiltWithoutADesktopWindowAndLaidOutAsDesigned)
{
    settings.newsfeedDisabled = true;
    settings.usingLegacyParameters = true;
    QV_SettingsWindow window (owner, settings, services);
    auto& gui = window.gui;

    EXPECT_EQ (window.documentWindow, nullptr);
    EXPECT_FALSE (window.isWindowVisible());
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 0);
    EXPECT_EQ (gui.getBounds(), juce::Rectangle<int> (0, 0, 400, 300));

    const struct
    {
        corvane::pathSetting& row;
        const char* caption;
        juce::String path;
        juce::Rectangle<int> bounds;
    } rows[] = {
        { gui.settingsRow, "Settings:", settings.settingsPath, { 0, 50, 400, 30 } },
        { gui.presetsRow, "Presets:", settings.presetsPath, { 0, 80, 400, 30 } },
        { gui.samplesRow, "Samples:", settings.samplesPath, { 0, 140, 400, 30 } },
        { gui.irRow, "IR:", settings.irFilesPath, { 0, 170, 400, 30 } },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.caption);
        EXPECT_EQ (r.row.label.getText(), r.caption);
        EXPECT_EQ (r.row.path, r.path);
        EXPECT_EQ (r.row.pathEditor.getText(), r.path);
        EXPECT_TRUE (r.row.pathEditor.isReadOnly());
        EXPECT_EQ (r.row.getBounds(), r.bounds);
        EXPECT_EQ (r.row.label.getBounds(), juce::Rectangle<int> (8, 8, 64, 24));
        EXPECT_EQ (r.row.pathEditor.getBounds(), juce::Rectangle<int> (80, 8, 240, 24));
        EXPECT_EQ (r.row.browseButton.getBounds(), juce::Rectangle<int> (336, 8, 31, 24));
        EXPECT_EQ (r.row.browseButton.getButtonText(), "...");
    }

    EXPECT_EQ (gui.pathsLabel.getText(), "PATHS");
    EXPECT_EQ (gui.noteLabel.getText(), "(Please restart the plugin after saving)");
    EXPECT_EQ (gui.noteLabel.getName(), "noteLabel");
    EXPECT_EQ (gui.saveButton.getName(), "saveButton");
    EXPECT_EQ (gui.saveButton.getButtonText(), "Save");
    EXPECT_EQ (gui.cancelButton.getButtonText(), "Cancel");
    EXPECT_EQ (gui.saveButton.getBounds(), juce::Rectangle<int> (110, 260, 80, 24));
    EXPECT_EQ (gui.cancelButton.getBounds(), juce::Rectangle<int> (200, 260, 80, 24));

    EXPECT_EQ (gui.newsfeedToggle.getButtonText(), "Disable Newsfeed");
    EXPECT_EQ (gui.guiSizeToggle.getButtonText(), "Save GUI Size");
    EXPECT_EQ (gui.legacyToggle.getButtonText(), "Use Legacy Parameters");
    EXPECT_TRUE (gui.newsfeedToggle.getToggleState());
    EXPECT_FALSE (gui.guiSizeToggle.getToggleState());
    EXPECT_TRUE (gui.legacyToggle.getToggleState());
    EXPECT_EQ (gui.newsfeedToggle.getBounds(), juce::Rectangle<int> (10, 220, 200, 20));
    EXPECT_EQ (gui.guiSizeToggle.getBounds(), juce::Rectangle<int> (200, 220, 150, 20));
    // Below the IR row, which ends at y 200.
    EXPECT_GE (gui.legacyToggle.getY(), gui.irRow.getBottom());
    EXPECT_LE (gui.legacyToggle.getBottom(), gui.newsfeedToggle.getY());
}

TEST_F (SettingsWindowTest, TheFolderButtonAsksForAFolderAndTheRowShowsTheChoice)
{
    QV_SettingsWindow window (owner, settings, services);
    auto& row = window.gui.presetsRow;
    const auto before = row.path;

    // The request asks for a folder, starts in the home directory and is owned by the row.
    row.buttonClicked (&row.browseButton);
    ASSERT_EQ (services.requests.size(), 1u);
    EXPECT_EQ (services.requests[0].kind, Kind::folder);
    EXPECT_EQ (services.requests[0].title, "Select new path...");
    EXPECT_EQ (services.requests[0].file, juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    EXPECT_EQ (services.requests[0].owner.getComponent(), &row);

    // An empty answer counts as a cancel and leaves the path as it was.
    services.answerChooser ({}); // cancelled
    EXPECT_EQ (row.path, before);

    const auto chosen = folder ("chosen");
    choose (row, chosen);
    // A "/" is always appended to the chosen path, so choosing "/" itself gives "//".
    EXPECT_EQ (row.path, chosen + "/");
    EXPECT_EQ (row.pathEditor.getText(), chosen + "/");

    choose (row, "/");
    EXPECT_EQ (row.path, "//");

    // Only Save touches the record.
    EXPECT_EQ (settings.presetsPath, before);
}

// Cancel leaves the record, the file and the notices untouched, but the rows keep their choice, so
// a later Save still takes it.
TEST_F (SettingsWindowTest, CancelChangesNothingButTheRowsKeepTheChoiceForALaterSave)
{
    QV_SettingsWindow window (owner, settings, services);
    auto& gui = window.gui;
    const auto recordBefore = settings.samplesPath;
    const auto fileBefore = settingsFile().loadFileAsString();

    const auto chosen = folder ("samples");
    choose (gui.samplesRow, chosen);
    gui.guiSizeToggle.setToggleState (true, juce::dontSendNotification);
    gui.buttonClicked (&gui.cancelButton);

    EXPECT_EQ (settings.samplesPath, recordBefore);
    EXPECT_FALSE (settings.guiSizeSaved);
    EXPECT_TRUE (settingsFile().loadFileAsString() == fileBefore);
    EXPECT_EQ (services.count (Kind::notify), 0);
    EXPECT_EQ (gui.samplesRow.path, chosen + "/");

    gui.buttonClicked (&gui.saveButton);
    EXPECT_EQ (settings.samplesPath, chosen + "/");
    EXPECT_TRUE (settings.guiSizeSaved);
}

// Save copies the three chosen rows and all three toggles, sends one notice owned by the owner,
// and writes the file so that a fresh read sees the same values. A second Save from the same
// window is written as well.
TEST_F (SettingsWindowTest, SaveWritesTheRecordWhereTheNextStartReadsIt)
{
    QV_SettingsWindow window (owner, settings, services);
    auto& gui = window.gui;
    const auto settingsFolder = folder ("my settings");
    const auto presets = folder ("presets");
    const auto irs = folder ("irs");

    choose (gui.settingsRow, settingsFolder);
    choose (gui.presetsRow, presets);
    choose (gui.irRow, irs);
    gui.newsfeedToggle.setToggleState (true, juce::dontSendNotification);
    gui.guiSizeToggle.setToggleState (true, juce::dontSendNotification);
    gui.legacyToggle.setToggleState (true, juce::dontSendNotification);
    gui.buttonClicked (&gui.saveButton);

    EXPECT_EQ (settings.settingsPath, settingsFolder + "/");
    EXPECT_EQ (settings.presetsPath, presets + "/");
    EXPECT_EQ (settings.irFilesPath, irs + "/");
    EXPECT_TRUE (settings.newsfeedDisabled && settings.guiSizeSaved && settings.usingLegacyParameters);

    ASSERT_EQ (services.count (Kind::notify), 1);
    const auto& notice = services.requests.back();
    EXPECT_EQ (notice.title, "Tallowfen");
    EXPECT_EQ (notice.message, "Please, restart your DAW to apply the new saved settings.");
    EXPECT_EQ (notice.owner.getComponent(), &owner);

    const auto next = readAtNextStart();
    EXPECT_EQ (next.settingsPath, settingsFolder + "/");
    EXPECT_EQ (next.presetsPath, presets + "/");
    EXPECT_EQ (next.samplesPath, settings.samplesPath);
    EXPECT_EQ (next.irFilesPath, irs + "/");
    EXPECT_TRUE (next.newsfeedDisabled && next.guiSizeSaved && next.usingLegacyParameters);
    // Choosing a new settings folder does not move where the file is written.
    EXPECT_FALSE (juce::File (settingsFolder).getChildFile ("Tallowfen.cvs").exists());

    // A second save from the same window is not lost either.
    gui.legacyToggle.setToggleState (false, juce::dontSendNotification);
    gui.buttonClicked (&gui.saveButton);
    EXPECT_FALSE (readAtNextStart().usingLegacyParameters);
    EXPECT_EQ (services.count (Kind::notify), 2);
}

// With the file deleted, a Save with no changes writes it again, keeping the record's saved width
// and height of 1050 x 810.
TEST_F (SettingsWindowTest, SaveWithoutChangesRewritesTheFileWithTheCurrentSize)
{
    settings.savedWidth = 1050;
    settings.savedHeight = 810;
    QV_SettingsWindow window (owner, settings, services);
    settingsFile().deleteFile();

    window.gui.buttonClicked (&window.gui.saveButton);

    const auto next = readAtNextStart();
    EXPECT_EQ (next.savedWidth, 1050);
    EXPECT_EQ (next.savedHeight, 810);
    EXPECT_EQ (services.count (Kind::notify), 1);
}

// Each refused folder leaves the row's path and its editor unchanged and sends a notice owned by
// that row; accepted rows are still saved and read back intact.
TEST_F (SettingsWindowTest, AFolderWhosePathTheFileCannotStoreIsRefusedWithANotice)
{
    QV_SettingsWindow window (owner, settings, services);
    auto& gui = window.gui;
    const auto presetsBefore = gui.presetsRow.path;
    const auto samples = folder ("samples");
    choose (gui.samplesRow, samples);

    const struct
    {
        const char* label;
        const char* name; // bytes of the folder's name
    } cases[] = {
        { "C0 control", "Presets\x01" },
        { "U+FFFF", "Presets\xef\xbf\xbf" },
        { "Latin-1 byte", "Pr\x81sets" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto notices = services.count (Kind::notify);
        // The name is built from the raw bytes, and the folder is created so the refusal cannot
        // come from a missing directory.
        const auto unstorable = folder (juce::String (juce::CharPointer_UTF8 (c.name)));
        ASSERT_TRUE (juce::File (unstorable).isDirectory());

        choose (gui.presetsRow, unstorable);
        EXPECT_EQ (gui.presetsRow.path, presetsBefore);
        EXPECT_EQ (gui.presetsRow.pathEditor.getText(), presetsBefore);
        ASSERT_EQ (services.count (Kind::notify), notices + 1);
        EXPECT_EQ (services.requests.back().title, "Tallowfen");
        EXPECT_EQ (services.requests.back().message, corvane::pathSetting::unstorableFolderNotice);
        EXPECT_EQ (services.requests.back().owner.getComponent(), &gui.presetsRow);
    }

    // Longer than the system's path limit once its separator is added; one byte less is taken.
    const auto notices = services.count (Kind::notify);
    // Returns a path of exactly the given length: the parent with its separator, then 'a's. At
    // maxFolderLength the trailing "/" would go one past the limit, so it is refused; one shorter
    // is taken.
    const auto longFolder = [this] (int bytes)
    {
        const auto parent = base.folder.getFullPathName() + "/";
        return parent + juce::String::repeatedString ("a", bytes - parent.length());
    };
    choose (gui.presetsRow, longFolder (SettingsFile::maxFolderLength));
    EXPECT_EQ (gui.presetsRow.path, presetsBefore);
    ASSERT_EQ (services.count (Kind::notify), notices + 1);
    EXPECT_EQ (services.requests.back().message, corvane::pathSetting::unstorableFolderNotice);
    choose (gui.irRow, longFolder (SettingsFile::maxFolderLength - 1));
    EXPECT_EQ (gui.irRow.path, longFolder (SettingsFile::maxFolderLength - 1) + "/");
    EXPECT_EQ (services.count (Kind::notify), notices + 1);

    // What is saved reads back whole at the next start.
    gui.newsfeedToggle.setToggleState (true, juce::dontSendNotification);
    gui.buttonClicked (&gui.saveButton);
    const auto next = readAtNextStart();
    EXPECT_TRUE (next.newsfeedDisabled);
    EXPECT_EQ (next.samplesPath, samples + "/");
    EXPECT_EQ (next.presetsPath, presetsBefore);
    EXPECT_EQ (next.irFilesPath, longFolder (SettingsFile::maxFolderLength - 1) + "/");
}

// The chooser is answered after the window is destroyed; the answer is still delivered, but
// neither the record nor the file changes.
TEST_F (SettingsWindowTest, AFolderChosenAfterTheWindowWentChangesNothing)
{
    auto window = std::make_unique<QV_SettingsWindow> (owner, settings, services);
    window->gui.irRow.buttonClicked (&window->gui.irRow.browseButton);
    window.reset();

    EXPECT_TRUE (services.answerChooser (juce::File (folder ("late"))));
    EXPECT_EQ (settings.irFilesPath, readAtNextStart().irFilesPath);
}

TEST_F (SettingsWindowTest, Screenshot)
{
    QV_SettingsWindow window (owner, settings, services);
    const auto image = guitest::snapshot (window.gui);

    // The page's own grey shows between the rows.
    EXPECT_TRUE (guitest::sameColour (image.getPixelAt (200, 120), corvane::palette::panel));

    const auto file = juce::File (TALLOWFEN_SCREENSHOT_DIR).getChildFile ("settings-window.png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}
