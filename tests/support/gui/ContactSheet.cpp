#include "support/gui/ContactSheet.h"

#include <algorithm>

#include "controls/EmbeddedTypefaces.h"
#include "support/gui/GuiTestSupport.h"

namespace guitest
{
namespace
{
struct Section
{
    int order;
    juce::String title;
    ContactSheetSection::Fill fill;
};

std::vector<Section>& registry()
{
    static std::vector<Section> sections;
    return sections;
}

constexpr int sheetWidth = 1560;
constexpr int margin = 24;
constexpr int gap = 16;
constexpr int titleHeight = 40;
constexpr int captionHeight = 24;
const juce::Colour sheetColour (0xff1b1a19);
const juce::Colour titleColour (0xfff0e9de);
const juce::Colour captionColour (0xffb8b2a8);

juce::Font sheetFont (bool bold, float points)
{
    return juce::Font (bold ? getBoldTypeface() : getRegularTypeface()).withPointHeight (points);
}

struct PlacedCell
{
    juce::Rectangle<int> imageArea;
    const ContactSheetRow::Cell* cell;
};

struct PlacedSection
{
    int titleY;
    const Section* section;
    ContactSheetRow row;
    std::vector<PlacedCell> cells;
};

// Cells left to right, wrapping to a new line when the next does not fit; returns the y below.
int place (PlacedSection& placed, int y)
{
    placed.titleY = y;
    y += titleHeight;
    int x = margin, lineHeight = 0;

    for (const auto& cell : placed.row.cells)
    {
        const auto captionWidth = (int) std::ceil (sheetFont (false, 13.0f).getStringWidthFloat (cell.caption));
        const auto width = std::max (cell.image.getWidth(), captionWidth);

        if (x > margin && x + width > sheetWidth - margin)
        {
            x = margin;
            y += lineHeight + gap;
            lineHeight = 0;
        }

        placed.cells.push_back ({ { x, y, cell.image.getWidth(), cell.image.getHeight() }, &cell });
        x += width + gap;
        lineHeight = std::max (lineHeight, cell.image.getHeight() + captionHeight);
    }

    return y + lineHeight + margin;
}
} // namespace

void ContactSheetRow::add (const juce::String& caption, const juce::Image& image)
{
    cells.push_back ({ caption, image });
}

void ContactSheetRow::add (const juce::String& caption, juce::Component& component)
{
    add (caption, snapshot (component));
}

ContactSheetSection::ContactSheetSection (int order, const juce::String& title, Fill fill)
{
    registry().push_back ({ order, title, std::move (fill) });
}

juce::Image renderContactSheet()
{
    auto sections = registry();
    std::stable_sort (sections.begin(), sections.end(),
                      [] (const Section& a, const Section& b) { return a.order < b.order; });

    std::vector<PlacedSection> placed;
    placed.reserve (sections.size());
    int y = margin;

    for (const auto& section : sections)
    {
        placed.push_back ({ 0, &section, {}, {} });
        section.fill (placed.back().row);
        y = place (placed.back(), y);
    }

    juce::Image sheet (juce::Image::RGB, sheetWidth, y, true);
    juce::Graphics g (sheet);
    g.fillAll (sheetColour);

    for (const auto& section : placed)
    {
        g.setColour (titleColour);
        g.setFont (sheetFont (true, 18.0f));
        g.drawText (section.section->title, margin, section.titleY, sheetWidth - 2 * margin, titleHeight - 10,
                    juce::Justification::bottomLeft, false);

        for (const auto& placedCell : section.cells)
        {
            const auto area = placedCell.imageArea;
            g.setColour (section.row.backdrop);
            g.fillRect (area);
            g.drawImageAt (placedCell.cell->image, area.getX(), area.getY());

            g.setColour (captionColour);
            g.setFont (sheetFont (false, 13.0f));
            g.drawText (placedCell.cell->caption, area.getX(), area.getBottom() + 4, sheetWidth, captionHeight - 6,
                        juce::Justification::topLeft, false);
        }
    }

    return sheet;
}

juce::File contactSheetFile()
{
    return juce::File (TALLOWFEN_SCREENSHOT_DIR).getChildFile ("contact-sheet.png");
}
} // namespace guitest
