/*
 * Implements the editor's look-and-feel. The constructor sets the colours of menus, bubbles,
 * tooltips and text editors. The drawing overrides give rounded text boxes, bubbles and menus,
 * shared menu-item drawing, framed combo boxes without an arrow, and image buttons that use the
 * footswitch's prescaled drawing. Fonts are chosen by component name: labels through the rule
 * table, and combo boxes by two names. Each combo box's text label carries the box's name so that
 * the label lookup matches it as well.
 */
#include "controls/pluginLookAndFeel.h"

#include "controls/Palette.h"
#include "controls/PopupMenuDrawing.h"
#include "controls/QV_ImageButton.h"

namespace
{
juce::Font fontFrom (juce::Typeface::Ptr typeface, float points)
{
    // Sizes are point heights, not pixel heights.
    return juce::Font (std::move (typeface)).withPointHeight (points);
}

// One label name with its weight and point size.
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
constexpr float disabledImageOpacity = 0.3f;
} // namespace

pluginLookAndFeel::pluginLookAndFeel()
{
    namespace palette = corvane::palette;

    // Highlighted rows swap the menu's background and text colours.
    setColour (juce::PopupMenu::highlightedBackgroundColourId, palette::defaultMenuText);
    setColour (juce::PopupMenu::highlightedTextColourId, palette::defaultMenuBackground);
    setColour (juce::PopupMenu::backgroundColourId, palette::defaultMenuBackground);
    setColour (juce::PopupMenu::textColourId, palette::defaultMenuText);
    setColour (juce::BubbleComponent::backgroundColourId, palette::defaultBubbleBackground);
    setColour (juce::BubbleComponent::outlineColourId, palette::defaultBubbleLine);
    // Tooltip text shares the bubble's outline colour.
    setColour (juce::TooltipWindow::textColourId, palette::defaultBubbleLine);
    setColour (juce::TextEditor::highlightColourId, palette::textEditorHighlight);
    setColour (juce::TextEditor::outlineColourId, palette::textEditorOutline);
    setColour (juce::CaretComponent::caretColourId, palette::textEditorCaret);
}

void pluginLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    juce::Path box;
    // Inset by 1 pixel so the 2-pixel stroke centred on the path stays inside the editor's bounds.
    box.addRoundedRectangle (1.0f, 1.0f, (float) (width - 2), (float) (height - 2), textBoxCorner);

    // Uses the Slider text-box colour IDs, not the TextEditor ones.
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
    // The tip point is ignored: bubbles are plain rounded boxes with no arrow.
    juce::Path shape;
    shape.addRoundedRectangle (body, bubbleCorner);

    g.setColour (bubble.findColour (juce::BubbleComponent::backgroundColourId));
    g.fillPath (shape);
    g.setColour (bubble.findColour (juce::BubbleComponent::outlineColourId));
    g.strokePath (shape, juce::PathStrokeType (2.0f));
}

void pluginLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    corvane::drawPopupMenuBackground (*this, g, width, height, menuCorner);
}

void pluginLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                           const juce::String& text, const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon, const juce::Colour* textColour)
{
    corvane::drawPopupMenuItem (*this, g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                shortcutKeyText, icon, textColour, { 2, highlightCorner, 1.5f });
}

juce::Font pluginLookAndFeel::getPopupMenuFont()
{
    // Default typeface at a point height.
    return juce::Font().withPointHeight (popupMenuPoints);
}

juce::Component* pluginLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    // Same rule as the knob's menus: open as a child of the target's parent, else in the parent
    // from the options.
    if (auto* target = options.getTargetComponent())
        if (auto* parent = target->getParentComponent())
            return parent;

    return options.getParentComponent();
}

void pluginLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                      juce::ComboBox& box)
{
    // The button arguments are unused, so no arrow is drawn.
    g.fillAll (box.findColour (juce::ComboBox::backgroundColourId));

    // A focused, enabled box gets a 2-pixel frame in the button colour, and any other box a
    // 1-pixel outline.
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

    // Drawn last in every case, so with focus only the inner pixel of the 2-pixel frame keeps the
    // button colour.
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRect (0, 0, width, height);
}

juce::Font pluginLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    const auto& name = box.getName();

    // Only these two exact names get the regular typeface at 24 points.
    if (name == "presetMenu" || name == "logoMenu")
        return fontFrom (getRegularTypeface(), namedComboBoxPoints);

    // Every other box gets a plain 28-pixel font.
    return juce::Font (comboBoxFontHeight, juce::Font::plain);
}

juce::Label* pluginLookAndFeel::createComboBoxTextBox (juce::ComboBox& box)
{
    // The box's name lets getLabelFont choose the font of the box's text.
    return new juce::Label (box.getName(), {});
}

void pluginLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // A name containing "logoMenu" narrows the label by the box height minus 15. Example: 200 by
    // 40 gives a label at (1, 1) sized 175 by 38, where other boxes give (1, 0) sized 199 by 39.
    if (box.getName().contains ("logoMenu"))
        label.setBounds (1, 1, box.getWidth() - box.getHeight() + 15, box.getHeight() - 2);
    else
        label.setBounds (1, 0, box.getWidth() - 1, box.getHeight() - 1);

    label.setFont (getComboBoxFont (box));
}

juce::Font pluginLookAndFeel::getLabelFont (juce::Label& label)
{
    const auto& name = label.getName();

    // Linear search of the table in its order.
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
    // Slider value bubbles always appear above the slider.
    return juce::BubbleComponent::above;
}

void pluginLookAndFeel::drawImageButton (juce::Graphics& g, juce::Image* image, int imageX, int imageY, int imageW,
                                         int imageH, const juce::Colour& overlayColour, float imageOpacity,
                                         juce::ImageButton& button)
{
    // A null, empty or zero-size image draws nothing.
    if (image == nullptr || image->isNull() || image->getBounds().isEmpty())
        return;

    // stretchToFit can scale x and y by different amounts; only equal scales let drawPicture use
    // the prescaled copy. Example: 100 by 50 into 200 by 100 at (10, 10) is scale 2 moved by (10,
    // 10).
    const auto transform = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                               .getTransformToFit (image->getBounds().toFloat(),
                                                   juce::Rectangle<int> (imageX, imageY, imageW, imageH).toFloat());

    // The picture is drawn only when the overlay is not fully opaque.
    if (! overlayColour.isOpaque())
    {
        // Disabled buttons draw at 0.3 of the given opacity.
        g.setOpacity (button.isEnabled() ? imageOpacity : imageOpacity * disabledImageOpacity);
        if (auto* own = dynamic_cast<corvane::QV_ImageButton*> (&button))
            own->drawPicture (g, *image, transform);
        else
            g.drawImageTransformed (*image, transform, false);
    }

    if (! overlayColour.isTransparent())
    {
        g.setColour (overlayColour);
        // true fills the image's alpha shape with the overlay colour instead of drawing its
        // pixels.
        g.drawImageTransformed (*image, transform, true);
    }
}
