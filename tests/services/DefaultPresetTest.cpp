/*
 * Tests findDefaultPreset, which takes a presets folder path ending in a slash and returns the
 * default preset file when one exists. The cases pin down that only a regular file named exactly
 * 00 - INIT.cvp, one folder below the presets folder, is found; a missing folder, an empty path or
 * a relative path give none. placePreset builds each layout inside a temporary folder.
 */
#include <gtest/gtest.h>

#include "services/DefaultPreset.h"
#include "support/FifoWatchdog.h"
#include "support/TestEnvironment.h"

namespace
{
juce::File placePreset (const juce::File& presets, const juce::String& relativePath)
{
    // Missing parent folders are created, so deep paths such as Factory/Deeper work; the file
    // holds only a bare root element.
    auto file = presets.getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<Tallowfen_Preset/>");
    return file;
}
} // namespace

TEST (DefaultPresetSearch, OnlyAnExactNameDirectlyInsideASubfolderCounts)
{
    struct Case
    {
        const char* placed;
        bool found;
    };

    const Case cases[] = {
        { "00 - INIT.cvp", false },               // directly in the presets folder
        { "Factory/00 - INIT.cvp", true },        // one level down
        { "Factory/Deeper/00 - INIT.cvp", false }, // two levels down
        { "Factory/00 - init.cvp", false },       // name in another case
        { "Factory/00 - INIT.xml", false },
        { "Factory/00 - INIT 2.cvp", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.placed);
        // A fresh folder for each case leaves the one placed file as the only candidate.
        TemporaryFolder base;
        const auto presets = base.folder.getChildFile ("Presets");
        const auto placed = placePreset (presets, c.placed);

        const auto found = findDefaultPreset (presets.getFullPathName() + "/");

        ASSERT_EQ (found.has_value(), c.found);
        if (c.found)
        {
            // The result must be the very file placed, not just some file.
            EXPECT_EQ (*found, placed);
        }
    }
}

TEST (DefaultPresetSearch, TwoCandidatesGiveOneOfThemAndNoFolderGivesNone)
{
    TemporaryFolder base;
    const auto presets = base.folder.getChildFile ("Presets");
    const auto first = placePreset (presets, "A/00 - INIT.cvp");
    const auto second = placePreset (presets, "B/00 - INIT.cvp");

    const auto found = findDefaultPreset (presets.getFullPathName() + "/");
    ASSERT_TRUE (found.has_value());
    // Which of the two is returned depends on listing order, so either is accepted.
    EXPECT_TRUE (*found == first || *found == second);

    // A folder that does not exist, an empty path and a relative path all give none.
    EXPECT_FALSE (findDefaultPreset (base.folder.getChildFile ("missing").getFullPathName() + "/").has_value());
    EXPECT_FALSE (findDefaultPreset ({}).has_value());
    EXPECT_FALSE (findDefaultPreset ("Presets/").has_value());
}

TEST (DefaultPresetSearch, OnlyARegularFileCounts)
{
    TemporaryFolder base;
    const auto presets = base.folder.getChildFile ("Presets");
    // A FIFO and a symbolic link to /dev/null carry the right name but are not regular files, so
    // with only these present nothing is found.
    ASSERT_TRUE (makeFifo (presets.getChildFile ("A/00 - INIT.cvp")));
    ASSERT_TRUE (presets.getChildFile ("C").createDirectory());
    ASSERT_TRUE (juce::File ("/dev/null").createSymbolicLink (presets.getChildFile ("C/00 - INIT.cvp"), true));
    EXPECT_FALSE (findDefaultPreset (presets.getFullPathName() + "/").has_value());

    // Found whichever subfolder the file system lists first.
    const auto regular = placePreset (presets, "B/00 - INIT.cvp");
    const auto found = findDefaultPreset (presets.getFullPathName() + "/");
    ASSERT_TRUE (found.has_value());
    EXPECT_EQ (*found, regular);
}
