/*
 * Draws popup menus for any look-and-feel that passes itself in: a rounded background, and each
 * row as either a two-tone separator or a highlight, an icon or tick dot, a label, a sub-menu
 * arrow and a shortcut. Every colour except the separator's and every font come from that
 * look-and-feel, so its colour settings decide what the menu shows. PopupMenuItemStyle carries the
 * few layout differences between callers.
 */
#include "controls/PopupMenuDrawing.h"

#include "controls/Palette.h"

namespace corvane
{
namespace
{
constexpr float inactiveItemOpacity = 0.3f;
} // namespace

void drawPopupMenuBackground (juce::LookAndFeel& lookAndFeel, juce::Graphics& g, int width, int height, float corner)
{
    juce::Path shape;
    // The box sits half a pixel in and one pixel smaller, so its edges land on pixel centres; jmax
    // keeps a zero-sized menu from giving a negative size.
    shape.addRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (0, width - 1), (float) juce::jmax (0, height - 1), corner);
    g.setColour (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId));
    g.fillPath (shape);
}

void drawPopupMenuItem (juce::LookAndFeel& lookAndFeel, juce::Graphics& g, const juce::Rectangle<int>& area,
                        bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                        const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon,
                        const juce::Colour* textColour, const PopupMenuItemStyle& style)
{
    if (isSeparator)
    {
        auto row = area.reduced (5, 0);
        const auto h = juce::jmax (0, area.getHeight());
        // The line pair starts one row above the middle, e.g. a 10 px row skips 4 rows and draws
        // the shadow at row 4 and the light line at row 5; jmin and jmax keep very short rows in
        // range.
        row.removeFromTop (juce::jmax (0, juce::jmin (h, h / 2 - 1)));

        g.setColour (palette::separatorShadow);
        g.fillRect (row.removeFromTop (1));
        g.setColour (palette::separatorLight);
        g.fillRect (row.removeFromTop (1));
        return;
    }

    // A caller's own text colour wins over the menu text colour, but a highlighted row replaces
    // either with the highlighted text colour.
    auto colour = textColour != nullptr ? *textColour : lookAndFeel.findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (style.inset);

    if (isHighlighted)
    {
        g.setColour (lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId));

        if (style.highlightBarCorner > 0.0f)
            g.fillRoundedRectangle (juce::Rectangle<int> (r.getX() + 4, r.getY() + 2, juce::jmax (0, r.getWidth() - 8),
                                                          juce::jmax (0, r.getHeight() - 4))
                                        .toFloat(),
                                    style.highlightBarCorner);
        else
            g.fillRect (r);

        colour = lookAndFeel.findColour (juce::PopupMenu::highlightedTextColourId);
    }

    g.setColour (colour);

    // Set after the colour, so the dot, arrow, label and shortcut of an inactive row all draw at
    // 0.3 opacity.
    if (! isActive)
        g.setOpacity (inactiveItemOpacity);

    auto font = lookAndFeel.getPopupMenuFont();
    // Caps the font so the text fits the row, e.g. a 26 px row allows at most a 20 px font.
    const auto maxFontHeight = (float) area.getHeight() / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);

    // The icon column is 5/4 of the row height, never wider than the row: a 20 px tall row gives
    // 25 px, less 3 px on each side.
    const auto iconArea = r.removeFromLeft (juce::jmin (r.getWidth(), (5 * r.getHeight()) / 4)).reduced (3);

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea.toFloat(),
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        const auto centre = iconArea.getCentre().toFloat();
        // The 10 px dot starts 4 px left of and above the centre, so it sits 1 px right of and
        // below it.
        g.fillEllipse (centre.x - 4.0f, centre.y - 4.0f, 10.0f, 10.0f);
    }

    if (hasSubMenu)
    {
        const auto arrowH = 0.6f * lookAndFeel.getPopupMenuFont().getAscent();
        // The arrow's strip comes off the right before the label is drawn, so the text never runs
        // under the arrow.
        const auto x = (float) r.removeFromRight ((int) (arrowH * style.arrowStripWidth)).getX();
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
        // The shortcut shares the label's area, right-aligned in a font three quarters the label's
        // height.
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}
} // namespace corvane
