#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "editor/PresetBar.h"
#include "editor/PresetFolderFixture.h"
#include "support/FifoWatchdog.h"
#include "support/NamesForDocuments.h"

using corvane::PresetBar;

namespace
{
// Records every dialog asked for; the test answers later, as a user would.
struct FakeDialogs : corvane::PresetDialogs
{
    struct Question
    {
        juce::String title, message;
        std::function<void (bool)> answer;
    };

    struct SaveRequest
    {
        juce::String title;
        juce::File startFile;
        juce::String pattern;
        std::function<void (std::optional<juce::File>)> answer;
    };

    void confirm (const juce::String& title, const juce::String& message, std::function<void (bool)> callback) override
    {
        questions.push_back ({ title, message, std::move (callback) });
    }

    void chooseFileToSave (const juce::String& title, const juce::File& startFile, const juce::String& pattern,
                           std::function<void (std::optional<juce::File>)> callback) override
    {
        saves.push_back ({ title, startFile, pattern, std::move (callback) });
    }

    void revealFolder (const juce::File& folder) override { revealed.push_back (folder); }

    void notify (const juce::String& title, const juce::String& message) override
    {
        notices.push_back ({ title, message, {} });
    }

    std::vector<Question> questions;
    std::vector<Question> notices; // no answer comes back
    std::vector<SaveRequest> saves;
    std::vector<juce::File> revealed;
};

// A preset bar over a processor and its presets folder.
struct PresetBarTest : testing::Test, PresetFolderFixture
{
    PresetBarTest()
    {
        bar.onDisplayChanged = [this] { ++displayChanges; };
    }

    void setLevel (float v) { processor->parameter (levelIndex).setValue (v); }

    // What the window's knob-drag handler does.
    void dragKnob (float newLevel)
    {
        bar.setModified (true);
        setLevel (newLevel);
    }

