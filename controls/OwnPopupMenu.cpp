#include "controls/OwnPopupMenu.h"

namespace corvane
{

void OwnPopupMenu::show (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                         juce::ModalComponentManager::Callback* callback)
{
    dismiss();

    auto* modalBefore = juce::Component::getCurrentlyModalComponent();
    menu.showMenuAsync (options, callback);

    // The framework makes the new menu window modal before it returns; an empty menu opens none.
    auto* modalAfter = juce::Component::getCurrentlyModalComponent();
    window = modalAfter != modalBefore ? modalAfter : nullptr;
}

void OwnPopupMenu::dismiss()
{
    if (auto* menuWindow = window.getComponent())
    {
        window = nullptr;

        // What dismissAllActiveMenus does to each window, here for this window only: drop the
        // look-and-feel (its owner may be going away) and close the menu as Escape would.
        menuWindow->setLookAndFeel (nullptr);
        menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    }
}

bool OwnPopupMenu::isOpen() const
{
    auto* menuWindow = window.getComponent();
    return menuWindow != nullptr && menuWindow->isVisible() && menuWindow->isCurrentlyModal (false);
}

} // namespace corvane
