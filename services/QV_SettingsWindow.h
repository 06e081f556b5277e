#pragma once

#include <memory>

#include "services/SettingsGUI.h"

namespace corvane
{
// The settings window's desktop window; its close button only hides it.
class QV_SettingsDocumentWindow : public juce::DocumentWindow
{
public:
    QV_SettingsDocumentWindow();
    ~QV_SettingsDocumentWindow() override;

    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QV_SettingsDocumentWindow)
};

// Holds the settings page and, once it has been shown, the desktop window around it. Building it
// needs no display: the desktop window is made on the first show, and goes with this object.
class QV_SettingsWindow : public juce::Component
{
public:
    // `owner` is the plug-in window the settings window is centred on.
    QV_SettingsWindow (juce::Component& owner, PluginSettings& settings, PlatformServices& services);
    ~QV_SettingsWindow() override;

    // Puts the page in its desktop window (made now if need be), centred on the owner, on top.
    void show();

    bool isWindowVisible() const;

    juce::Component& owner;
    PluginSettings* settings;
    std::unique_ptr<QV_SettingsDocumentWindow> documentWindow;
    SettingsGUI gui;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QV_SettingsWindow)
};
} // namespace corvane