    FakeDialogs dialogs;
    PresetBar bar { *processor, dialogs, 1234 };
    int displayChanges = 0;
};

TEST_F (PresetBarTest, PreviousAndNextWrapAround)
{
    for (int i = 1; i <= 5; ++i)
        addPreset ("P" + juce::String (i) + ".cvp", 0.1f * (float) i);
    bar.showProcessorPreset();

    struct Step
    {
        void (PresetBar::*action)();
        int index;
        juce::String shown;
    };
    const Step steps[] = {
        { &PresetBar::next, 0, "P1" },     { &PresetBar::previous, 4, "P5" }, { &PresetBar::next, 0, "P1" },
        { &PresetBar::next, 1, "P2" },     { &PresetBar::previous, 0, "P1" }, { &PresetBar::previous, 4, "P5" },
        { &PresetBar::previous, 3, "P4" },
    };

    for (const auto& step : steps)
    {
        (bar.*step.action)();
        EXPECT_EQ (bar.getCurrentIndex(), step.index);
        EXPECT_EQ (bar.getDisplayText(), step.shown);
        EXPECT_EQ (processor->currentPresetIndex, (float) step.index);
        EXPECT_FLOAT_EQ (level(), 0.1f * (float) (step.index + 1)) << "each step loads by itself";
    }
}

TEST_F (PresetBarTest, NameNotInTheListShowsThatNameWithNoIndex)
{
    for (auto* name : { "A.cvp", "B.cvp", "C.cvp" })
        addPreset (name, 0.2f);

    // Nothing loaded yet and no "00 - INIT": "Default", not the second entry.
    bar.showProcessorPreset();
    EXPECT_EQ (bar.getDisplayText(), "Default");
    EXPECT_EQ (bar.getCurrentIndex(), -1);
    EXPECT_EQ (processor->currentPresetIndex, -1.0f);

    processor->setCurrentPresetName ("From the host");
    processor->settings->presetModified = true;
    bar.showProcessorPreset();
    EXPECT_EQ (bar.getDisplayText(), "From the host*");
    EXPECT_EQ (bar.getCurrentIndex(), -1);
    EXPECT_FALSE (bar.canDelete());
    EXPECT_FALSE (bar.canReset());

    bar.previous(); // from the end
    EXPECT_EQ (bar.getDisplayText(), "C");

    processor->setCurrentPresetName ("From the host");
    processor->settings->presetModified = true;
    bar.showProcessorPreset();
    EXPECT_EQ (bar.getDisplayText(), "From the host*");
    bar.next(); // from the start
    EXPECT_EQ (bar.getDisplayText(), "A");
    EXPECT_FALSE (bar.isModified());
}

TEST_F (PresetBarTest, ProcessorPresetFoundByNameFirstInMenuOrder)
{
    addPreset ("A/Crunch.cvp", 0.1f);
    addPreset ("B/Crunch.cvp", 0.9f);
    processor->settings->presetModified = true;
    bar.showProcessorPreset();
    EXPECT_EQ (bar.getDisplayText(), "Default");

    // A later window still looks for the initial preset while nothing was loaded.
    addPreset ("00 - INIT.cvp", 0.5f);
    bar.showProcessorPreset();
    EXPECT_EQ (bar.getDisplayText(), "00 - INIT") << "no mark before a preset was loaded";
    EXPECT_EQ (bar.getCurrentIndex(), 0);

    processor->setCurrentPresetName ("Crunch");
    processor->currentPresetIndex = 2;
    bar.showProcessorPreset();
    EXPECT_EQ (bar.getCurrentIndex(), 1);
    EXPECT_EQ (processor->currentPresetIndex, 1.0f);
    EXPECT_EQ (bar.getDisplayText(), "Crunch*");
}

TEST_F (PresetBarTest, SameNameInAnotherFolderLoadsAndTextChangesLoadNothing)
{
    addPreset ("A/Crunch.cvp", 0.1f);
    addPreset ("B/Crunch.cvp", 0.9f);
    bar.openPopup();

    bar.popupFinished (1);
    EXPECT_FLOAT_EQ (level(), 0.1f);
    bar.popupFinished (2);
    EXPECT_FLOAT_EQ (level(), 0.9f);
    EXPECT_EQ (bar.getShownFile(), presets.folder.getChildFile ("B/Crunch.cvp"));

    // The mark a drag adds changes only the text; the drag's value stays.
    dragKnob (0.4f);
    EXPECT_EQ (bar.getDisplayText(), "Crunch*");
    EXPECT_TRUE (processor->settings->presetModified);
    EXPECT_FLOAT_EQ (level(), 0.4f);

    // Choosing the current preset again reloads nothing, even marked.
    bar.openPopup();
    bar.popupFinished (2);
    EXPECT_FLOAT_EQ (level(), 0.4f);
    EXPECT_EQ (bar.getDisplayText(), "Crunch*");

    bar.popupFinished (0); // dismissed
    EXPECT_FLOAT_EQ (level(), 0.4f);
    EXPECT_TRUE (dialogs.revealed.empty());
}

TEST_F (PresetBarTest, PopupTicksTheShownFileAfterTheFolderChanged)
{
    addPreset ("B.cvp", 0.2f);
    addPreset ("C.cvp", 0.3f);
    bar.openPopup();
    bar.choose (1);

    addPreset ("A.cvp", 0.1f);
    const auto menu = bar.openPopup();
    ASSERT_EQ (menu.size(), 5u);
    EXPECT_FALSE (menu[1].ticked);
    EXPECT_TRUE (menu[2].ticked);
    EXPECT_EQ (menu[2].text, "C");
    EXPECT_EQ (bar.getCurrentIndex(), 2);
    EXPECT_EQ (processor->currentPresetIndex, 2.0f);

    // A preset that took the old position loads when chosen.
    bar.popupFinished (2);
    EXPECT_FLOAT_EQ (level(), 0.2f);
}

TEST_F (PresetBarTest, PresetsFolderIsReadFromTheSettingsAtEveryScan)
{
    addPreset ("Old.cvp", 0.1f);
    TemporaryFolder other;
    other.folder.getChildFile ("New.cvp").replaceWithText ("<Tallowfen_Preset/>");

    bar.openPopup();
    EXPECT_EQ (bar.getPresetNames(), juce::StringArray ("Old"));

    processor->settings->presetsPath = other.folder.getFullPathName() + "/";
    bar.openPopup();
    EXPECT_EQ (bar.getPresetNames(), juce::StringArray ("New"));

    bar.popupFinished (-1);
    ASSERT_EQ (dialogs.revealed.size(), 1u);
    EXPECT_EQ (dialogs.revealed[0], other.folder);

    for (const auto* path : { "relative/Presets/", "", "$(touch x)/" })
    {
        processor->settings->presetsPath = path;
        EXPECT_TRUE (bar.openPopup().size() == 2u) << path;
        bar.popupFinished (-1);
    }
    processor->settings->presetsPath = other.folder.getChildFile ("missing").getFullPathName() + "/";
    bar.popupFinished (-1);
    EXPECT_EQ (dialogs.revealed.size(), 1u) << "only existing folders are revealed";
}

TEST_F (PresetBarTest, DeleteAndResetActOnTheShownFileAfterARescan)
{
    addPreset ("A.cvp", 0.1f);
    addPreset ("B.cvp", 0.2f);
    addPreset ("C.cvp", 0.3f);
    bar.openPopup();
    bar.choose (1);

    // Files change outside the plug-in; the next scan moves B.
    presets.folder.getChildFile ("A.cvp").deleteFile();
    addPreset ("0.cvp", 0.05f);
    addPreset ("AA.cvp", 0.15f);
    bar.openPopup();
    ASSERT_EQ (bar.getPresetNames(), juce::StringArray ("0", "AA", "B", "C"));

    dragKnob (0.7f);
    bar.reset();
    ASSERT_EQ (dialogs.questions.size(), 1u);
    EXPECT_EQ (dialogs.questions[0].title, "Reset preset");
    EXPECT_EQ (dialogs.questions[0].message, "Do you want to reload B and lose your changes?");
    dialogs.questions[0].answer (true);
    EXPECT_FLOAT_EQ (level(), 0.2f);
    EXPECT_EQ (bar.getDisplayText(), "B");
    EXPECT_FALSE (processor->settings->presetModified);

    bar.deletePreset();
    ASSERT_EQ (dialogs.questions.size(), 2u);
    EXPECT_EQ (dialogs.questions[1].title, "Delete preset");
    EXPECT_EQ (dialogs.questions[1].message, "Do you want to permanently delete B?");
    dialogs.questions[1].answer (true);

    EXPECT_FALSE (presets.folder.getChildFile ("B.cvp").exists());
    for (auto* kept : { "0.cvp", "AA.cvp", "C.cvp" })
        EXPECT_TRUE (presets.folder.getChildFile (kept).existsAsFile()) << kept;
    EXPECT_EQ (bar.getDisplayText(), "AA") << "the entry before the deleted one";
    EXPECT_FLOAT_EQ (level(), 0.15f);
}

TEST_F (PresetBarTest, DeleteSelectsTheEntryBefore)
{
    struct Case
    {
        juce::StringArray files;
        int deleted;
        juce::String shownAfter;
        int indexAfter;
    };
    const Case cases[] = {
        { { "A", "B", "C" }, 0, "C", 1 }, // the first: the last of those left
        { { "A", "B", "C" }, 2, "B", 1 },
        { { "A", "B" }, 0, "B", 0 },     // the one left loads although it now has the old index
        { { "A" }, 0, "A", -1 },         // the list empties; the deleted name stays
    };

    for (const auto& c : cases)
    {
        TemporaryFolder folder;
        processor->settings->presetsPath = folder.folder.getFullPathName() + "/";
        for (int i = 0; i < c.files.size(); ++i)
            ASSERT_TRUE (folder.folder.getChildFile (c.files[i] + ".cvp")
                             .replaceWithText ("<Tallowfen_Preset Level=\"0." + juce::String (i + 1) + "\"/>"));
        bar.openPopup();
        bar.choose (c.deleted);

        bar.deletePreset();
        ASSERT_FALSE (dialogs.questions.empty());
        dialogs.questions.back().answer (true);

        SCOPED_TRACE (c.files.joinIntoString (",") + " deleting " + juce::String (c.deleted));
        EXPECT_EQ (bar.getDisplayText(), c.shownAfter);
        EXPECT_EQ (bar.getCurrentIndex(), c.indexAfter);
        if (c.indexAfter >= 0)
        {
            EXPECT_FLOAT_EQ (level(), 0.1f * (float) (c.files.indexOf (c.shownAfter) + 1));
        }
    }
}

TEST_F (PresetBarTest, DeleteIsOfferedOnlyForAnExistingPresetInsideTheFolder)
{
    const auto a = addPreset ("A.cvp", 0.1f);
    addPreset ("B.cvp", 0.2f);
    bar.openPopup();
    bar.choose (0);
    EXPECT_TRUE (bar.canDelete());

    // Gone outside the plug-in: nothing to delete, and nothing else loads.
    a.deleteFile();
    EXPECT_FALSE (bar.canDelete());
    bar.deletePreset();
    EXPECT_TRUE (dialogs.questions.empty());
    EXPECT_EQ (bar.getDisplayText(), "A");

    // Moved away while the question was open: the answer deletes nothing.
    bar.choose (1);
    bar.deletePreset();
    ASSERT_EQ (dialogs.questions.size(), 1u);
    ASSERT_TRUE (presets.folder.getChildFile ("B.cvp").moveFileTo (presets.folder.getChildFile ("B.txt")));
    dialogs.questions[0].answer (true);
    EXPECT_TRUE (presets.folder.getChildFile ("B.txt").existsAsFile());

    // Once the presets folder is set elsewhere, the file shown is no longer offered.
    addPreset ("C.cvp", 0.3f);
    bar.openPopup();
    bar.choose (0);
    EXPECT_TRUE (bar.canDelete());
    TemporaryFolder elsewhere;
    processor->settings->presetsPath = elsewhere.folder.getFullPathName() + "/";
    EXPECT_FALSE (bar.canDelete());
    bar.deletePreset();
    EXPECT_EQ (dialogs.questions.size(), 1u);
    EXPECT_TRUE (presets.folder.getChildFile ("C.cvp").existsAsFile());
}

TEST_F (PresetBarTest, CancelledDialogsChangeNothingAndClicksWaitForTheAnswer)
{
    addPreset ("A.cvp", 0.1f);
    addPreset ("B.cvp", 0.2f);
    bar.openPopup();
    bar.choose (1);
    dragKnob (0.6f);

    bar.deletePreset();
    bar.deletePreset();
    bar.reset();
    bar.save();
    bar.previous();
    bar.popupFinished (1);
    bar.randomise();
    EXPECT_EQ (dialogs.questions.size(), 1u);
    EXPECT_TRUE (dialogs.saves.empty());
    EXPECT_EQ (bar.getDisplayText(), "B*");
    EXPECT_FLOAT_EQ (level(), 0.6f);
    EXPECT_TRUE (bar.isDialogOpen());

    dialogs.questions[0].answer (false);
    EXPECT_FALSE (bar.isDialogOpen());
    EXPECT_TRUE (presets.folder.getChildFile ("B.cvp").existsAsFile());

    bar.reset();
    dialogs.questions[1].answer (false);
    EXPECT_FLOAT_EQ (level(), 0.6f);
    EXPECT_EQ (bar.getDisplayText(), "B*");

    bar.save();
    ASSERT_EQ (dialogs.saves.size(), 1u);
    dialogs.saves[0].answer (std::nullopt);
    EXPECT_EQ (presets.folder.findChildFiles (juce::File::findFiles, false).size(), 2);
    EXPECT_EQ (bar.getDisplayText(), "B*");
}

TEST_F (PresetBarTest, AnswerAfterTheBarIsGoneDoesNothing)
{
    const auto file = addPreset ("A.cvp", 0.1f);
    auto owned = std::make_unique<PresetBar> (*processor, dialogs);
    owned->openPopup();
    owned->choose (0);
    owned->deletePreset();
    owned->save();
    ASSERT_EQ (dialogs.questions.size(), 1u);
    owned.reset();

    dialogs.questions[0].answer (true);
    EXPECT_TRUE (file.existsAsFile());

    auto another = std::make_unique<PresetBar> (*processor, dialogs);
    another->save();
    ASSERT_EQ (dialogs.saves.size(), 1u);
    another.reset();
    dialogs.saves[0].answer (presets.folder.getChildFile ("Late.cvp"));
    EXPECT_FALSE (presets.folder.getChildFile ("Late.cvp").exists());
}

TEST_F (PresetBarTest, SaveIntoUserFolderAndLoadBack)
{
    addPreset ("A.cvp", 0.1f);
    const auto user = presets.folder.getChildFile ("User");
    ASSERT_TRUE (user.createDirectory());
    bar.openPopup();
    bar.choose (0);

    const float values[] = { 1.0f, 1.0f, 0.25f, 0.75f, 0.9f, 0.125f, 0.625f, 0.4f, 0.3f, 5.0f / 11.0f, 1.0f };
    for (int i = 0; i < numParameters; ++i)
        processor->parameter (i).setValue (values[i]);
    bar.setModified (true);

    bar.save();
    ASSERT_EQ (dialogs.saves.size(), 1u);
    EXPECT_EQ (dialogs.saves[0].title, "Save Preset");
    EXPECT_EQ (dialogs.saves[0].pattern, "*.cvp");
    EXPECT_EQ (dialogs.saves[0].startFile, user);
    dialogs.saves[0].answer (user.getChildFile ("Crunch")); // the extension is added

    const auto saved = user.getChildFile ("Crunch.cvp");
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_EQ (bar.getPresetNames(), juce::StringArray ("A", "Crunch"));
    EXPECT_EQ (bar.getDisplayText(), "Crunch");
    EXPECT_EQ (bar.getCurrentIndex(), 1);
    EXPECT_EQ (processor->currentPresetIndex, 1.0f);
    EXPECT_FALSE (processor->settings->presetModified);
    EXPECT_EQ (processor->getCurrentPresetName(), "Crunch");
    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ (processor->parameter (i).getValue(), values[i]) << "nothing loads after a save: " << i;

    // A preset file, not host state.
    const auto xml = juce::parseXML (saved);
    ASSERT_NE (xml, nullptr);
    EXPECT_FALSE (xml->hasAttribute ("isHQ"));
    EXPECT_FALSE (xml->hasAttribute ("newCurrentWidth"));

    IsolatedProcessor fresh;
    fresh->loadPresetFile (saved);
    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ (fresh->parameter (i).getValue(), i == hqIndex ? 0.0f : values[i]) << i;
    EXPECT_EQ (fresh->getCurrentPresetName(), "Crunch");

    // The next save starts at the file saved last.
    bar.save();
    ASSERT_EQ (dialogs.saves.size(), 2u);
    EXPECT_EQ (dialogs.saves[1].startFile, saved);
}

TEST_F (PresetBarTest, APresetReplacedByAFifoAfterTheScanLoadsNothingAndDoesNotWait)
{
    const auto a = addPreset ("A.cvp", 0.1f);
    const auto b = addPreset ("B.cvp", 0.2f);
    bar.openPopup();
    bar.choose (0);
    setLevel (0.7f);

    ASSERT_TRUE (b.deleteFile());
    ASSERT_TRUE (makeFifo (b));

    FifoWatchdog watchdog ({ b });
    bar.choose (1);
    EXPECT_FLOAT_EQ (level(), 0.7f);
    bar.previous();
    bar.next();
    EXPECT_TRUE (watchdog.finishedInTime()) << "a load waited on the FIFO";

    // Every step lands on B, which cannot be read: A stays shown with the user's sound, and each
    // attempt is reported.
    EXPECT_FLOAT_EQ (level(), 0.7f);
    EXPECT_EQ (bar.getShownFile(), a);
    EXPECT_EQ (dialogs.notices.size(), 3u);

    // The next scan does not list it.
    bar.openPopup();
    EXPECT_EQ (bar.getPresetNames(), juce::StringArray ("A"));
}

TEST_F (PresetBarTest, ASavedPresetReadsBackWhateverItsName)
{
    const float values[] = { 1.0f, 1.0f, 0.25f, 0.75f, 0.9f, 0.125f, 0.625f, 0.4f, 0.3f, 5.0f / 11.0f, 1.0f };

    for (const auto& c : NamesForDocuments::cases)
    {
        SCOPED_TRACE (c.label);
        for (int i = 0; i < numParameters; ++i)
            processor->parameter (i).setValue (values[i]);

        bar.save();
        ASSERT_FALSE (dialogs.saves.empty());
        const auto chosen = presets.folder.getChildFile (NamesForDocuments::text (c.name));
        dialogs.saves.back().answer (chosen);
        const juce::File saved (chosen.getFullPathName() + ".cvp");
        ASSERT_TRUE (saved.existsAsFile());
        EXPECT_STREQ (processor->getCurrentPresetName().toRawUTF8(), c.carried);

        // The file loads back.
        IsolatedProcessor fresh;
        fresh->loadPresetFile (saved);
        EXPECT_STREQ (fresh->getCurrentPresetName().toRawUTF8(), c.carried);
        for (int i = 0; i < numParameters; ++i)
            EXPECT_EQ (fresh->parameter (i).getValue(), i == hqIndex ? 0.0f : values[i]) << i;

        // So does the host state saved after it, and a new bar finds the file by the name it holds.
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        IsolatedProcessor reloaded;
        reloaded->setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_STREQ (reloaded->getCurrentPresetName().toRawUTF8(), c.carried);
        EXPECT_EQ (reloaded->parameter (levelIndex).getValue(), values[levelIndex]);

        reloaded->settings->presetsPath = processor->settings->presetsPath;
        FakeDialogs otherDialogs;
        PresetBar reopened { *reloaded, otherDialogs, 1 };
        reopened.showProcessorPreset();
        EXPECT_EQ (reopened.getShownFile(), saved);

        ASSERT_TRUE (saved.deleteFile());
    }
}

TEST_F (PresetBarTest, SaveFindsTheNewFileByPathAndLoadsNothing)
{
    addPreset ("A.cvp", 0.1f);
    addPreset ("B.cvp", 0.2f);
    addPreset ("Early/Crunch.cvp", 0.9f);
    bar.openPopup();
    bar.choose (0);
    EXPECT_EQ (dialogs.saves.size(), 0u);

    // No "User/": the chooser starts in the presets folder. The name exists in an earlier folder.
    setLevel (0.33f);
    bar.save();
    ASSERT_EQ (dialogs.saves.size(), 1u);
    EXPECT_EQ (dialogs.saves[0].startFile, presets.folder);
    dialogs.saves[0].answer (presets.folder.getChildFile ("Later/Crunch.CVP"));
    EXPECT_FALSE (presets.folder.getChildFile ("Later/Crunch.CVP").existsAsFile()) << "a folder the user did not make";

    ASSERT_TRUE (presets.folder.getChildFile ("Later").createDirectory());
    bar.save();
    dialogs.saves[1].answer (presets.folder.getChildFile ("Later/Crunch.CVP"));
    EXPECT_EQ (bar.getPresetNames(), juce::StringArray ("A", "B", "Crunch", "Crunch"));
    EXPECT_EQ (bar.getCurrentIndex(), 3);
    EXPECT_EQ (bar.getShownFile(), presets.folder.getChildFile ("Later/Crunch.CVP"));
    EXPECT_FLOAT_EQ (level(), 0.33f);

    // Outside the tree: shown by name with no index; nothing loads over the sound.
    TemporaryFolder outside;
    setLevel (0.44f);
    bar.save();
    dialogs.saves[2].answer (outside.folder.getChildFile ("Elsewhere.cvp"));
    EXPECT_TRUE (outside.folder.getChildFile ("Elsewhere.cvp").existsAsFile());
    EXPECT_EQ (bar.getDisplayText(), "Elsewhere");
    EXPECT_EQ (bar.getCurrentIndex(), -1);
    EXPECT_EQ (processor->currentPresetIndex, -1.0f);
    EXPECT_FLOAT_EQ (level(), 0.44f);
    EXPECT_FALSE (bar.canDelete());
    EXPECT_TRUE (bar.canReset());

    bar.next();
    EXPECT_EQ (bar.getDisplayText(), "A");
    EXPECT_FLOAT_EQ (level(), 0.1f);
}

TEST_F (PresetBarTest, RandomiseDrawsForEveryParameterAndSkipsLockedOnes)
{
    processor->parameter (levelIndex).locked = true;
    const auto before = parameterValues (*processor);

    juce::Random expected (1234);
    for (int round = 0; round < 2; ++round)
    {
        bar.randomise();

        const auto after = parameterValues (*processor);
        for (int i = 0; i < numParameters; ++i)
        {
            const auto drawn = expected.nextFloat();
            const bool changes = parameterTable[(size_t) i].randomisable && i != levelIndex;
            EXPECT_EQ (after[(size_t) i], changes ? drawn : before[(size_t) i]) << parameterTable[(size_t) i].id;
        }
    }

    EXPECT_TRUE (bar.isModified());
    EXPECT_TRUE (processor->settings->presetModified);
    EXPECT_EQ (bar.getDisplayText(), "Default*");
}

TEST_F (PresetBarTest, ResetAfterRandomiseRestoresThePreset)
{
    addPreset ("A.cvp", 0.1f);
    bar.openPopup();
    bar.choose (0);
    const auto loaded = parameterValues (*processor);

    bar.randomise();
    EXPECT_EQ (bar.getDisplayText(), "A*");
    EXPECT_NE (parameterValues (*processor), loaded);

    const auto changesBefore = displayChanges;
    bar.reset();
    dialogs.questions.at (0).answer (true);
    EXPECT_EQ (parameterValues (*processor), loaded);
    EXPECT_EQ (bar.getDisplayText(), "A");
    EXPECT_GT (displayChanges, changesBefore);
}

TEST_F (PresetBarTest, EmptyFolderKeepsShowingDefault)
{
    bar.showProcessorPreset();
    bar.previous();
    bar.next();
    bar.reset();
    bar.deletePreset();
    EXPECT_EQ (bar.getDisplayText(), "Default");
    EXPECT_TRUE (dialogs.questions.empty());
}
} // namespace

