/*
 * Drives the preset bar through the real editor window over a small presets tree, and through
 * editors on fresh processors. The fixture writes A, B/B1, B/B2 and C, each with its own level, so
 * a loaded preset shows both in the menu text and in level(). Clicks go straight to the window's
 * buttonClicked, and pop-up picks go through openPopup then popupFinished, the order the box uses.
 * Every dialog lands in the recording services, where a test finishes it with answerChooser or
 * answerConfirm. The display tests at the end open a real desktop window and are skipped when
 * there is no display.
 */
#include <gtest/gtest.h>

#include "editor/BrasswickAudioProcessorEditor.h"
#include "editor/PresetFolderFixture.h"
#include "support/FakePlatformServices.h"
#include "support/gui/DisplayTest.h"

namespace
{
using Kind = FakePlatformServices::Kind;

// An editor over a presets tree A, B/{B1, B2}, C, with the recording services.
struct PresetBarInEditor : testing::Test, PresetFolderFixture
{
    PresetBarInEditor()
    {
        // Each file gets its own level, 0.1 to 0.4, so the level after a load shows which file was
        // read; all four are on disk before the editor opens.
        addPreset ("A.cvp", 0.1f);
        addPreset ("B/B1.cvp", 0.2f);
        addPreset ("B/B2.cvp", 0.3f);
        addPreset ("C.cvp", 0.4f);

        auto fake = std::make_unique<FakePlatformServices>();
        services = fake.get();
        editor = std::make_unique<BrasswickAudioProcessorEditor> (*processor, std::move (fake));
    }

    QV_Plugin_Window& window() const { return editor->getWindow(); }
    juce::String shown() const { return window().presetMenu.getText(); }
    // A click skips mouse handling and calls the window's listener with the button itself.
    void click (std::unique_ptr<QV_TextButton>& button) { window().buttonClicked (button.get()); }

    // Opens the pop-up's entries as the box does and answers with `result`.
    void chooseFromPopup (int result)
    {
        // openPopup comes first because popupFinished's result refers to the entries it opens: 1
        // is A, 2 is B1, 3 is B2, and -1 is the reveal-folder entry.
        window().presetBar.openPopup();
        window().presetBar.popupFinished (result);
    }

    FakePlatformServices* services = nullptr;
    std::unique_ptr<BrasswickAudioProcessorEditor> editor;
};
} // namespace

TEST_F (PresetBarInEditor, ChoiceAndStepsLoadAndShowTheName)
{
    // Result 3 loads B2, whose level is 0.3.
    chooseFromPopup (3); // B2
    EXPECT_EQ (shown(), "B2");
    EXPECT_FLOAT_EQ (level(), 0.3f);

    // A text change on its own loads nothing.
    processor->parameter (levelIndex).setValue (0.9f);
    window().comboBoxChanged (&window().presetMenu);
    EXPECT_FLOAT_EQ (level(), 0.9f);

    // Next from B2 goes to C, next again wraps to A, and previous from A wraps back to C with its
    // 0.4.
    click (window().nextButton);
    EXPECT_EQ (shown(), "C");
    EXPECT_FLOAT_EQ (level(), 0.4f);
    click (window().nextButton);
    EXPECT_EQ (shown(), "A");
    click (window().prevButton);
    EXPECT_EQ (shown(), "C");
    EXPECT_FLOAT_EQ (level(), 0.4f);

    // Result -1 loads nothing and asks the services to reveal the presets folder itself.
    chooseFromPopup (-1);
    ASSERT_EQ (services->count (Kind::revealFolder), 1);
    EXPECT_EQ (services->requests.back().file, presets.folder);
}

