#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A label that always draws its text in the font it carries, whatever the look-and-feel it
// inherits would choose by its name. Its colours still come from the component and that
// look-and-feel.
class QV_ResizableLabel : public juce::Label
{
public:
    class QV_ResizableLabelLAF : public juce::LookAndFeel_V2
    {
    public:
        void drawLabel (juce::Graphics&, juce::Label&) override;

        static constexpr int maxLines = 2;
    };

    QV_ResizableLabel (const juce::String& componentName, const juce::String& labelText);
    ~QV_ResizableLabel() override;

    void paint (juce::Graphics&) override;

protected:
    juce::TextEditor* createEditorComponent() override;

private:
    // Only draws; never installed, so colours are looked up as for any label.
    QV_ResizableLabelLAF laf;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QV_ResizableLabel)
};
