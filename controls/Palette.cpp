/*
 * Writes the editor's menu, bubble and value-box colours into a look-and-feel, so pop-up menus,
 * the knob's bubble and its typed-entry box all draw with them.
 */
#include "controls/Palette.h"

namespace corvane::palette
{
void applyWindowColours (juce::LookAndFeel& lf)
{
    lf.setColour (juce::PopupMenu::highlightedBackgroundColourId, menuHighlight);
    lf.setColour (juce::PopupMenu::highlightedTextColourId, menuHighlightedText);
    lf.setColour (juce::PopupMenu::backgroundColourId, menuBackground);
    lf.setColour (juce::PopupMenu::textColourId, menuText);
    lf.setColour (juce::PopupMenu::headerTextColourId, menuText);
    lf.setColour (juce::BubbleComponent::backgroundColourId, bubbleBackground);
    lf.setColour (juce::BubbleComponent::outlineColourId, bubbleLine);
    // The bubble's text colour sits under the tooltip text id, which
    // KnobPopupDisplayComponent::paintContent reads.
    lf.setColour (juce::TooltipWindow::textColourId, bubbleLine);
    lf.setColour (juce::Slider::textBoxBackgroundColourId, bubbleBackground);
    lf.setColour (juce::Slider::textBoxOutlineColourId, bubbleLine);
    lf.setColour (juce::Slider::textBoxHighlightColourId, bubbleLine);
    lf.setColour (juce::Slider::textBoxTextColourId, bubbleLine);
    lf.setColour (juce::TextEditor::textColourId, bubbleLine);
}
} // namespace corvane::palette
