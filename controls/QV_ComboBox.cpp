/*
 * Adds the drop-down's own pop-up handling to juce::ComboBox. Mouse presses go to an
 * OwnPopupClicks helper instead of the base class. showPopup opens the root menu through an
 * OwnPopupMenu, using options built from the public fields. The static callback closes that
 * pop-up, repaints and applies a chosen ID asynchronously. The destructor and disabling close the
 * box's own pop-up, and an optional wheel mode steps the selected ID through 1 to the item count
 * with wrap-around.
 */
#include "controls/QV_ComboBox.h"

#include <cmath>

namespace corvane
{

QV_ComboBox::QV_ComboBox()
    : juce::ComboBox (juce::String())
{
}

QV_ComboBox::~QV_ComboBox()
{
    dismissOwnPopup();
}

//==============================================================================
void QV_ComboBox::mouseDown (const juce::MouseEvent& e)
{
    // Mouse events are not passed to juce::ComboBox, so only the clicks helper decides when the
    // pop-up opens.
    clicks.mouseDown (e);
}

void QV_ComboBox::mouseDrag (const juce::MouseEvent& e)
{
    clicks.mouseDrag (e);
}

void QV_ComboBox::mouseUp (const juce::MouseEvent& e)
{
    clicks.mouseUp (e);
}

//==============================================================================
void QV_ComboBox::showPopup()
{
    auto& items = *getRootMenu();
    // The menu takes the box's look-and-feel so its items draw with the same colours and fonts as
    // the box.
    items.setLookAndFeel (&getLookAndFeel());

    // An empty menu opens nothing.
    if (items.getNumItems() == 0)
        return;

    // A null popupTarget falls back to the box itself.
    auto* target = popupTarget != nullptr ? popupTarget : this;
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (target)
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (maxColumns)
                             .withStandardItemHeight (standardItemHeight)
                             .withPreferredPopupDirection (popupUpwards ? juce::PopupMenu::Options::PopupDirection::upwards
                                                                        : juce::PopupMenu::Options::PopupDirection::downwards);

    // forComponent hands the callback a null box if the box is deleted before the menu closes.
    openMenu.show (items, options, juce::ModalCallbackFunction::forComponent (popupMenuFinishedCallback, this));
}

void QV_ComboBox::popupMenuFinishedCallback (int result, QV_ComboBox* box)
{
    if (box == nullptr)
        return;

    box->dismissOwnPopup();
    box->repaint();

    // A result of 0 means the menu closed without a choice, so the selection is left unchanged.
    if (result > 0)
        box->setSelectedId (result, juce::sendNotificationAsync);
}

void QV_ComboBox::dismissOwnPopup()
{
    openMenu.dismiss();
}

void QV_ComboBox::enablementChanged()
{
    // Disabling closes the box's own pop-up before the base class handles the change.
    if (! isEnabled())
        dismissOwnPopup();

    juce::ComboBox::enablementChanged();
}

//==============================================================================
int QV_ComboBox::countItems() const
{
    int count = 0;

    // The iterator also walks submenus; separators and section headers have ID 0 and are not
    // counted.
    for (juce::PopupMenu::MenuItemIterator iterator (*getRootMenu(), true); iterator.next();)
        if (iterator.getItem().itemID != 0)
            ++count;

    return count;
}

void QV_ComboBox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // With stepping switched off, the wheel behaves as for any combo box.
    if (! wheelStepsItems)
    {
        juce::ComboBox::mouseWheelMove (e, wheel);
        return;
    }

    // One turn can reach the box more than once (through its text label): one event time, one step.
    if (e.eventTime == lastWheelEventTime)
        return;

    lastWheelEventTime = e.eventTime;

    // Stepping assumes the item IDs run 1 to count.
    const auto count = countItems();

    if (count == 0)
        return;

    // Scrolling down, -0.0 included, steps back; up and a purely sideways turn step on.
    const auto step = std::signbit (wheel.deltaY) ? -1 : 1;
    auto next = getSelectedId() + step;

    // Example: with 4 items, ID 4 stepping up gives 5 and wraps to 1; nothing selected (ID 0)
    // stepping down gives -1 and wraps to 4.
    if (next < 1)
        next = count;
    else if (next > count)
        next = 1;

    setSelectedId (next, juce::sendNotificationAsync);
}

} // namespace corvane
