/*
 * Keeps the settings page as a member and creates the desktop window around it only on the first
 * show. show places the page in that window without giving up ownership, centres it on the owner
 * and brings it to the top. The close button only hides the window, so later shows reuse the same
 * window and page. The destructor takes the page out of the window before deleting the window.
 */
#include "services/QV_SettingsWindow.h"

#include "controls/Palette.h"

namespace corvane
{
QV_SettingsDocumentWindow::QV_SettingsDocumentWindow()
    : juce::DocumentWindow ("Settings", palette::settingsWindowBackground, juce::DocumentWindow::closeButton, true)
{
    setUsingNativeTitleBar (true);
    setTitleBarTextCentred (true);
}

QV_SettingsDocumentWindow::~QV_SettingsDocumentWindow() = default;

void QV_SettingsDocumentWindow::closeButtonPressed()
{
    // The window and its page survive hiding, so the next show reuses them.
    setVisible (false);
}

QV_SettingsWindow::QV_SettingsWindow (juce::Component& ownerWindow, PluginSettings& s, PlatformServices& services)
    : owner (ownerWindow), settings (&s), gui (s, services, ownerWindow)
{
}

QV_SettingsWindow::~QV_SettingsWindow()
{
    // The page is not the window's to delete; take it out before either goes.
    if (documentWindow != nullptr)
        documentWindow->clearContentComponent();
    documentWindow.reset();
}

void QV_SettingsWindow::show()
{
    if (documentWindow == nullptr)
        documentWindow = std::make_unique<QV_SettingsDocumentWindow>();

    documentWindow->setAlwaysOnTop (true);
    // Non-owned, so the window never deletes the page; the true argument resizes the window to fit
    // the page.
    documentWindow->setContentNonOwned (&gui, true);
    documentWindow->centreAroundComponent (&owner, gui.getWidth(), gui.getHeight());
    documentWindow->setVisible (true);
}

bool QV_SettingsWindow::isWindowVisible() const
{
    return documentWindow != nullptr && documentWindow->isVisible();
}
} // namespace corvane