TEST_F (PresetBarInEditor, KeysNeitherStepNorOpenThePopup)
{
    // Result 2 is B1, index 1 in the zero-based list. The box must refuse every arrow key and
    // return, leaving the name, the closed pop-up and the index as they were.
    chooseFromPopup (2);
    auto& box = window().presetMenu;
    for (const auto key : { juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::leftKey,
                            juce::KeyPress::rightKey, juce::KeyPress::returnKey })
        EXPECT_FALSE (box.keyPressed (juce::KeyPress (key)));
    EXPECT_EQ (shown(), "B1");
    EXPECT_FALSE (box.isPopupOpen());
    EXPECT_EQ (window().presetBar.getCurrentIndex(), 1);
}

TEST_F (PresetBarInEditor, SaveThroughTheChooserAddsTheFileAndLoadsNothing)
{
    chooseFromPopup (1);
    processor->parameter (levelIndex).setValue (0.7f);
    // Marking the preset modified adds a trailing star to the shown name.
    window().presetBar.setModified (true);
    EXPECT_EQ (shown(), "A*");

    click (window().saveButton);
    // The second click comes while the first chooser is still pending, so only one save request is
    // recorded.
    click (window().saveButton); // ignored while the chooser is open
    ASSERT_EQ (services->count (Kind::saveFile), 1);
    EXPECT_EQ (services->requests.back().title, "Save Preset");
    EXPECT_EQ (services->requests.back().pattern, "*.cvp");
    EXPECT_EQ (services->requests.back().owner.getComponent(), &window());

    // The chosen name has no extension: the file gets .cvp, becomes the shown preset, and nothing
    // is reloaded, so the level stays at 0.7.
    ASSERT_TRUE (services->answerChooser (presets.folder.getChildFile ("B/Crunch")));
    const auto saved = presets.folder.getChildFile ("B/Crunch.cvp");
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_EQ (shown(), "Crunch");
    EXPECT_FLOAT_EQ (level(), 0.7f);
    EXPECT_EQ (window().presetBar.getShownFile(), saved);

    // The file loads back to the same sound.
    click (window().nextButton);
    click (window().prevButton);
    EXPECT_EQ (shown(), "Crunch");
    EXPECT_NEAR (level(), 0.7f, 1.0e-4f);
}

TEST_F (PresetBarInEditor, DeleteAndResetAskFirstAndNameTheShownFile)
{
    chooseFromPopup (2); // B1
    // Two delete clicks and a reset, all while the first question is open, give one confirm only,
    // naming B1.
    click (window().delButton);
    click (window().delButton);
    click (window().resetButton);
    ASSERT_EQ (services->count (Kind::confirm), 1);
    EXPECT_TRUE (services->requests.back().message.contains ("B1"));

    // Confirming deletes B/B1.cvp and shows A, with level 0.1.
    ASSERT_TRUE (services->answerConfirm (true));
    EXPECT_FALSE (presets.folder.getChildFile ("B/B1.cvp").exists());
    EXPECT_EQ (shown(), "A");
    EXPECT_FLOAT_EQ (level(), 0.1f);

    // Randomising marks A as modified, and a reset after a second confirm reloads A without the
    // star.
    click (window().randButton);
    EXPECT_EQ (shown(), "A*");
    click (window().resetButton);
    ASSERT_EQ (services->count (Kind::confirm), 2);
    ASSERT_TRUE (services->answerConfirm (true));
    EXPECT_EQ (shown(), "A");
    EXPECT_FLOAT_EQ (level(), 0.1f);
}

TEST_F (PresetBarInEditor, UnreadablePresetIsReportedAndTheLoadedOneStaysShown)
{
    chooseFromPopup (2); // B1
    // B2 is overwritten with text that isn't a preset, so the next step to it fails.
    ASSERT_TRUE (presets.folder.getChildFile ("B/B2.cvp").replaceWithText ("not a preset"));

    click (window().nextButton);
    // After the failed step, the menu, the bar's index, the processor's index and name, and the
    // level all stay on B1, and one notice over the window names the file.
    EXPECT_EQ (shown(), "B1");
    EXPECT_EQ (window().presetBar.getCurrentIndex(), 1);
    EXPECT_EQ (processor->currentPresetIndex, 1.0f);
    EXPECT_EQ (processor->getCurrentPresetName(), "B1");
    EXPECT_FLOAT_EQ (level(), 0.2f);

    ASSERT_EQ (services->count (Kind::notify), 1);
    EXPECT_EQ (services->requests.back().title, "Load preset");
    EXPECT_TRUE (services->requests.back().message.contains ("B2.cvp"));
    EXPECT_EQ (services->requests.back().owner.getComponent(), &window());

    // The periodic update keeps it so.
    window().updateFromProcessor();
    EXPECT_EQ (shown(), "B1");
}

