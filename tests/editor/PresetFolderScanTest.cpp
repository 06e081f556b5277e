#include <gtest/gtest.h>

#include "editor/PresetFolderScan.h"
#include "support/FifoWatchdog.h"
#include "support/TestEnvironment.h"

using corvane::PresetMenuEntry;
using corvane::PresetMenuEntries;
using corvane::scanPresetFolder;

namespace
{
using Kind = PresetMenuEntry::Kind;

PresetMenuEntry item (int id, const char* text, bool ticked = false)
{
    return { Kind::item, text, id, ticked, {} };
}

PresetMenuEntry subMenu (const char* text, PresetMenuEntries children)
{
    return { Kind::subMenu, text, 0, false, std::move (children) };
}

const PresetMenuEntry separator { Kind::separator, {}, 0, false, {} };
const PresetMenuEntry openFolder = item (-1, "Open presets folder");

void touch (const juce::File& root, const juce::String& relativePath)
{
    const auto file = root.getChildFile (relativePath);
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("<Tallowfen_Preset/>"));
}

juce::StringArray relativePaths (const corvane::PresetFolderScan& scan, const juce::File& root)
{
    juce::StringArray relative;
    for (const auto& path : scan.paths)
        relative.add (juce::File (path).getRelativePathFrom (root));
    return relative;
}

// Readable failure output for a menu.
void PrintTo (const PresetMenuEntries& entries, std::ostream* os)
{
    for (const auto& e : entries)
    {
        *os << (e.kind == Kind::separator ? "---" : e.kind == Kind::subMenu ? ">" : "") << e.itemId << " "
            << e.text.toStdString() << (e.ticked ? " [x]" : "");
        if (! e.children.empty())
        {
            *os << " { ";
            PrintTo (e.children, os);
            *os << "}";
        }
        *os << "; ";
    }
}
} // namespace

namespace corvane
{
void PrintTo (const PresetMenuEntry& e, std::ostream* os) { ::PrintTo (PresetMenuEntries { e }, os); }
} // namespace corvane

TEST (PresetFolderScan, TreeGivesNumberedItemsDepthFirst)
{
    TemporaryFolder presets;
    for (auto* path : { "A.cvp", "C.cvp", "B/B1.cvp", "B/B2.cvp" })
        touch (presets.folder, path);

    const auto scan = scanPresetFolder (presets.folder);

    EXPECT_EQ (scan.names, juce::StringArray ("A", "B1", "B2", "C"));
    EXPECT_EQ (relativePaths (scan, presets.folder), juce::StringArray ("A.cvp", "B/B1.cvp", "B/B2.cvp", "C.cvp"));
    EXPECT_TRUE (juce::File (scan.paths[0]).isAbsolutePath (scan.paths[0]));

    const PresetMenuEntries nothingTicked { item (1, "A"), subMenu ("B", { item (2, "B1"), item (3, "B2") }),
                                            item (4, "C"), separator, openFolder };
    EXPECT_EQ (scan.popupMenu (-1), nothingTicked);

    const PresetMenuEntries thirdTicked { item (1, "A"), subMenu ("B", { item (2, "B1"), item (3, "B2", true) }),
                                          item (4, "C"), separator, openFolder };
    EXPECT_EQ (scan.popupMenu (2), thirdTicked);
}

TEST (PresetFolderScan, NaturalOrderIgnoresCaseAndInterleavesFolders)
{
    TemporaryFolder presets;
    for (auto* path : { "Preset 10.cvp", "preset 2.cvp", "Gain.cvp", "Drive.cvp", "Factory/Warm.cvp" })
        touch (presets.folder, path);
    presets.folder.getChildFile ("empty").createDirectory();
    presets.folder.getChildFile ("Empty2").createDirectory();

    const auto scan = scanPresetFolder (presets.folder);

    EXPECT_EQ (scan.names, juce::StringArray ("Drive", "Warm", "Gain", "preset 2", "Preset 10"));
    const PresetMenuEntries expected { item (1, "Drive"), subMenu ("empty", {}), subMenu ("Empty2", {}),
                                       subMenu ("Factory", { item (2, "Warm") }), item (3, "Gain"),
                                       item (4, "preset 2"), item (5, "Preset 10") };
    EXPECT_EQ (scan.menu, expected);
}

TEST (PresetFolderScan, OnlyCvpFilesInAnyCaseAreListed)
{
    TemporaryFolder presets;
    for (auto* path : { "Clean.KXP", "Clean.txt", ".DS_Store", "Loud.CVP", "quiet.Cvp", ".hidden/Secret.cvp", "Crunch.cvp.bak" })
        touch (presets.folder, path);
    presets.folder.getChildFile ("Folder.cvp").createDirectory();

    const auto scan = scanPresetFolder (presets.folder);

    EXPECT_EQ (scan.names, juce::StringArray ("Secret", "Loud", "quiet"));
    const PresetMenuEntries expected { subMenu (".hidden", { item (1, "Secret") }), subMenu ("Folder.cvp", {}),
                                       item (2, "Loud"), item (3, "quiet") };
    EXPECT_EQ (scan.menu, expected);
}