namespace
{
// Ways a preset file that was listed can fail to load.
enum class Unreadable
{
    missing,
    notXml,
    otherDocument,
    empty
};

void spoil (const juce::File& file, Unreadable how)
{
    switch (how)
    {
        case Unreadable::missing:
            ASSERT_TRUE (file.deleteFile());
            break;
        case Unreadable::notXml:
            ASSERT_TRUE (file.replaceWithText ("Level=0.9 <<"));
            break;
        case Unreadable::otherDocument:
            ASSERT_TRUE (file.replaceWithText ("<Other_Preset Level=\"0.9\"/>"));
            break;
        case Unreadable::empty:
            ASSERT_TRUE (file.replaceWithText (""));
            break;
    }
}
} // namespace

TEST_F (PresetBarTest, APresetThatCannotBeReadIsReportedAndNotShown)
{
    struct Step
    {
        const char* name;
        int startIndex;
        std::function<void (PresetBar&)> action;
    };
    const Step steps[] = {
        { "next", 0, [] (PresetBar& b) { b.next(); } },
        { "previous", 2, [] (PresetBar& b) { b.previous(); } },
        { "pop-up choice", 0, [] (PresetBar& b) { b.popupFinished (2); } },
    };

    for (const auto how : { Unreadable::missing, Unreadable::notXml, Unreadable::otherDocument, Unreadable::empty })
    {
        for (const auto& step : steps)
        {
            SCOPED_TRACE (juce::String (step.name) + ", unreadable kind " + juce::String ((int) how));
            TemporaryFolder folder;
            processor->settings->presetsPath = folder.folder.getFullPathName() + "/";
            for (const auto& [name, value] : { std::pair { "A", 0.1f }, std::pair { "B", 0.2f }, std::pair { "C", 0.3f } })
                ASSERT_TRUE (folder.folder.getChildFile (juce::String (name) + ".cvp")
                                 .replaceWithText ("<Tallowfen_Preset presetName=\"" + juce::String (name) + "\" Level=\""
                                                   + juce::String (value) + "\"/>"));
            bar.openPopup();
            bar.choose (step.startIndex);
            const auto startName = bar.getPresetNames()[step.startIndex];
            dragKnob (0.6f);
            dialogs.notices.clear();

            spoil (folder.folder.getChildFile ("B.cvp"), how);
            step.action (bar);

            EXPECT_EQ (bar.getDisplayText(), startName + "*");
            EXPECT_EQ (bar.getCurrentIndex(), step.startIndex);
            EXPECT_EQ (bar.getShownFile(), folder.folder.getChildFile (startName + ".cvp"));
            EXPECT_EQ (processor->currentPresetIndex, (float) step.startIndex);
            EXPECT_EQ (processor->getCurrentPresetName(), startName);
            EXPECT_TRUE (processor->settings->presetModified);
            EXPECT_FLOAT_EQ (level(), 0.6f);

            ASSERT_EQ (dialogs.notices.size(), 1u);
            EXPECT_EQ (dialogs.notices[0].title, "Load preset");
            EXPECT_EQ (dialogs.notices[0].message, "The preset file \"B.cvp\" could not be read.");
            EXPECT_FALSE (bar.isDialogOpen());
        }
    }
}