TEST_F (PresetBarInEditor, SaveAsksBeforeReplacingAPresetTheChooserDidNotNameAndNoWritesNothing)
{
    chooseFromPopup (1); // A
    processor->parameter (levelIndex).setValue (0.7f);
    const auto existing = presets.folder.getChildFile ("B/B1.cvp");
    const auto before = existing.loadFileAsString();

    click (window().saveButton);
    // The answer B/B1 has no extension and names an existing file only once .cvp is added, yet the
    // bar still asks before replacing it.
    ASSERT_TRUE (services->answerChooser (presets.folder.getChildFile ("B/B1")));
    ASSERT_EQ (services->count (Kind::confirm), 1);
    EXPECT_TRUE (services->requests.back().message.contains ("B1.cvp"));
    EXPECT_EQ (services->requests.back().owner.getComponent(), &window());

    // Declining leaves the file exactly as it was, and A stays shown and current in the processor.
    ASSERT_TRUE (services->answerConfirm (false));
    EXPECT_EQ (existing.loadFileAsString(), before);
    EXPECT_EQ (shown(), "A");
    EXPECT_EQ (processor->getCurrentPresetName(), "A");

    click (window().saveButton);
    ASSERT_TRUE (services->answerChooser (presets.folder.getChildFile ("B/B1")));
    // Confirming this time overwrites B1.cvp, shows B1, and keeps the level of 0.7 that was saved.
    ASSERT_TRUE (services->answerConfirm (true));
    EXPECT_NE (existing.loadFileAsString(), before);
    EXPECT_EQ (shown(), "B1");
    EXPECT_FLOAT_EQ (level(), 0.7f);
}

TEST_F (PresetBarInEditor, RandomiseLeavesLockedParametersAlone)
{
    chooseFromPopup (1);
    // Only the level is locked; before and after hold every parameter's value.
    processor->parameter (levelIndex).locked = true;
    const auto before = parameterValues (*processor);
    click (window().randButton);
    const auto after = parameterValues (*processor);
    EXPECT_FLOAT_EQ (after[(size_t) levelIndex], before[(size_t) levelIndex]);
    // At least one unlocked value must change, and the randomised state counts as a modified
    // preset.
    EXPECT_NE (after, before);
    EXPECT_TRUE (processor->settings->presetModified);
    EXPECT_EQ (shown(), "A*");
}

TEST_F (PresetBarInEditor, AnswersAfterTheWindowClosedDoNothing)
{
    // Services that outlive the window, as a host's dialogs may.
    FakePlatformServices outliving;
    // The window is built directly on services it holds by reference and that outlive it, so a
    // dialog can be answered after the window is gone.
    auto closing = std::make_unique<QV_Plugin_Window> (*processor, outliving);
    closing->presetBar.openPopup();
    closing->presetBar.popupFinished (1);
    // Deleting A, picked with result 1, raises a confirm, and the window is destroyed before the
    // answer comes.
    closing->buttonClicked (closing->delButton.get());
    ASSERT_EQ (outliving.count (Kind::confirm), 1);
    closing.reset();

    // The late answer is still delivered, yet A.cvp stays on disk; a save chooser answered late
    // likewise writes no Late.cvp.
    EXPECT_TRUE (outliving.answerConfirm (true));
    EXPECT_TRUE (presets.folder.getChildFile ("A.cvp").existsAsFile());

    closing = std::make_unique<QV_Plugin_Window> (*processor, outliving);
    closing->buttonClicked (closing->saveButton.get());
    closing.reset();
    EXPECT_TRUE (outliving.answerChooser (presets.folder.getChildFile ("Late.cvp")));
    EXPECT_FALSE (presets.folder.getChildFile ("Late.cvp").exists());
}

