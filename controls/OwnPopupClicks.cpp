/*
 * Turns presses, drags and releases over a combo box into deferred pop-up requests, gated by
 * buttonDown from the press and by the box's own menu being closed.
 */
#include "controls/OwnPopupClicks.h"

namespace corvane
{

OwnPopupClicks::OwnPopupClicks (juce::ComboBox& boxToUse, const OwnPopupMenu& menuOfBox)
    : box (boxToUse),
      menu (menuOfBox)
{
}

void OwnPopupClicks::mouseDown (const juce::MouseEvent& e)
{
    juce::Component::beginDragAutoRepeat (300);
    // A pop-up-menu click neither presses nor opens the box, and buttonDown then gates drag and
    // release too.
    buttonDown = box.isEnabled() && ! e.mods.isPopupMenu();

    // For an editable box only events on the box itself open it; clicks in its text field go to
    // editing.
    if (buttonDown && (e.eventComponent == &box || ! box.isTextEditable()))
        requestPopup();
}

void OwnPopupClicks::mouseDrag (const juce::MouseEvent& e)
{
    juce::Component::beginDragAutoRepeat (50);

    if (buttonDown && e.mouseWasDraggedSinceMouseDown())
        requestPopup();
}

void OwnPopupClicks::mouseUp (const juce::MouseEvent& e)
{
    if (! buttonDown)
        return;

    buttonDown = false;
    box.repaint();

    const auto relative = e.getEventRelativeTo (&box);

    // Only a release over the box or its children asks again, so dragging off and letting go opens
    // nothing.
    if (box.reallyContains (relative.getPosition(), true) && (e.eventComponent == &box || ! box.isTextEditable()))
        requestPopup();
}

void OwnPopupClicks::requestPopup()
{
    // One click presses, maybe drags, and releases: it opens one pop-up.
    if (popupPending || menu.isOpen())
        return;

    popupPending = true;

    // Later, so that a menu closed by this same click has finished closing.
    juce::MessageManager::callAsync (
        [this, safeBox = juce::Component::SafePointer<juce::ComboBox> (&box)]
        {
            if (safeBox == nullptr)
                return;

            // Cleared just before opening, so a later click can ask again once this menu has
            // closed.
            popupPending = false;
            safeBox->showPopup();
        });
    box.repaint();
}

} // namespace corvane
