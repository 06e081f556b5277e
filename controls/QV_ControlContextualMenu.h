#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/OwnPopupMenu.h"
#include "engine/QV_FloatParameter.h"

namespace corvane
{

// The knob's context menu: "Lock parameter" toggles the parameter's lock, "Unlock All" asks the
// window to clear every lock on its next update. An invisible child of the knob that carries the
// knob's look-and-feel and anchors the menu's result. Message thread only.
class QV_ControlContextualMenu : public juce::Component
{
public:
    enum ItemIds
    {
        lockParameterId = 1,
        unlockAllId = 2
    };

    // A null parameter leaves the menu inert.
    explicit QV_ControlContextualMenu (QV_FloatParameterBase* parameter);
    ~QV_ControlContextualMenu() override;

    // Opens the menu at the owning knob and returns at once.
    void showMenu();

    // Closes the menu if this component opened it; other menus stay open.
    void dismissMenu();
    bool isMenuOpen() const { return openMenu.isOpen(); }

    juce::PopupMenu createMenu();

    static void popupMenuFinishedCallback (int result, QV_ControlContextualMenu* menu);

    void paint (juce::Graphics&) override {}

private:
    QV_FloatParameterBase* parameter;
    OwnPopupMenu openMenu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QV_ControlContextualMenu)
};

} // namespace corvane