TEST_F (PresetBarTest, ResetAndDeleteReportAPresetThatCannotBeRead)
{
    addPreset ("A.cvp", 0.1f);
    const auto b = addPreset ("B.cvp", 0.2f);
    addPreset ("C.cvp", 0.3f);
    bar.openPopup();
    bar.choose (1);
    dragKnob (0.6f);

    // The shown file spoiled outside the plug-in: reset keeps the changes and their mark.
    spoil (b, Unreadable::notXml);
    bar.reset();
    ASSERT_EQ (dialogs.questions.size(), 1u);
    dialogs.questions[0].answer (true);
    ASSERT_EQ (dialogs.notices.size(), 1u);
    EXPECT_EQ (dialogs.notices[0].message, "The preset file \"B.cvp\" could not be read.");
    EXPECT_FLOAT_EQ (level(), 0.6f);
    EXPECT_EQ (bar.getDisplayText(), "B*");
    EXPECT_TRUE (processor->settings->presetModified);

    // Deleting C, whose neighbour B cannot be read: the sound is still C's, and so is the name.
    bar.choose (2);
    ASSERT_FLOAT_EQ (level(), 0.3f);
    bar.deletePreset();
    ASSERT_EQ (dialogs.questions.size(), 2u);
    dialogs.questions[1].answer (true);
    EXPECT_FALSE (presets.folder.getChildFile ("C.cvp").exists());
    EXPECT_EQ (dialogs.notices.size(), 2u);
    EXPECT_EQ (bar.getDisplayText(), "C");
    EXPECT_EQ (bar.getCurrentIndex(), -1);
    EXPECT_EQ (processor->currentPresetIndex, -1.0f);
    EXPECT_EQ (processor->getCurrentPresetName(), "C");
    EXPECT_FLOAT_EQ (level(), 0.3f);
}

