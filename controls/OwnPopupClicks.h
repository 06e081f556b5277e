#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/OwnPopupMenu.h"

namespace corvane
{

// A combo box's clicks as the framework handles them (a press, a drag or a release over the box
// asks for its pop-up, shown a moment later), except that whether the pop-up is open is read from
// the box's own menu. The framework marks its pop-up open on a click and clears that mark only in
// ComboBox::hidePopup, which closes every menu of the process, another instance's too; a box
// that closes its own menu alone would keep the mark and never open again. Owned by the box;
// message thread only.
class OwnPopupClicks
{
public:
    OwnPopupClicks (juce::ComboBox& box, const OwnPopupMenu& menu);

    void mouseDown (const juce::MouseEvent&);
    void mouseDrag (const juce::MouseEvent&);
    void mouseUp (const juce::MouseEvent&);

private:
    void requestPopup();

    juce::ComboBox& box;
    const OwnPopupMenu& menu;
    bool buttonDown = false;
    bool popupPending = false;

    JUCE_DECLARE_NON_COPYABLE (OwnPopupClicks)
};

} // namespace corvane
