#include "editor/QV_PresetMenu.h"

namespace corvane
{
QV_PresetMenu::QV_PresetMenu() = default;

QV_PresetMenu::~QV_PresetMenu()
{
    juce::PopupMenu::dismissAllActiveMenus();
}

void QV_PresetMenu::showPopup()
{
    if (onPopupRequested != nullptr)
        onPopupRequested();
}

void QV_PresetMenu::showPreset (const juce::String& displayText, bool isModified)
{
    modified = isModified;
    setText (displayText, juce::sendNotificationAsync);
}
} // namespace corvane
