#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/QV_ControlContextualMenu.h"
#include "engine/QV_FloatParameter.h"

namespace corvane
{

// The photographic rotary knob: one frame of a 128-frame film strip chosen by the value, a value
// bubble while the mouse is over it or turns it, a typed-entry box on shift + double-click, and
// the lock menu on a context click. It edits the parameter's normalised value through its
// listener (the window) and only asks the parameter for texts. Message thread only.
class FilmStripKnob : public juce::Slider,
                      public juce::KeyListener,
                      public juce::Timer
{
public:
    // The value text above the knob.
    class KnobPopupDisplayComponent : public juce::BubbleComponent
    {
    public:
        explicit KnobPopupDisplayComponent (FilmStripKnob& owner);

        void getContentSize (int& width, int& height) override;
        void paintContent (juce::Graphics&, int width, int height) override;

        FilmStripKnob& owner;
        juce::Font font;
        juce::String text;
    };

    // The box in which the user types a value; Return applies it, Escape or losing the focus
    // discards it.
    class KnobPopupEditorComponent : public juce::TextEditor
    {
    public:
        KnobPopupEditorComponent (juce::Component& parent, FilmStripKnob& owner);

        juce::Component& parent;
        FilmStripKnob& owner;
        juce::Font font;
        juce::String shownText;
    };

    // A parameter that is not a QV_FloatParameterBase leaves the knob inert (no texts from it,
    // no lock menu).
    FilmStripKnob (const juce::Image& filmStrip, juce::AudioProcessorParameter* parameter);
    ~FilmStripKnob() override;

    // Creates the bubble and the typed-entry box as hidden children of parent (not null).
    void enablePopups (juce::Component* parent);

    KnobPopupDisplayComponent* getValueBubble() const { return valueBubble.get(); }
    KnobPopupEditorComponent* getValueEditor() const { return valueEditor.get(); }
    QV_ControlContextualMenu& getContextMenu() const { return *contextMenu; }
    QV_FloatParameterBase* getParameter() const { return parameter; }
    int getFrameWidth() const noexcept { return frameWidth; }
    int getFrameHeight() const noexcept { return frameHeight; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void lookAndFeelChanged() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    void valueChanged() override;
    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;

    using juce::Slider::keyPressed;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override { return false; }

    void timerCallback() override;

    bool contextMenuEnabled = false;

    static constexpr int bubbleRefreshMs = 100;
    static constexpr int bubbleAfterReleaseMs = 300;
    static constexpr int bubbleDistance = 15;
    static constexpr int bubbleArrowLength = 10;

private:
    bool opensContextMenu (const juce::MouseEvent&) const;
    bool bubbleMayOpen() const;
    void showBubble();
    void hideBubble();
    void placeBubble();
    bool isShownWithParents() const;
    void openValueEditor();
    void applyTypedValue();
    void hideValueEditor();

    std::unique_ptr<KnobPopupDisplayComponent> valueBubble;
    std::unique_ptr<KnobPopupEditorComponent> valueEditor;
    juce::Component* popupParent = nullptr;
    const int numFrames = 128;
    juce::Image filmStrip;
    int frameWidth;
    int frameHeight;
    QV_FloatParameterBase* parameter;
    std::unique_ptr<QV_ControlContextualMenu> contextMenu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmStripKnob)
};

} // namespace corvane
