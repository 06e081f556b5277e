#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
// How one look-and-feel's menu rows differ from another's.
struct PopupMenuItemStyle
{
    // The row's highlight, icon and text lie this far inside the item's area.
    int inset = 1;
    // Zero: the highlight fills the row; otherwise a bar 4 px in from the sides and 2 px from the
    // top and bottom, with corners of this radius.
    float highlightBarCorner = 0.0f;
    // The strip kept for a sub-menu arrow, in arrow heights.
    float arrowStripWidth = 1.0f;
};

// The menus' background: a rounded box in the look-and-feel's menu background colour.
void drawPopupMenuBackground (juce::LookAndFeel&, juce::Graphics&, int width, int height, float corner);

// One menu row as drawPopupMenuItem gets it: a two-tone separator line, or the highlight, the
// icon (a tick as a dot), the text, a sub-menu arrow and the shortcut, in the look-and-feel's
// menu colours and menu font.
void drawPopupMenuItem (juce::LookAndFeel&, juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator,
                        bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                        const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour,
                        const PopupMenuItemStyle&);
} // namespace corvane
