#include "controls/QV_ColorKnob.h"

namespace corvane
{

QV_ColorKnob::QV_ColorKnobLAF::QV_ColorKnobLAF (juce::Colour background, juce::Colour fill)
{
    setColour (juce::Slider::backgroundColourId, background);
    setColour (juce::Slider::rotarySliderFillColourId, fill);
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xf22b302c));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xffe8e0cb));
    setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xffe8e0cb));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xffe8e0cb));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xf22b302c));
}

void QV_ColorKnob::QV_ColorKnobLAF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    juce::Path shape;
    shape.addRoundedRectangle (0.5f, 0.5f, static_cast<float> (juce::jmax (0, width - 1)),
                               static_cast<float> (juce::jmax (0, height - 1)), menuCorner);
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillPath (shape);
}

void QV_ColorKnob::QV_ColorKnobLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                      bool isSeparator, bool isActive, bool isHighlighted,
                                                      bool isTicked, bool hasSubMenu, const juce::String& text,
                                                      const juce::String& shortcutKeyText,
                                                      const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        const auto h = juce::jmax (0, area.getHeight());
        r.removeFromTop (juce::jmin (h, h / 2 - 1));

        g.setColour (juce::Colour (0x33000000));
        g.fillRect (r.removeFromTop (1));
        g.setColour (juce::Colour (0x66ffffff));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (1);

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }

    g.setColour (colour);

    if (! isActive)
        g.setOpacity (0.3f);

    auto font = getPopupMenuFont();
    const auto maxFontHeight = static_cast<float> (area.getHeight()) / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);

    auto iconArea = r.removeFromLeft (juce::jmin (r.getWidth(), (5 * r.getHeight()) / 4)).reduced (3).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        const auto centre = iconArea.getCentre();
        g.fillEllipse (centre.x - 4.0f, centre.y - 4.0f, 10.0f, 10.0f);
    }

    if (hasSubMenu)
    {
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        const auto strip = r.removeFromRight (juce::jmin (static_cast<int> (arrowH), r.getWidth()));
        const auto x = static_cast<float> (strip.getX());
        const auto centreY = static_cast<float> (area.reduced (1).getY() + area.reduced (1).getHeight() / 2);

        juce::Path arrow;
        arrow.addTriangle (x, centreY - arrowH * 0.5f, x, centreY + arrowH * 0.5f, x + arrowH * 0.6f, centreY);
        g.fillPath (arrow);
    }

    r.removeFromRight (juce::jmin (3, r.getWidth()));
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

juce::Font QV_ColorKnob::QV_ColorKnobLAF::getPopupMenuFont()
{
    return juce::Font (menuFontHeight);
}

juce::Component* QV_ColorKnob::QV_ColorKnobLAF::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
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

    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    g.fillEllipse (fx, fy, w, h);

    const auto fillW = w * sliderPos;
    const auto fillH = h * sliderPos;
    g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId));
    g.fillEllipse (fx + w / 2.0f - fillW / 2.0f, fy + h / 2.0f - fillH / 2.0f, fillW, fillH);
}

} // namespace corvane
