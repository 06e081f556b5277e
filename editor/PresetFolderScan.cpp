/*
 * Builds the preset menu by walking the presets folder recursively. Each folder's entries are read
 * against one shared budget, sorted in natural order, and turned into submenus for folders and
 * items for preset files. The flat names and paths lists grow in the same order, so item id n
 * always matches list index n - 1. Links are resolved to real paths, so a folder reached twice,
 * through a link or a loop, is walked once. indexOf and popupMenu later map a file or a ticked
 * index back onto these lists.
 */
#include "editor/PresetFolderScan.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "services/RegularFile.h"

namespace corvane
{
namespace
{
    // The real location of a file, links resolved; empty when it cannot be resolved.
    std::string realPath (const juce::File& file)
    {
        std::error_code error;
        const auto resolved = std::filesystem::canonical (file.getFullPathName().toStdString(), error);
        return error ? std::string() : resolved.string();
    }

    // The comparison ignores case and reads digit runs as numbers, so "Preset 2" sorts before
    // "Preset 10".
    bool naturalOrder (const juce::File& a, const juce::File& b)
    {
        const auto nameA = a.getFileName();
        const auto nameB = b.getFileName();
        if (const auto order = nameA.compareNatural (nameB, false); order != 0)
            return order < 0;
        return nameA.compare (nameB) < 0; // names that differ only in case, in a fixed order
    }

    struct Scanner
    {
        PresetFolderScan& scan;
        std::set<std::string> visited;
        // One count serves the whole walk: once maxEntries entries have been read, later and
        // deeper folders get none.
        int entriesLeft = PresetFolderScan::maxEntries;

        void addFolder (const juce::File& folder, int depth, PresetMenuEntries& menu)
        {
            std::vector<juce::File> children;
            for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            {
                // The check comes before the decrement, so exactly maxEntries entries can be taken
                // in all.
                if (entriesLeft <= 0)
                    break;
                --entriesLeft;
                children.push_back (entry.getFile());
            }

            // Sorting happens after the read, so the entries a full budget drops follow directory
            // order, not name order.
            std::sort (children.begin(), children.end(), naturalOrder);

            for (const auto& child : children)
            {
                if (child.isDirectory())
                {
                    // The presets folder is depth 0; a folder found at maxDepth is not entered.
                    if (depth >= PresetFolderScan::maxDepth)
                        continue;

                    const auto real = realPath (child);
                    // insert fails for a real path already seen, which stops link loops. A folder
                    // whose path cannot be resolved is skipped as well.
                    if (real.empty() || ! visited.insert (real).second)
                        continue;

                    PresetMenuEntry subMenu;
                    subMenu.kind = PresetMenuEntry::Kind::subMenu;
                    subMenu.text = child.getFileName();
                    // The submenu is filled before it is pushed; a folder with no presets still
                    // appears, empty.
                    addFolder (child, depth + 1, subMenu.children);
                    menu.push_back (std::move (subMenu));
                }
                else if (isPresetFileName (child) && RegularFile::isRegular (child))
                {
                    PresetMenuEntry item;
                    item.text = child.getFileNameWithoutExtension();
                    // Ids start at 1. Example: the third preset found gets id 3 and list index 2.
                    item.itemId = scan.paths.size() + 1;
                    menu.push_back (item);
                    scan.names.add (item.text);
                    scan.paths.add (child.getFullPathName());
                }
            }
        }
    };

    void tick (PresetMenuEntries& entries, int itemId)
    {
        for (auto& entry : entries)
        {
            // Only items carry a tick; every other item is unticked, so at most one id ends up
            // ticked.
            if (entry.kind == PresetMenuEntry::Kind::item)
                entry.ticked = entry.itemId == itemId;
            tick (entry.children, itemId);
        }
    }
} // namespace

bool PresetMenuEntry::operator== (const PresetMenuEntry& other) const
{
    return kind == other.kind && text == other.text && itemId == other.itemId && ticked == other.ticked
           && children == other.children;
}

bool isPresetFileName (const juce::File& file)
{
    return file.getFileName().endsWithIgnoreCase (presetFileExtension);
}

PresetFolderScan scanPresetFolder (const juce::File& presetsFolder)
{
    PresetFolderScan scan;
    Scanner scanner { scan, {} };

    // A folder that cannot be resolved or is not a directory gives an empty scan.
    if (const auto real = realPath (presetsFolder); ! real.empty() && presetsFolder.isDirectory())
    {
        // The root is marked as visited, so a link back to it inside the tree is not walked again.
        scanner.visited.insert (real);
        scanner.addFolder (presetsFolder, 0, scan.menu);
    }

    return scan;
}

int PresetFolderScan::indexOf (const juce::File& file) const
{
    if (file == juce::File())
        return -1;

    // An exact path match is tried first. Otherwise every stored path is resolved in turn, which
    // matches a file reached through a link.
    if (const auto index = paths.indexOf (file.getFullPathName()); index >= 0)
        return index;

    const auto real = realPath (file);
    if (real.empty())
        return -1;

    for (int i = 0; i < paths.size(); ++i)
        if (realPath (juce::File (paths[i])) == real)
            return i;

    return -1;
}

PresetMenuEntries PresetFolderScan::popupMenu (int tickedIndex) const
{
    auto entries = menu;
    // A tickedIndex of -1 becomes id 0, which no item has, so nothing is ticked.
    tick (entries, tickedIndex + 1);

    PresetMenuEntry separator;
    separator.kind = PresetMenuEntry::Kind::separator;
    // The separator and the open-folder item come after all presets, in every pop-up.
    entries.push_back (separator);

    PresetMenuEntry openFolder;
    openFolder.text = openPresetsFolderText;
    openFolder.itemId = openPresetsFolderItemId;
    entries.push_back (openFolder);
    return entries;
}
} // namespace corvane
