#include "controls/pluginLookAndFeel.h"

#include "controls/QV_ImageButton.h"

namespace
{
juce::Font fontFrom (juce::Typeface::Ptr typeface, float points)
{
    return juce::Font (std::move (typeface)).withPointHeight (points);
}

struct LabelFontRule
{
    const char* name;
    bool bold;
    float points;
};

// First exact match wins; any other name, the empty one included, gets bold 24.
constexpr LabelFontRule labelFontRules[] = {
    { "presetMenu", false, 28.0f },
    { "pluginVersion", false, 18.0f },
    { "circuitMenu", true, 20.0f },
    { "about_title", true, 24.0f },
    { "about_contentBox", false, 20.0f },
    { "about_versionLabel", false, 20.0f },
    { "about_footerLabel", false, 20.0f },
};
constexpr float otherLabelPoints = 24.0f;
constexpr float sliderPopupPoints = 24.0f;
constexpr float namedComboBoxPoints = 24.0f;
constexpr float inactiveItemOpacity = 0.3f;
constexpr float disabledImageOpacity = 0.3f;
} // namespace

pluginLookAndFeel::pluginLookAndFeel()
{
    using juce::Colour;

    setColour (juce::PopupMenu::highlightedBackgroundColourId, Colour (0xffe8e0cb));
    setColour (juce::PopupMenu::highlightedTextColourId, Colour (0xe62b302c));
    setColour (juce::PopupMenu::backgroundColourId, Colour (0xe62b302c));
    setColour (juce::PopupMenu::textColourId, Colour (0xffe8e0cb));
    setColour (juce::BubbleComponent::backgroundColourId, Colour (0xd525251d));
    setColour (juce::BubbleComponent::outlineColourId, Colour (0xd5eeece7));
    setColour (juce::TooltipWindow::textColourId, Colour (0xd5eeece7));
    setColour (juce::TextEditor::highlightColourId, Colour (0xffdedddd));
    setColour (juce::TextEditor::outlineColourId, Colour (0xff313030));
    setColour (juce::CaretComponent::caretColourId, Colour (0xffdedddd));
}

void pluginLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    juce::Path box;
    box.addRoundedRectangle (1.0f, 1.0f, (float) (width - 2), (float) (height - 2), textBoxCorner);

    g.setColour (editor.findColour (juce::Slider::textBoxBackgroundColourId));
    g.fillPath (box);
    g.setColour (editor.findColour (juce::Slider::textBoxOutlineColourId));
    g.strokePath (box, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void pluginLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&)
{
    // The rounded box of fillTextEditorBackground is the only frame.
}

void pluginLookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>&,
                                    const juce::Rectangle<float>& body)
{
    juce::Path shape;
    shape.addRoundedRectangle (body, bubbleCorner);

    g.setColour (bubble.findColour (juce::BubbleComponent::backgroundColourId));
    g.fillPath (shape);
    g.setColour (bubble.findColour (juce::BubbleComponent::outlineColourId));
    g.strokePath (shape, juce::PathStrokeType (2.0f));
}

void pluginLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    juce::Path shape;
    shape.addRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (0, width - 1), (float) juce::jmax (0, height - 1),
                               menuCorner);
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillPath (shape);
}

void pluginLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                           const juce::String& text, const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        auto row = area.reduced (5, 0);
        const auto h = juce::jmax (0, area.getHeight());
        row.removeFromTop (juce::jmax (0, juce::jmin (h, h / 2 - 1)));

        g.setColour (juce::Colour (0x33000000));
        g.fillRect (row.removeFromTop (1));
        g.setColour (juce::Colour (0x66ffffff));
        g.fillRect (row.removeFromTop (1));
        return;
    }

    auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (2);

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRoundedRectangle (juce::Rectangle<int> (r.getX() + 4, r.getY() + 2, juce::jmax (0, r.getWidth() - 8),
                                                      juce::jmax (0, r.getHeight() - 4))
                                    .toFloat(),
                                highlightCorner);
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }

    g.setColour (colour);

    if (! isActive)
        g.setOpacity (inactiveItemOpacity);

    auto font = getPopupMenuFont();
    const auto maxFontHeight = (float) area.getHeight() / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);

    const auto iconArea = r.removeFromLeft (juce::jmin (r.getWidth(), (5 * r.getHeight()) / 4)).reduced (3);

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea.toFloat(),
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        const auto centre = iconArea.getCentre().toFloat();
        g.fillEllipse (centre.x - 4.0f, centre.y - 4.0f, 10.0f, 10.0f);
    }

    if (hasSubMenu)
    {
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        const auto x = (float) r.removeFromRight ((int) (arrowH * 1.5f)).getX();
        const auto centreY = (float) (r.getY() + r.getHeight() / 2);

        juce::Path arrow;
        arrow.addTriangle (x, centreY - arrowH * 0.5f, x, centreY + arrowH * 0.5f, x + arrowH * 0.6f, centreY);
        g.fillPath (arrow);
    }

    r.removeFromRight (3);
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