TEST_F (PresetBarTest, SaveAsksBeforeReplacingTheFileTheExtensionLeadsTo)
{
    struct Case
    {
        juce::String existing; // a file in the folder before the save, or none
        const char* typed;     // what the chooser returns
        bool asks;
        bool answer;
        bool written;
    };
    const Case cases[] = {
        { "Mine.cvp", "Mine", true, false, false },
        { "Mine.cvp", "Mine", true, true, true },
        { "Mine.cvp", "Mine.cvp", false, false, true }, // the chooser asked about that very file
        { {}, "Mine", false, false, true },
        { "Mine", "Mine", false, false, true }, // the chooser asked about "Mine"; Mine.cvp is new
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.existing.isNotEmpty() ? c.existing : "nothing") + " exists, typed " + c.typed
                      + (c.asks ? (c.answer ? ", yes" : ", no") : ""));
        TemporaryFolder folder;
        processor->settings->presetsPath = folder.folder.getFullPathName() + "/";
        if (c.existing.isNotEmpty())
        {
            ASSERT_TRUE (folder.folder.getChildFile (c.existing).replaceWithText ("<Tallowfen_Preset Level=\"0.2\"/>"));
        }
        const auto target = folder.folder.getChildFile ("Mine.cvp");
        const auto before = target.loadFileAsString();

        processor->setCurrentPresetName ("Old");
        processor->settings->userPresetFolder = juce::File();
        processor->settings->presetModified = false;
        bar.showProcessorPreset();
        dialogs.questions.clear();
        dialogs.saves.clear();
        setLevel (0.77f);

        bar.save();
        ASSERT_EQ (dialogs.saves.size(), 1u);
        dialogs.saves[0].answer (folder.folder.getChildFile (c.typed));

        ASSERT_EQ (dialogs.questions.size(), c.asks ? 1u : 0u);
        if (c.asks)
        {
            EXPECT_EQ (dialogs.questions[0].title, "Save Preset");
            EXPECT_EQ (dialogs.questions[0].message, "\"Mine.cvp\" already exists. Do you want to replace it?");
            EXPECT_TRUE (bar.isDialogOpen());
            bar.next(); // clicks wait for the answer
            dialogs.questions[0].answer (c.answer);
        }

        EXPECT_FALSE (bar.isDialogOpen());
        if (c.written)
        {
            const auto xml = juce::parseXML (target);
            ASSERT_NE (xml, nullptr);
            EXPECT_NEAR (xml->getDoubleAttribute ("Level"), 0.77, 1.0e-6);
            EXPECT_EQ (bar.getDisplayText(), "Mine");
            EXPECT_EQ (processor->settings->userPresetFolder, target);
        }
        else
        {
            EXPECT_EQ (target.loadFileAsString(), before);
            EXPECT_EQ (bar.getDisplayText(), "Old");
            EXPECT_EQ (processor->getCurrentPresetName(), "Old");
            EXPECT_EQ (processor->settings->userPresetFolder, juce::File());
        }
        if (c.existing == "Mine")
        {
            EXPECT_EQ (folder.folder.getChildFile ("Mine").loadFileAsString(), "<Tallowfen_Preset Level=\"0.2\"/>");
        }
        EXPECT_EQ (folder.folder.findChildFiles (juce::File::findFiles, false).size(),
                   (c.existing.isNotEmpty() ? 1 : 0) + (c.written && c.existing != "Mine.cvp" ? 1 : 0));
    }
}

