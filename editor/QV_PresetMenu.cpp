#include "editor/QV_PresetMenu.h"

namespace corvane
{
QV_PresetMenu::QV_PresetMenu() = default;

// The pop-up this box opened closes with it (OwnPopupMenu); other instances' menus stay open.
QV_PresetMenu::~QV_PresetMenu() = default;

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

void QV_PresetMenu::openPopup (const PresetMenuEntries& entries, std::function<void (int)> onResult)
{
    auto menu = makePresetPopup (entries);
    menu.setLookAndFeel (&getLookAndFeel());
    using Direction = juce::PopupMenu::Options::PopupDirection;
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (popupTarget != nullptr ? popupTarget.getComponent() : this)
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (maxColumns)
                             .withStandardItemHeight (standardItemHeight)
                             .withPreferredPopupDirection (popupUpwards ? Direction::upwards : Direction::downwards);

    openMenu.show (menu, options,
                   juce::ModalCallbackFunction::create ([box = SafePointer<QV_PresetMenu> (this),
                                                         onResult = std::move (onResult)] (int result)
                                                        {
                                                            if (box != nullptr && onResult != nullptr)
                                                                onResult (result);
                                                        }));
}

juce::PopupMenu makePresetPopup (const PresetMenuEntries& entries)
{
    juce::PopupMenu menu;
    for (const auto& entry : entries)
    {
        switch (entry.kind)
        {
            case PresetMenuEntry::Kind::item:
                menu.addItem (entry.itemId, entry.text, true, entry.ticked);
                break;
            case PresetMenuEntry::Kind::subMenu:
                menu.addSubMenu (entry.text, makePresetPopup (entry.children), true);
                break;
            case PresetMenuEntry::Kind::separator:
                menu.addSeparator();
                break;
        }
    }
    return menu;
}
} // namespace corvane
