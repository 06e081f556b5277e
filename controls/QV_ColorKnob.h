#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/QV_ControlContextualMenu.h"
#include "engine/QV_FloatParameter.h"

namespace corvane
{

// The small vector knob: a dim disc with a bright centre disc whose diameter follows the value.
// Resting on it or turning it raises showValue, which the window reads to put the value text in
// the knob's caption. A right-click opens the lock menu. Message thread only.
class QV_ColorKnob : public juce::Slider,
                     public juce::Timer
{
public:
    // The knob's own look: the two discs, and its lock menu in the menu colours below.
    class QV_ColorKnobLAF : public juce::LookAndFeel_V3
    {
    public:
        QV_ColorKnobLAF (juce::Colour background, juce::Colour fill);

        void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
        void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                const juce::Colour* textColour) override;
        juce::Font getPopupMenuFont() override;
        juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;
        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

        static constexpr float menuCorner = 8.0f;
        static constexpr float menuFontHeight = 34.0f;
    };

    // A parameter that is not a QV_FloatParameterBase leaves the knob inert (no texts from it,
    // no lock menu).
    QV_ColorKnob (juce::Colour background, juce::Colour fill, juce::AudioProcessorParameter* parameter);
    ~QV_ColorKnob() override;

    QV_ControlContextualMenu& getContextMenu() const { return *contextMenu; }
    QV_FloatParameterBase* getParameter() const { return parameter; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void lookAndFeelChanged() override;
    void timerCallback() override;
    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;

    bool showValue = false;
    bool hoverArmed = false;
    bool contextMenuEnabled = true;

    static constexpr int hoverDelayMs = 300;

private:
    bool isPointerOverOrDragging() const { return pointerOver || pointerDown; }

    QV_ColorKnobLAF lookAndFeel;
    QV_FloatParameterBase* parameter;
    std::unique_ptr<QV_ControlContextualMenu> contextMenu;

    // Kept from this knob's own events, not from the real pointer.
    bool pointerOver = false;
    bool pointerDown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QV_ColorKnob)
};

} // namespace corvane