TEST (PresetFolderScan, OnlyRegularFilesAreListed)
{
    TemporaryFolder presets;
    touch (presets.folder, "Real.cvp");
    ASSERT_TRUE (makeFifo (presets.folder.getChildFile ("00 - INIT.cvp")));
    ASSERT_TRUE (makeFifo (presets.folder.getChildFile ("Sub/Pipe.cvp")));
    const auto link = [&] (const juce::File& target, const char* name)
    { ASSERT_TRUE (target.createSymbolicLink (presets.folder.getChildFile (name), true)); };
    link (presets.folder.getChildFile ("Real.cvp"), "Linked.cvp");
    link (presets.folder.getChildFile ("Sub/Pipe.cvp"), "Linked pipe.cvp");
    link (juce::File ("/dev/null"), "Device.cvp");
    link (presets.folder.getChildFile ("gone.cvp"), "Dangling.cvp");

    const auto scan = scanPresetFolder (presets.folder);

    EXPECT_EQ (scan.names, juce::StringArray ("Linked", "Real"));
    const PresetMenuEntries expected { item (1, "Linked"), item (2, "Real"), subMenu ("Sub", {}) };
    EXPECT_EQ (scan.menu, expected);
}

TEST (PresetFolderScan, MissingFolderGivesOnlyTheFolderItem)
{
    TemporaryFolder base;
    for (const auto& folder : { base.folder.getChildFile ("missing"), juce::File() })
    {
        const auto scan = scanPresetFolder (folder);
        EXPECT_TRUE (scan.names.isEmpty());
        EXPECT_TRUE (scan.paths.isEmpty());
        EXPECT_EQ (scan.popupMenu (0), (PresetMenuEntries { separator, openFolder }));
    }
}

TEST (PresetFolderScan, FolderLinksAreFollowedOnceAndLoopsStop)
{
    TemporaryFolder presets;
    TemporaryFolder elsewhere;
    touch (presets.folder, "A.cvp");
    touch (presets.folder, "Sub/B.cvp");
    touch (elsewhere.folder, "Shared/X.cvp");

    const auto sub = presets.folder.getChildFile ("Sub");
    ASSERT_TRUE (presets.folder.createSymbolicLink (sub.getChildFile ("Up"), true));           // a loop
    ASSERT_TRUE (sub.createSymbolicLink (presets.folder.getChildFile ("SubAgain"), true));     // a second way in
    ASSERT_TRUE (elsewhere.folder.getChildFile ("Shared")
                     .createSymbolicLink (presets.folder.getChildFile ("Linked"), true));       // outside the tree
    ASSERT_TRUE (presets.folder.getChildFile ("A.cvp")
                     .createSymbolicLink (presets.folder.getChildFile ("Alias.cvp"), true));    // a file link is a file
    ASSERT_TRUE (presets.folder.getChildFile ("gone.cvp")
                     .createSymbolicLink (presets.folder.getChildFile ("Dangling.cvp"), true));

    const auto scan = scanPresetFolder (presets.folder);

    EXPECT_EQ (scan.names, juce::StringArray ("A", "Alias", "X", "B"));
    EXPECT_EQ (relativePaths (scan, presets.folder), juce::StringArray ("A.cvp", "Alias.cvp", "Linked/X.cvp", "Sub/B.cvp"));

    // The same file reached through a link is the same preset.
    EXPECT_EQ (scan.indexOf (presets.folder.getChildFile ("SubAgain/B.cvp")), 3);
    EXPECT_EQ (scan.indexOf (elsewhere.folder.getChildFile ("Shared/X.cvp")), 2);
    EXPECT_EQ (scan.indexOf (presets.folder.getChildFile ("none.cvp")), -1);
    EXPECT_EQ (scan.indexOf (juce::File()), -1);
}

TEST (PresetFolderScan, DepthAndEntriesAreCapped)
{
    TemporaryFolder presets;
    auto folder = presets.folder;
    for (int depth = 0; depth <= corvane::PresetFolderScan::maxDepth + 3; ++depth)
    {
        touch (folder, "p" + juce::String (depth) + ".cvp");
        folder = folder.getChildFile ("d");
    }
    EXPECT_EQ (scanPresetFolder (presets.folder).names.size(), corvane::PresetFolderScan::maxDepth + 1);

    TemporaryFolder crowded;
    for (int i = 0; i < corvane::PresetFolderScan::maxEntries + 20; ++i)
        ASSERT_TRUE (crowded.folder.getChildFile (juce::String (i) + ".cvp").create());
    EXPECT_EQ (scanPresetFolder (crowded.folder).names.size(), corvane::PresetFolderScan::maxEntries);
}
