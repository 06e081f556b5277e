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
// The framework's own click handling, except that the open pop-up is this box's own state: the
// framework's flag would make it close every menu of the process when the pop-up ends or the box
// goes away.
void QV_ComboBox::mouseDown (const juce::MouseEvent& e)
{
    beginDragAutoRepeat (300);
    buttonDown = isEnabled() && ! e.mods.isPopupMenu();

    if (buttonDown && (e.eventComponent == this || ! isTextEditable()))
        requestPopup();
}

void QV_ComboBox::mouseDrag (const juce::MouseEvent& e)
{
    beginDragAutoRepeat (50);

    if (buttonDown && e.mouseWasDraggedSinceMouseDown())
        requestPopup();
}

void QV_ComboBox::mouseUp (const juce::MouseEvent& e)
{
    if (! buttonDown)
        return;

    buttonDown = false;
    repaint();

    const auto relative = e.getEventRelativeTo (this);

    if (reallyContains (relative.getPosition(), true) && (e.eventComponent == this || ! isTextEditable()))
        requestPopup();
}

void QV_ComboBox::requestPopup()
{
    if (popupRequested)
        return;

    popupRequested = true;

    // Later, so that a menu closed by this same click has finished closing.
    juce::MessageManager::callAsync ([box = SafePointer<QV_ComboBox> (this)]
                                     {
                                         if (box != nullptr)
                                             box->showPopup();
                                     });
    repaint();
}

//==============================================================================
void QV_ComboBox::showPopup()
{
    popupRequested = true;

    auto& items = *getRootMenu();
    items.setLookAndFeel (&getLookAndFeel());

    if (items.getNumItems() == 0)
    {
        popupRequested = false;
        return;
    }

    auto* target = popupTarget != nullptr ? popupTarget : this;
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (target)
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (maxColumns)
                             .withStandardItemHeight (standardItemHeight)
                             .withPreferredPopupDirection (popupUpwards ? juce::PopupMenu::Options::PopupDirection::upwards
                                                                        : juce::PopupMenu::Options::PopupDirection::downwards);

    openMenu.show (items, options, juce::ModalCallbackFunction::forComponent (popupMenuFinishedCallback, this));

    if (! openMenu.isOpen())
        popupRequested = false;
}

void QV_ComboBox::popupMenuFinishedCallback (int result, QV_ComboBox* box)
{
    if (box == nullptr)
        return;

    box->dismissOwnPopup();
    box->repaint();

    if (result > 0)
        box->setSelectedId (result, juce::sendNotificationAsync);
}

void QV_ComboBox::dismissOwnPopup()
{
    popupRequested = false;
    openMenu.dismiss();
}

void QV_ComboBox::enablementChanged()
{
    if (! isEnabled())
        dismissOwnPopup();

    juce::ComboBox::enablementChanged();
}

//==============================================================================
int QV_ComboBox::countItems() const
{
    int count = 0;

    for (juce::PopupMenu::MenuItemIterator iterator (*getRootMenu(), true); iterator.next();)
        if (iterator.getItem().itemID != 0)
            ++count;

    return count;
}

void QV_ComboBox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! wheelStepsItems)
    {
        juce::ComboBox::mouseWheelMove (e, wheel);
        return;
    }

    // One turn can reach the box more than once (through its text label): one event time, one step.
    if (e.eventTime == lastWheelEventTime)
        return;

    lastWheelEventTime = e.eventTime;

    const auto count = countItems();

    if (count == 0)
        return;

    // Scrolling down, -0.0 included, steps back; up and a purely sideways turn step on.
    const auto step = std::signbit (wheel.deltaY) ? -1 : 1;
    auto next = getSelectedId() + step;

    if (next < 1)
        next = count;
    else if (next > count)
        next = 1;

    setSelectedId (next, juce::sendNotificationAsync);
}

} // namespace corvane
