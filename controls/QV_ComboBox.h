#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/OwnPopupClicks.h"
#include "controls/OwnPopupMenu.h"

namespace corvane
{

// The editor's drop-down: its pop-up opens in one column with tall rows at a chosen target and
// direction, reports its choice asynchronously, shows no ticks, and closes only itself. The
// keyboard does nothing; where switched on, the mouse wheel steps through the items with
// wrap-around. Message thread only.
class QV_ComboBox : public juce::ComboBox
{
public:
    QV_ComboBox();
    ~QV_ComboBox() override;

    void showPopup() override;
    static void popupMenuFinishedCallback (int result, QV_ComboBox* box);

    // Off by default: a box whose items are actions (opening pages) must not run them on a wheel turn.
    void setWheelStepsItems (bool shouldStep) noexcept { wheelStepsItems = shouldStep; }
    bool getWheelStepsItems() const noexcept { return wheelStepsItems; }

    bool isOwnPopupOpen() const { return openMenu.isOpen(); }

    // Closes the pop-up if this box opened it; other menus stay open.
    void dismissOwnPopup();

    // Clicks open the pop-up whatever closed the last one (OwnPopupClicks).
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override { return false; }
    void enablementChanged() override;

    int maxColumns = 1;
    bool popupUpwards = false;
    int standardItemHeight = 45;
    juce::Component* popupTarget = this;
    juce::Time lastWheelEventTime;

private:
    int countItems() const;

    bool wheelStepsItems = false;
    OwnPopupMenu openMenu;
    OwnPopupClicks clicks { *this, openMenu };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QV_ComboBox)
};

} // namespace corvane
