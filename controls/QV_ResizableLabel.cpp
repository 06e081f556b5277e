/*
 * Paints the label through a private look-and-feel whose drawLabel uses the label's own font. The
 * text is fitted into the area inside the label's border, on at most two lines. While the label is
 * being edited, only the background and the frame are drawn, and the text editor shows the text.
 */
#include "controls/QV_ResizableLabel.h"

void QV_ResizableLabel::QV_ResizableLabelLAF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (! label.isBeingEdited())
    {
        // A disabled label draws its text and outline at half alpha.
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;

        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (label.getFont());
        g.drawFittedText (label.getText(), label.getBorderSize().subtractedFrom (label.getLocalBounds()),
                          label.getJustificationType(), maxLines);

        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        // An enabled label being edited draws its frame at full alpha.
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

QV_ResizableLabel::QV_ResizableLabel (const juce::String& name, const juce::String& labelText)
    : juce::Label (name)
{
    setText (labelText, juce::dontSendNotification);
}

QV_ResizableLabel::~QV_ResizableLabel() = default;

void QV_ResizableLabel::paint (juce::Graphics& g)
{
    laf.drawLabel (g, *this);
}

juce::TextEditor* QV_ResizableLabel::createEditorComponent()
{
    // Editing uses the standard juce::Label text editor.
    return juce::Label::createEditorComponent();
}
