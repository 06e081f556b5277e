/*
 * Builds the about box out of two components. QV_AboutGUI's static text helpers supply the
 * description, version and footer strings, and its constructor turns them into labels beside a
 * close button. Its paint draws a rounded, outlined panel with the embedded logo centred at the
 * top, and resized places every child at fixed coordinates. QV_NewAboutComponent dims whatever
 * lies beneath it and keeps the panel centred at a fixed size. The close button hides the panel's
 * parent, so the panel and its dimming disappear together.
 */
#include "editor/QV_NewAboutComponent.h"

#include <BinaryData.h>

#include "controls/Palette.h"
#include "engine/PresetDocument.h"

namespace corvane
{
namespace
{
constexpr const char* productBuild = "b0026.2d10720";
constexpr const char* frameworkBuild = "b0791.2b5f2b8";

// Shared set-up for the title, version and footer labels: centred, read-only text in the panel's
// colours, with a transparent background for the editor a label opens.
void setUpLabel (juce::Label& label, const juce::String& text, const juce::Font& font)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setJustificationType (juce::Justification::centred);
    label.setEditable (false);
    label.setColour (juce::Label::textColourId, palette::panelText);
    label.setColour (juce::TextEditor::textColourId, palette::panelEditingText);
    label.setColour (juce::TextEditor::backgroundColourId, palette::transparent);
}
} // namespace

juce::String QV_AboutGUI::descriptionText()
{
    // "\r\n\r\n" leaves a blank line between the paragraphs, so the content label shows three
    // blocks of text.
    return juce::String ("Analog modeled overdrive pedal.")
           + "\r\n\r\n"
           + "Twelve circuit variants of a two-stage op-amp overdrive, each with its own clipping diodes, "
             "modeled sample by sample and, with HQ on, run at four times the host's rate."
           + "\r\n\r\n"
           + "Made by Corvane for players who like their drive warm, touch-sensitive and simple.";
}

juce::String QV_AboutGUI::versionText()
{
    // Three lines: the product version, the build in brackets, then the framework build, which is
    // why the version label is 80 high.
    return juce::String ("v") + productVersionText + "\r\n(" + productBuild + ")"
           + "\r\nFramework version: " + frameworkBuild;
}

juce::String QV_AboutGUI::footerText()
{
    // CharPointer_UTF8 makes the bytes be read as UTF-8, so the non-ASCII character in the footer
    // is not garbled.
    return juce::String (juce::CharPointer_UTF8 ("\xc2\xa9 2026 Corvane. All rights reserved."));
}

QV_AboutGUI::QV_AboutGUI()
{
    // The content label skips setUpLabel, so it keeps the label's default justification and also
    // hides the editor outline.
    aboutContentLabel.setText (descriptionText(), juce::dontSendNotification);
    aboutContentLabel.setFont (juce::Font().withPointHeight (20.0f));
    aboutContentLabel.setColour (juce::Label::textColourId, palette::panelText);
    aboutContentLabel.setColour (juce::TextEditor::backgroundColourId, palette::transparent);
    aboutContentLabel.setColour (juce::TextEditor::outlineColourId, palette::transparent);

    setUpLabel (aboutTitleLabel, "Tallowfen", juce::Font (15.0f, juce::Font::bold));
    setUpLabel (aboutVersionLabel, versionText(), juce::Font (20.0f));
    setUpLabel (aboutFooterLabel, footerText(), juce::Font (20.0f));

    aboutCloseButton = std::make_unique<QV_TextButton> (palette::transparent, palette::panelText);
    aboutCloseButton->setName ("about_closeButton");
    aboutCloseButton->setButtonText ("x");
    aboutCloseButton->laf.textFont = juce::Font (24.0f);
    aboutCloseButton->setColour (juce::TextButton::buttonColourId, palette::transparent);
    aboutCloseButton->setColour (juce::TextButton::textColourOffId, palette::panelText);
    aboutCloseButton->setColour (juce::TextButton::textColourOnId, palette::panelText);
    aboutCloseButton->setClickingTogglesState (false);
    aboutCloseButton->addListener (this);

    for (auto* child : std::initializer_list<juce::Component*> { &aboutContentLabel, &aboutTitleLabel, &aboutVersionLabel,
                                                                 &aboutFooterLabel, aboutCloseButton.get() })
        addAndMakeVisible (child);
}

QV_AboutGUI::~QV_AboutGUI()
{
    // The listener is removed here, before the button member is destroyed after this body.
    aboutCloseButton->removeListener (this);
}

void QV_AboutGUI::paint (juce::Graphics& g)
{
    // One pixel less than the size, with the rectangle starting at 0.5, keeps the outline on pixel
    // centres; jmax stops a zero-sized panel from giving a negative size.
    const auto w = (float) juce::jmax (getWidth() - 1, 0);
    const juce::Rectangle<float> r (0.5f, 0.5f, w, (float) juce::jmax (getHeight() - 1, 0));

    g.setColour (palette::panel);
    g.fillRoundedRectangle (r, cornerRadius);
    g.setColour (palette::panelLine);
    g.drawRoundedRectangle (r, cornerRadius, outlineThickness);

    // Decoded once per process by the image cache.
    const auto logo = juce::ImageCache::getFromMemory (BinaryData::logo_about_png, BinaryData::logo_about_pngSize);
    // A logo that fails to decode is skipped. With w = 569 and a 200-wide logo, x = 284.5 + 0.5 -
    // 100 = 185.
    if (logo.isValid())
        g.drawImageAt (logo, (int) (0.5f * w + 0.5f - (float) (logo.getWidth() / 2)), logoY);
}

void QV_AboutGUI::resized()
{
    const auto w = getWidth();
    // Fixed positions for the 570 by 680 panel; the version label starts 36 below the title's top,
    // at 136.
    aboutTitleLabel.setBounds (0, 100, w, 30);
    aboutVersionLabel.setBounds (0, aboutTitleLabel.getY() + 36, w, 80);
    aboutContentLabel.setBounds (10, 200, w - 10, 320);
    aboutFooterLabel.setBounds (0, 640, w, 30);
    // A 48-pixel square in the top-right corner, 2 pixels in from the right edge.
    aboutCloseButton->setBounds (w - 50, 0, 48, 48);
}

void QV_AboutGUI::buttonClicked (juce::Button* button)
{
    if (button != aboutCloseButton.get())
        return;

    // Hides the overlay around the panel, dimming included; a panel without a parent stays as it
    // is.
    if (auto* overlay = getParentComponent())
        overlay->setVisible (false);
}

QV_NewAboutComponent::QV_NewAboutComponent()
{
    addAndMakeVisible (aboutPanel);
}

QV_NewAboutComponent::~QV_NewAboutComponent()
{
    setLookAndFeel (nullptr);
}

void QV_NewAboutComponent::paint (juce::Graphics& g)
{
    g.fillAll (palette::aboutDimming);
}

void QV_NewAboutComponent::resized()
{
    // With a parent smaller than 570 by 680, the panel hangs over its edges.
    aboutPanel.centreWithSize (panelWidth, panelHeight);
}
} // namespace corvane
