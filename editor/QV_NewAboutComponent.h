#pragma once

#include <initializer_list>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/QV_TextButton.h"

namespace corvane
{
// The about panel: logo, product name, versions, description, footer and a close button that
// hides the overlay around it. Its labels take their fonts from the window's look-and-feel, which
// picks them by component name.
class QV_AboutGUI : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr float cornerRadius = 12.0f;
    static constexpr float outlineThickness = 3.0f;
    static constexpr int logoY = 20;

    static juce::String descriptionText();
    static juce::String versionText();
    static juce::String footerText();

    QV_AboutGUI();
    ~QV_AboutGUI() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    juce::Label aboutContentLabel { "about_contentBox" };
    juce::Label aboutTitleLabel { "about_title" };
    juce::Label aboutVersionLabel { "about_versionLabel" };
    juce::Label aboutFooterLabel { "about_footerLabel" };
    std::unique_ptr<QV_TextButton> aboutCloseButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QV_AboutGUI)
};

// The about box: a dimming overlay over the whole window with the panel centred in it. Built
// hidden with the window; "About" shows it, the panel's close button hides it.
class QV_NewAboutComponent : public juce::Component
{
public:
    QV_NewAboutComponent();
    ~QV_NewAboutComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    QV_AboutGUI aboutPanel;
    int panelWidth = 570;
    int panelHeight = 680;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QV_NewAboutComponent)
};
} // namespace corvane
