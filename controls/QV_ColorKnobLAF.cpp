/*
 * Draws the colour knob as a disc with a centred inner disc that grows with the slider's position,
 * and styles the knob's pop-up menus. The constructor stores the knob's two colours and the menu
 * colours on the look-and-feel, and drawRotarySlider reads the knob colours back through the
 * slider's findColour. Menu background and items are drawn by the shared corvane drawing helpers
 * with this look-and-feel passed in, so they pick up the colours set here.
 */
#include "controls/QV_ColorKnob.h"

#include "controls/Palette.h"
#include "controls/PopupMenuDrawing.h"

namespace corvane
{

QV_ColorKnob::QV_ColorKnobLAF::QV_ColorKnobLAF (juce::Colour background, juce::Colour fill)
{
    setColour (juce::Slider::backgroundColourId, background);
    setColour (juce::Slider::rotarySliderFillColourId, fill);
    setColour (juce::PopupMenu::backgroundColourId, palette::knobMenuBackground);
    setColour (juce::PopupMenu::textColourId, palette::knobMenuText);
    setColour (juce::PopupMenu::headerTextColourId, palette::knobMenuText);
    // Highlighted rows swap the menu's background and text colours, so a hovered row shows as
    // inverted.
    setColour (juce::PopupMenu::highlightedBackgroundColourId, palette::knobMenuText);
    setColour (juce::PopupMenu::highlightedTextColourId, palette::knobMenuBackground);
}

void QV_ColorKnob::QV_ColorKnobLAF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    corvane::drawPopupMenuBackground (*this, g, width, height, menuCorner);
}

void QV_ColorKnob::QV_ColorKnobLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                      bool isSeparator, bool isActive, bool isHighlighted,
                                                      bool isTicked, bool hasSubMenu, const juce::String& text,
                                                      const juce::String& shortcutKeyText,
                                                      const juce::Drawable* icon, const juce::Colour* textColour)
{
    corvane::drawPopupMenuItem (*this, g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                shortcutKeyText, icon, textColour, { 1, 0.0f, 1.0f });
}

juce::Font QV_ColorKnob::QV_ColorKnobLAF::getPopupMenuFont()
{
    return juce::Font (menuFontHeight);
}

juce::Component* QV_ColorKnob::QV_ColorKnobLAF::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    // A menu with a target opens as a child of the target's parent, which keeps it inside the
    // editor; with no target, or a target without a parent, the parent from the options is used
    // unchanged.
    if (auto* target = options.getTargetComponent())
        if (auto* parent = target->getParentComponent())
            return parent;

    return options.getParentComponent();
}

void QV_ColorKnob::QV_ColorKnobLAF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                     float sliderPos, float, float, juce::Slider& slider)
{
    const auto fx = static_cast<float> (x);
    const auto fy = static_cast<float> (y);
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);

    // The background disc always fills the whole knob area.
    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    g.fillEllipse (fx, fy, w, h);

    // sliderPos is the slider's proportion from 0 to 1, so the inner disc scales with it: for a
    // 100 by 100 knob at 0.5 the disc is 50 wide and starts 25 in from each edge, at 0 it has no
    // size, and at 1 it covers the background.
    const auto fillW = w * sliderPos;
    const auto fillH = h * sliderPos;
    g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId));
    g.fillEllipse (fx + w / 2.0f - fillW / 2.0f, fy + h / 2.0f - fillH / 2.0f, fillW, fillH);
}

} // namespace corvane
