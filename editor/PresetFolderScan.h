#pragma once

#include <vector>

#include <juce_core/juce_core.h>

namespace corvane
{
// One entry of the preset pop-up in plain form; the window turns it into a juce::PopupMenu.
struct PresetMenuEntry
{
    enum class Kind { item, subMenu, separator };

    Kind kind = Kind::item;
    juce::String text;
    int itemId = 0;       // items only: preset index + 1, or openPresetsFolderItemId
    bool ticked = false;  // items only
    std::vector<PresetMenuEntry> children; // sub-menus only

    bool operator== (const PresetMenuEntry&) const;
    bool operator!= (const PresetMenuEntry& other) const { return ! operator== (other); }
};

using PresetMenuEntries = std::vector<PresetMenuEntry>;

inline constexpr int openPresetsFolderItemId = -1;
inline constexpr const char* openPresetsFolderText = "Open presets folder";
inline constexpr const char* presetFileExtension = ".cvp";

// What one scan of the presets folder tree found. Entry k of `names` and `paths` is the preset
// whose pop-up item number is k + 1.
struct PresetFolderScan
{
    // A link that leads back into the tree, or a huge tree, must not hang the message thread.
    static constexpr int maxDepth = 16;      // sub-folder levels below the presets folder
    static constexpr int maxEntries = 5000;  // files and folders looked at, in the whole tree

    juce::StringArray names; // file names without extension
    juce::StringArray paths; // full paths
    PresetMenuEntries menu;  // the tree only, without the trailing separator and folder item

    // Position of `file` in `paths` (the same file reached by another path counts); -1 if none.
    int indexOf (const juce::File& file) const;

    // The whole pop-up: the tree with item `tickedIndex` + 1 ticked, a separator and
    // "Open presets folder".
    PresetMenuEntries popupMenu (int tickedIndex) const;
};

// Lists the ".cvp" files (any letter case) of the folder tree that are regular files, links
// followed (a FIFO or a device is no preset), in natural, case-insensitive name order, files and
// folders interleaved, each folder a sub-menu. Every real folder is visited once, however many
// links lead to it; a missing or unreadable folder gives nothing. Never reports.
PresetFolderScan scanPresetFolder (const juce::File& presetsFolder);

// True for files whose name ends with ".cvp" in any letter case.
bool isPresetFileName (const juce::File& file);
} // namespace corvane
