#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace guitest
{
// One section of the contact sheet: a title over labelled cells, laid out left to right and
// wrapped to the sheet's width.
class ContactSheetRow
{
public:
    // The image as it is, on the section's backdrop, with the caption under it.
    void add (const juce::String& caption, const juce::Image& image);

    // A component drawn at its current size (a snapshot, no display needed).
    void add (const juce::String& caption, juce::Component& component);

    // Backdrop behind transparent cells: the editor's controls sit on dark art.
    juce::Colour backdrop { 0xff2e2c2a };

    struct Cell
    {
        juce::String caption;
        juce::Image image;
    };

    std::vector<Cell> cells;
};

// Registers a section from any test file, at namespace scope:
//   static const guitest::ContactSheetSection buttons (20, "Text buttons", [] (guitest::ContactSheetRow& row) {
//       row.add ("normal", button); ... });
// Sections appear in ascending `order`.
class ContactSheetSection
{
public:
    using Fill = std::function<void (ContactSheetRow&)>;
    ContactSheetSection (int order, const juce::String& title, Fill fill);
};

// Every registered section, drawn into one image.
juce::Image renderContactSheet();

// Where a test run writes the sheet: <build>/tests/screenshots/contact-sheet.png.
juce::File contactSheetFile();
} // namespace guitest
