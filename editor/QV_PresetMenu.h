#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/OwnPopupClicks.h"
#include "controls/OwnPopupMenu.h"
#include "editor/PresetFolderScan.h"

namespace corvane
{
// The box at the top centre that shows the current preset's name with the modified mark. It has
// no items of its own: the text is set by its owner, and a click asks the owner for the pop-up.
class QV_PresetMenu : public juce::ComboBox
{
public:
    QV_PresetMenu();
    ~QV_PresetMenu() override;

    // Arrows and Return neither step through presets nor open the pop-up.
    bool keyPressed (const juce::KeyPress&) override { return false; }
    // Clicks open the pop-up whatever closed the last one (OwnPopupClicks).
    void mouseDown (const juce::MouseEvent& e) override { clicks.mouseDown (e); }
    void mouseDrag (const juce::MouseEvent& e) override { clicks.mouseDrag (e); }
    void mouseUp (const juce::MouseEvent& e) override { clicks.mouseUp (e); }
    void showPopup() override;
    // Closes this box's own pop-up only (ComboBox::hidePopup closes every menu in the process,
    // another instance's too).
    void closePopup() { openMenu.dismiss(); }

    // Shows the preset bar's text (the name, with "*" when modified); the change reaches the
    // listeners asynchronously.
    void showPreset (const juce::String& displayText, bool isModified);

    // Opens the pop-up below the box; `onResult` gets the chosen item id (0 for none), and is not
    // called once the box is gone.
    void openPopup (const PresetMenuEntries& entries, std::function<void (int)> onResult);

    bool isPopupOpen() const { return openMenu.isOpen(); }

    std::function<void()> onPopupRequested;
    bool modified = false;
    int maxColumns = 1;
    int standardItemHeight = 40;
    bool popupUpwards = false;
    // What the pop-up is attached to; the box itself when null.
    juce::Component::SafePointer<juce::Component> popupTarget;

private:
    OwnPopupMenu openMenu;
    OwnPopupClicks clicks { *this, openMenu };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QV_PresetMenu)
};

// The pop-up for the scanned entries: items, sub-menus for the folders and separators.
juce::PopupMenu makePresetPopup (const PresetMenuEntries& entries);
} // namespace corvane