// A processor on a fresh base folder, whose presets folder does not exist yet.
TEST (PresetBarOnAFreshInstall, SavesLandInThePresetsFolderAndLoadFromTheMenu)
{
    IsolatedProcessor fresh;
    // A fresh processor's presets path lies under its own base folder and does not exist yet.
    const juce::File presetsFolder (fresh->settings->presetsPath);
    ASSERT_TRUE (presetsFolder.isAChildOf (fresh.base.folder));
    ASSERT_FALSE (presetsFolder.exists());

    auto fake = std::make_unique<FakePlatformServices>();
    auto& services = *fake;
    BrasswickAudioProcessorEditor editor (*fresh, std::move (fake));
    auto& window = editor.getWindow();
    auto level = [&] { return fresh->parameter (levelIndex).getValue(); };

    // The user types a name in the folder the chooser opens in, which is the start's own folder
    // when the start is a folder.
    auto saveAs = [&] (const juce::String& typed) -> juce::File
    {
        // saveAs presses save, reads the chooser's start from the last request, and answers with
        // the typed name inside the folder the chooser shows: the start itself when it is a
        // directory, otherwise its parent.
        window.buttonClicked (window.saveButton.get());
        const auto& request = services.requests.back();
        EXPECT_EQ (request.kind, Kind::saveFile);
        const auto start = request.file;
        const auto shownFolder = start.isDirectory() ? start : start.getParentDirectory();
        EXPECT_TRUE (services.answerChooser (shownFolder.getChildFile (typed)));
        return start;
    };

    fresh->parameter (levelIndex).setValue (0.8f);
    const auto firstStart = saveAs ("First");
    // The first chooser starts at the presets folder itself.
    EXPECT_EQ (firstStart.getFullPathName(), presetsFolder.getFullPathName());
    EXPECT_TRUE (presetsFolder.isDirectory()) << "made before the chooser opens, which opens inside it";
    const auto first = presetsFolder.getChildFile ("First.cvp");
    EXPECT_TRUE (first.existsAsFile());
    EXPECT_EQ (window.presetMenu.getText(), "First");

    fresh->parameter (levelIndex).setValue (0.3f);
    // The second chooser starts at First.cvp, so its parent is used and Second also lands in the
    // presets folder.
    EXPECT_EQ (saveAs ("Second").getFullPathName(), first.getFullPathName())
        << "the next save starts at the file saved last";
    EXPECT_TRUE (presetsFolder.getChildFile ("Second.cvp").existsAsFile());
    EXPECT_EQ (services.count (Kind::notify), 0);

    // Both are in the menu, and load from it.
    window.presetBar.openPopup();
    // Both names are listed; result 1 loads First's 0.8, and next loads Second's 0.3.
    EXPECT_EQ (window.presetBar.getPresetNames(), juce::StringArray ("First", "Second"));
    window.presetBar.popupFinished (1);
    EXPECT_EQ (window.presetMenu.getText(), "First");
    EXPECT_FLOAT_EQ (level(), 0.8f);
    window.buttonClicked (window.nextButton.get());
    EXPECT_EQ (window.presetMenu.getText(), "Second");
    EXPECT_FLOAT_EQ (level(), 0.3f);

    // A name in a folder that is not there: reported over the window, and nothing shown changes.
    fresh->parameter (levelIndex).setValue (0.5f);
    window.presetBar.setModified (true);
    // Missing/Third names a subfolder that is never created, so the write fails: one notice titled
    // Save Preset over the window, while the menu, the processor's name and the index stay on
    // Second, still starred.
    saveAs ("Missing/Third");
    ASSERT_EQ (services.count (Kind::notify), 1);
    EXPECT_EQ (services.requests.back().title, "Save Preset");
    EXPECT_EQ (services.requests.back().message, "The preset file \"Third.cvp\" could not be written.");
    EXPECT_EQ (services.requests.back().owner.getComponent(), &window);
    EXPECT_EQ (window.presetMenu.getText(), "Second*");
    EXPECT_EQ (fresh->getCurrentPresetName(), "Second");
    EXPECT_EQ (fresh->currentPresetIndex, 1.0f);
}

