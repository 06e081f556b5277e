/*
 * Builds the knob's context menu, shows it through an OwnPopupMenu and applies the chosen item to
 * the parameter's atomic flags from a static callback. The menu is parented to and targeted at
 * this component's parent. The callback is tied to this component, so if the component is deleted
 * first the callback receives null and does nothing.
 */
#include "controls/QV_ControlContextualMenu.h"

namespace corvane
{

QV_ControlContextualMenu::QV_ControlContextualMenu (QV_FloatParameterBase* parameterToUse)
    : juce::Component ("contextMenu"),
      parameter (parameterToUse)
{
}

QV_ControlContextualMenu::~QV_ControlContextualMenu()
{
    dismissMenu();
}

juce::PopupMenu QV_ControlContextualMenu::createMenu()
{
    juce::PopupMenu menu;
    // The menu draws with the look-and-feel this component resolves, normally the knob's own.
    menu.setLookAndFeel (&getLookAndFeel());

    if (parameter == nullptr)
        return menu;

    menu.addSectionHeader ("Parameter: " + parameter->getName (255));
    menu.addSeparator();
    // The tick mirrors the parameter's current lock state.
    menu.addItem (lockParameterId, "Lock parameter", true, parameter->locked.load());
    menu.addItem (unlockAllId, "Unlock All", true, false);
    return menu;
}

void QV_ControlContextualMenu::showMenu()
{
    if (parameter == nullptr)
        return;

    auto* knob = getParentComponent();
    auto options = juce::PopupMenu::Options().withParentComponent (knob).withTargetComponent (knob);

    openMenu.show (createMenu(), options, juce::ModalCallbackFunction::forComponent (popupMenuFinishedCallback, this));
}

void QV_ControlContextualMenu::dismissMenu()
{
    openMenu.dismiss();
}

void QV_ControlContextualMenu::popupMenuFinishedCallback (int result, QV_ControlContextualMenu* menu)
{
    if (menu == nullptr || menu->parameter == nullptr)
        return;

    auto& parameter = *menu->parameter;

    if (result == lockParameterId)
        parameter.locked.store (! parameter.locked.load());
    else if (result == unlockAllId)
        parameter.unlockAllRequested.store (true);
}

} // namespace corvane
