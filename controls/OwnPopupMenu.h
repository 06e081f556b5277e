#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{

// One asynchronous pop-up menu opened by one control, which can close that menu alone.
// PopupMenu::dismissAllActiveMenus() is process-wide: a control going away must not close the
// menus of another plug-in instance in the same host. Message thread only.
class OwnPopupMenu
{
public:
    OwnPopupMenu() = default;
    ~OwnPopupMenu() { dismiss(); }

    // Opens the menu; the callback (owned from here on) receives the result, as with
    // PopupMenu::showMenuAsync. A menu this object opened earlier is closed first.
    void show (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
               juce::ModalComponentManager::Callback* callback);

    // Closes the menu this object opened, if it is still open; its callback gets 0.
    void dismiss();

    bool isOpen() const;

private:
    juce::Component::SafePointer<juce::Component> window;

    JUCE_DECLARE_NON_COPYABLE (OwnPopupMenu)
};

} // namespace corvane