// The real pop-up over the editor on a display, with the tree's sub-folder as a sub-menu; the
// screen as the user sees it goes to tests/screenshots/ for a look.
TEST (DisplayPresetMenu, PopupOverTheEditorWithASubFolder)
{
    // The test opens a real window, so it is skipped where no display is available.
    if (! displaytest::haveDisplay())
        GTEST_SKIP() << "no display";

    IsolatedProcessor p;
    TemporaryFolder presets;
    p->settings->presetsPath = presets.folder.getFullPathName() + "/";
    for (const auto* name :
         { "00 - INIT.cvp", "Crunch.cvp", "Factory/Preset 2.cvp", "Factory/Preset 10.cvp", "Lead.cvp" })
    {
        const auto file = presets.folder.getChildFile (name);
        file.getParentDirectory().createDirectory();
        // Each file is a minimal preset XML that holds only its name.
        juce::XmlElement xml ("Tallowfen_Preset");
        xml.setAttribute ("presetName", file.getFileNameWithoutExtension());
        EXPECT_TRUE (xml.writeTo (file));
    }

    BrasswickAudioProcessorEditor editor (*p, std::make_unique<FakePlatformServices>());
    displaytest::DesktopWindow shown (editor, 700, 540);
    shown.takeFocus();
    auto& window = editor.getWindow();
    // Result 2 picks Crunch, and setModified adds the star that must still show while the pop-up
    // is open.
    window.presetBar.popupFinished (2); // Crunch, so that the pop-up ticks it
    window.presetBar.setModified (true);

    window.presetMenu.showPopup();
    // The test waits up to 2000 ms for the pop-up to open, then 200 ms more so it is drawn.
    ASSERT_TRUE (displaytest::pumpUntil ([&] { return window.presetMenu.isPopupOpen(); }, 2000));
    displaytest::pumpFor (200);
    EXPECT_EQ (window.presetMenu.getText(), "Crunch*");

    // The editor's window and the pop-up's, each drawn at its place and size on the screen (the
    // pop-up is scaled like the editor it opens on).
    auto* popup = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (popup, nullptr);
    // The pop-up's screen width is half its own width, the same 0.5 scale as the 1400-wide window
    // inside a 700-wide editor.
    EXPECT_EQ (popup->getScreenBounds().getWidth(), popup->getWidth() / 2);
    juce::Component* windows[] = { editor.getTopLevelComponent(), popup };

    juce::Rectangle<int> area;
    // area becomes the union of both windows' screen rectangles, the canvas the composite is drawn
    // on.
    for (auto* c : windows)
        area = area.getUnion (c->getScreenBounds());

    juce::Image screen (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    {
        juce::Graphics g (screen);
        g.fillAll (juce::Colours::darkgrey);
        for (auto* c : windows)
        {
            const auto place = c->getScreenBounds();
            // Each snapshot is taken at the scale its screen size implies, 0.5 for the pop-up, and
            // drawn at its place relative to area's top-left.
            const auto scale = (float) place.getWidth() / (float) c->getWidth();
            const auto picture = c->createComponentSnapshot (c->getLocalBounds(), true, scale);
            g.drawImage (picture, place.translated (-area.getX(), -area.getY()).toFloat());
        }
    }

    const auto folder = juce::File (TALLOWFEN_SCREENSHOT_DIR);
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("preset_menu_open.png");
    // The old file is deleted first, because a FileOutputStream on an existing file appends to it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (screen, out));

    // The pop-up is closed and messages pumped, so no modal component outlives the test.
    window.presetMenu.closePopup();
    EXPECT_FALSE (window.presetMenu.isPopupOpen());
    displaytest::pumpFor (50);
}

// Names up to the longest file name the system takes save, whatever the writer's temporary file is
// called; one byte more is reported. The save button is pressed at its place on the screen.
TEST (DisplayPresetSave, NamesUpToTheSystemsFileNameLimitSave)
{
    if (! displaytest::haveDisplay())
        GTEST_SKIP() << "no display";

    struct Case
    {
        const char* label;
        juce::String name; // without ".cvp"
        size_t fileNameBytes;
        bool saves;
    };
    // ascii(n) gives n one-byte characters; ".cvp" adds 4 bytes to the file name, so 251 gives 255
    // bytes and 252 gives 256.
    const auto ascii = [] (int bytes) { return juce::String::repeatedString ("n", bytes); };
    // twoByte is one character taking two bytes in UTF-8: 125 of them plus one n make 251 bytes,
    // so the limit is counted in bytes, not characters.
    const juce::String twoByte (juce::CharPointer_UTF8 ("\xc3\xa9"));
    const Case cases[] = {
        { "242 bytes", ascii (242), 246, true },
        { "243 bytes", ascii (243), 247, true },
        { "251 bytes", ascii (251), 255, true },
        { "251 bytes, two to a character", juce::String::repeatedString (twoByte, 125) + "n", 255, true },
        { "252 bytes", ascii (252), 256, false },
    };

    IsolatedProcessor p;
    TemporaryFolder presets;
    p->settings->presetsPath = presets.folder.getFullPathName() + "/";
    auto fake = std::make_unique<FakePlatformServices>();
    auto& services = *fake;
    BrasswickAudioProcessorEditor editor (*p, std::move (fake));
    displaytest::DesktopWindow shown (editor, 700, 540);
    auto& window = editor.getWindow();
    auto& save = *window.saveButton;
    // The save button's centre is turned into editor coordinates, which is where clickAt presses.
    const auto saveCentre = editor.getLocalPoint (&save, save.getLocalBounds().getCentre()).toFloat();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Checks each case's byte arithmetic before anything is saved.
        ASSERT_EQ ((c.name + ".cvp").getNumBytesAsUTF8(), c.fileNameBytes);
        const auto choosersBefore = services.count (Kind::saveFile);
        const auto noticesBefore = services.count (Kind::notify);
        p->parameter (levelIndex).setValue (0.625f);

        displaytest::clickAt (editor, saveCentre);
        // The click goes through the display's event handling, so the test waits up to 2000 ms for
        // the chooser request to be recorded.
        ASSERT_TRUE (displaytest::pumpUntil ([&] { return services.count (Kind::saveFile) > choosersBefore; }, 2000));
        ASSERT_TRUE (services.answerChooser (presets.folder.getChildFile (c.name)));

        const auto file = presets.folder.getChildFile (c.name + ".cvp");
        // A name that doesn't fit gives no file and one more notice; a name that fits must load
        // back in a new processor with its name and 0.625.
        EXPECT_EQ (file.existsAsFile(), c.saves);
        EXPECT_EQ (services.count (Kind::notify), noticesBefore + (c.saves ? 0 : 1));
        if (c.saves)
        {
            EXPECT_EQ (window.presetMenu.getText(), c.name);
            IsolatedProcessor fresh;
            ASSERT_TRUE (fresh->loadPresetFile (file));
            EXPECT_EQ (fresh->getCurrentPresetName(), c.name);
            EXPECT_EQ (fresh->parameter (levelIndex).getValue(), 0.625f);
        }
        // Nothing but the saved presets, not even the writer's temporary file.
        for (const auto& f : presets.folder.findChildFiles (juce::File::findFilesAndDirectories, true))
            EXPECT_EQ (f.getFileExtension(), ".cvp") << f.getFileName();
    }
}