TEST_F (PresetBarTest, AFileThatCannotBeWrittenIsReportedAndNothingShownChanges)
{
    struct Case
    {
        const char* label;
        const char* typed;          // in the folder the chooser starts at
        const char* folderInTheWay; // a folder with a file in it, made first, or nullptr
        bool presetsFolderCannotBeMade;
    };
    const Case cases[] = {
        { "into a folder that does not exist", "Missing/Mine", nullptr, false },
        { "over a folder", "Mine", "Mine.cvp", false },
        { "into a presets folder that cannot be made", "Mine", nullptr, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        TemporaryFolder folder;
        processor->settings->presetsPath = folder.folder.getFullPathName() + "/";
        for (const auto& [name, value] : { std::pair { "A", 0.1f }, std::pair { "B", 0.2f } })
            ASSERT_TRUE (folder.folder.getChildFile (juce::String (name) + ".cvp")
                             .replaceWithText ("<Tallowfen_Preset presetName=\"" + juce::String (name) + "\" Level=\""
                                               + juce::String (value) + "\"/>"));
        if (c.folderInTheWay != nullptr)
        {
            const auto inTheWay = folder.folder.getChildFile (c.folderInTheWay);
            ASSERT_TRUE (inTheWay.createDirectory());
            ASSERT_TRUE (inTheWay.getChildFile ("keep").replaceWithText ("x"));
        }
        bar.openPopup();
        bar.choose (1);
        dragKnob (0.6f);
        const auto lastSaved = processor->settings->userPresetFolder;

        if (c.presetsFolderCannotBeMade)
        {
            // Set in the settings window to a place under a file.
            const auto blocker = folder.folder.getChildFile ("Blocker");
            ASSERT_TRUE (blocker.replaceWithText ("x"));
            processor->settings->presetsPath = blocker.getFullPathName() + "/Presets/";
        }
        const auto filesBefore = folder.folder.findChildFiles (juce::File::findFilesAndDirectories, true);
        dialogs.notices.clear();
        dialogs.saves.clear();

        bar.save();
        ASSERT_EQ (dialogs.saves.size(), 1u);
        dialogs.saves[0].answer (dialogs.saves[0].startFile.getChildFile (c.typed));

        ASSERT_EQ (dialogs.notices.size(), 1u);
        EXPECT_EQ (dialogs.notices[0].title, "Save Preset");
        EXPECT_EQ (dialogs.notices[0].message, "The preset file \"Mine.cvp\" could not be written.");
        EXPECT_FALSE (bar.isDialogOpen());

        EXPECT_EQ (bar.getDisplayText(), "B*");
        EXPECT_EQ (bar.getCurrentIndex(), 1);
        EXPECT_EQ (bar.getShownFile(), folder.folder.getChildFile ("B.cvp"));
        EXPECT_EQ (processor->getCurrentPresetName(), "B");
        EXPECT_EQ (processor->currentPresetIndex, 1.0f);
        EXPECT_TRUE (processor->settings->presetModified);
        EXPECT_FLOAT_EQ (level(), 0.6f);
        EXPECT_EQ (processor->settings->userPresetFolder, lastSaved) << "the next save starts where this one did";
        // Nothing left behind, not even the writer's temporary file.
        EXPECT_EQ (folder.folder.findChildFiles (juce::File::findFilesAndDirectories, true), filesBefore);
    }
}

TEST_F (PresetBarTest, SavingKeepsTheUsersLinkAndPermissionsAndReportsAReadOnlyPreset)
{
    enum class Situation
    {
        link,          // the preset kept in a folder of the user's own, linked in
        privateFile,   // mode 0600
        readOnly,      // mode 0444
        missingFolder, // typed into a folder that does not exist
    };
    struct Case
    {
        const char* label;
        Situation situation;
        bool written;
    };
    const Case cases[] = {
        { "link", Situation::link, true },
        { "mode 0600", Situation::privateFile, true },
        { "read-only", Situation::readOnly, false },
        { "missing folder", Situation::missingFolder, false },
    };

    const auto modeOf = [] (const juce::File& file)
    {
        struct stat info;
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
    };
    const auto levelIn = [] (const juce::File& file)
    {
        const auto xml = juce::parseXML (file);
        return xml != nullptr ? xml->getDoubleAttribute ("Level", -1.0) : -1.0;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        TemporaryFolder folder, own;
        processor->settings->presetsPath = folder.folder.getFullPathName() + "/";
        const juce::String oldText ("<Tallowfen_Preset presetName=\"Mine\" Level=\"0.25\"/>");
        ASSERT_TRUE (folder.folder.getChildFile ("A.cvp").replaceWithText ("<Tallowfen_Preset presetName=\"A\"/>"));

        auto chosen = folder.folder.getChildFile ("Mine.cvp");
        auto holder = chosen; // the file that holds the preset's text
        switch (c.situation)
        {
            case Situation::link:
                holder = own.folder.getChildFile ("Real.cvp");
                ASSERT_TRUE (holder.replaceWithText (oldText));
                ASSERT_EQ (::symlink (holder.getFullPathName().toRawUTF8(), chosen.getFullPathName().toRawUTF8()), 0);
                break;
            case Situation::privateFile:
            case Situation::readOnly:
                ASSERT_TRUE (holder.replaceWithText (oldText));
                ASSERT_EQ (::chmod (holder.getFullPathName().toRawUTF8(), c.situation == Situation::readOnly ? 0444 : 0600),
                           0);
                break;
            case Situation::missingFolder:
                chosen = holder = folder.folder.getChildFile ("Missing/Mine.cvp");
                break;
        }
        const auto modeBefore = modeOf (holder);

        bar.openPopup();
        bar.choose (0);
        dragKnob (0.75f);
        dialogs.notices.clear();
        dialogs.saves.clear();

        bar.save();
        ASSERT_EQ (dialogs.saves.size(), 1u);
        dialogs.saves[0].answer (chosen); // the chooser asked about replacing it itself

        EXPECT_EQ (modeOf (holder), modeBefore);
        if (c.situation == Situation::link)
        {
            EXPECT_TRUE (chosen.isSymbolicLink());
            EXPECT_EQ (chosen.getLinkedTarget(), holder);
        }

        if (c.written)
        {
            EXPECT_TRUE (dialogs.notices.empty());
            // 0.75 is exact in a float, and the writer's numbers read back exactly.
            EXPECT_EQ (levelIn (holder), 0.75);
            EXPECT_EQ (bar.getDisplayText(), "Mine");
            EXPECT_EQ (bar.getShownFile(), chosen);
        }
        else
        {
            ASSERT_EQ (dialogs.notices.size(), 1u);
            EXPECT_EQ (dialogs.notices[0].title, "Save Preset");
            EXPECT_EQ (dialogs.notices[0].message, "The preset file \"Mine.cvp\" could not be written.");
            EXPECT_EQ (holder.existsAsFile() ? holder.loadFileAsString() : juce::String(),
                       c.situation == Situation::readOnly ? oldText : juce::String());
            EXPECT_EQ (bar.getDisplayText(), "A*");
            EXPECT_EQ (processor->getCurrentPresetName(), "A");
        }

        // Nothing else is left in either folder, not even the writer's temporary file.
        EXPECT_FALSE (folder.folder.getChildFile ("Missing").exists());
        EXPECT_EQ (folder.folder.findChildFiles (juce::File::findFilesAndDirectories, false).size(),
                   c.situation == Situation::missingFolder ? 1 : 2);
        EXPECT_EQ (own.folder.findChildFiles (juce::File::findFilesAndDirectories, false).size(),
                   c.situation == Situation::link ? 1 : 0);
    }
}