juce::Font pluginLookAndFeel::getPopupMenuFont()
{
    return juce::Font().withPointHeight (popupMenuPoints);
}

juce::Component* pluginLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    if (auto* target = options.getTargetComponent())
        if (auto* parent = target->getParentComponent())
            return parent;

    return options.getParentComponent();
}

void pluginLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                      juce::ComboBox& box)
{
    g.fillAll (box.findColour (juce::ComboBox::backgroundColourId));

    if (box.isEnabled() && box.hasKeyboardFocus (false))
    {
        g.setColour (box.findColour (juce::ComboBox::buttonColourId));
        g.drawRect (0, 0, width, height, 2);
    }
    else
    {
        g.setColour (box.findColour (juce::ComboBox::outlineColourId));
        g.drawRect (0, 0, width, height);
    }

    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRect (0, 0, width, height);
}

juce::Font pluginLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    const auto& name = box.getName();

    if (name == "presetMenu" || name == "logoMenu")
        return fontFrom (getRegularTypeface(), namedComboBoxPoints);

    return juce::Font (comboBoxFontHeight, juce::Font::plain);
}

juce::Label* pluginLookAndFeel::createComboBoxTextBox (juce::ComboBox& box)
{
    // The box's name lets getLabelFont choose the font of the box's text.
    return new juce::Label (box.getName(), {});
}

void pluginLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    if (box.getName().contains ("logoMenu"))
        label.setBounds (1, 1, box.getWidth() - box.getHeight() + 15, box.getHeight() - 2);
    else
        label.setBounds (1, 0, box.getWidth() - 1, box.getHeight() - 1);

    label.setFont (getComboBoxFont (box));
}

juce::Font pluginLookAndFeel::getLabelFont (juce::Label& label)
{
    const auto& name = label.getName();

    for (const auto& rule : labelFontRules)
        if (name == rule.name)
            return fontFrom (rule.bold ? getBoldTypeface() : getRegularTypeface(), rule.points);

    return fontFrom (getBoldTypeface(), otherLabelPoints);
}

juce::Font pluginLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return fontFrom (getBoldTypeface(), sliderPopupPoints);
}

int pluginLookAndFeel::getSliderPopupPlacement (juce::Slider&)
{
    return juce::BubbleComponent::above;
}

void pluginLookAndFeel::drawImageButton (juce::Graphics& g, juce::Image* image, int imageX, int imageY, int imageW,
                                         int imageH, const juce::Colour& overlayColour, float imageOpacity,
                                         juce::ImageButton& button)
{
    if (image == nullptr || image->isNull() || image->getBounds().isEmpty())
        return;

    const auto transform = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                               .getTransformToFit (image->getBounds().toFloat(),
                                                   juce::Rectangle<int> (imageX, imageY, imageW, imageH).toFloat());

    if (! overlayColour.isOpaque())
    {
        g.setOpacity (button.isEnabled() ? imageOpacity : imageOpacity * disabledImageOpacity);
        if (auto* own = dynamic_cast<corvane::QV_ImageButton*> (&button))
            own->drawPicture (g, *image, transform);
        else
            g.drawImageTransformed (*image, transform, false);
    }

    if (! overlayColour.isTransparent())
    {
        g.setColour (overlayColour);
        g.drawImageTransformed (*image, transform, true);
    }
}
