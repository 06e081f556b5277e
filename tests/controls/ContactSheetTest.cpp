#include <gtest/gtest.h>

#include "controls/EmbeddedTypefaces.h"
#include "controls/Palette.h"
#include "controls/QV_ColorButton.h"
#include "controls/QV_ResizableLabel.h"
#include "controls/QV_TextButton.h"
#include "controls/pluginLookAndFeel.h"
#include "support/gui/ContactSheet.h"
#include "support/gui/GuiTestSupport.h"

// The sheet shows every control of the kit in each state, for people to look at. Sections of
// other controls register themselves the same way from their own test files.
namespace
{
const juce::Colour cream (guitest::cream);

juce::Font regular (float points)
{
    return juce::Font (getRegularTypeface()).withPointHeight (points);
}

juce::Font bold (float points)
{
    return juce::Font (getBoldTypeface()).withPointHeight (points);
}

// A look-and-feel with the window's colours, as the editor has it.
pluginLookAndFeel& windowLook()
{
    static pluginLookAndFeel lf;
    static const bool coloured = (corvane::palette::applyWindowColours (lf), true);
    juce::ignoreUnused (coloured);
    return lf;
}

std::unique_ptr<juce::Drawable> iconGlyph (juce::juce_wchar glyph)
{
    // Glyph outlines come at a font height of 1; a menu's icon is only ever reduced, never enlarged.
    juce::Path outline;
    getIconTypeface()->getOutlineForGlyph ((int) glyph, outline);
    outline.applyTransform (juce::AffineTransform::scale (26.0f));
    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath (outline);
    drawable->setFill (cream);
    return drawable;
}

struct MenuItem
{
    const char* caption;
    const char* text;
    bool separator = false, active = true, highlighted = false, ticked = false, subMenu = false, icon = false,
         header = false;
};

const MenuItem menuItems[] = {
    { "header", "Factory presets", false, true, false, false, false, false, true },
    { "normal", "Clean Boost" },
    { "highlighted", "Warm Drive", false, true, true },
    { "ticked", "Classic Green", false, true, false, true },
    { "with icon", "Save preset", false, true, false, false, false, true },
    { "inactive", "Locked", false, false },
    { "inactive, highlighted", "Locked", false, false, true },
    { "separator", "", true },
    { "sub-menu", "User presets", false, true, false, false, true },
    { "ticked, highlighted, sub-menu", "Boutique", false, true, true, true, true },
};
constexpr int menuWidth = 300, itemHeight = 44, separatorHeight = 10;

void drawItem (juce::Graphics& g, const MenuItem& item, juce::Rectangle<int> area)
{
    auto& lf = windowLook();

    if (item.header)
    {
        lf.drawPopupMenuSectionHeader (g, area, item.text);
        return;
    }

    const auto icon = item.icon ? iconGlyph (0xf0c7) : nullptr;
    lf.drawPopupMenuItem (g, area, item.separator, item.active, item.highlighted, item.ticked, item.subMenu, item.text,
                          {}, icon.get(), nullptr);
}

const guitest::ContactSheetSection menuSection (10, "Pop-up menu items (window look-and-feel)",
                                                [] (guitest::ContactSheetRow& row) {
    auto& lf = windowLook();

    for (const auto& item : menuItems)
    {
        const auto height = item.separator ? separatorHeight : itemHeight;
        row.add (item.caption, guitest::drawInto (menuWidth, height + 8, [&] (juce::Graphics& g) {
            lf.drawPopupMenuBackground (g, menuWidth, height + 8);
            drawItem (g, item, { 0, 4, menuWidth, height });
        }));
    }

    int total = 8;
    for (const auto& item : menuItems)
        total += item.separator ? separatorHeight : itemHeight;

    row.add ("whole menu", guitest::drawInto (menuWidth, total, [&] (juce::Graphics& g) {
        lf.drawPopupMenuBackground (g, menuWidth, total);
        int y = 4;

        for (const auto& item : menuItems)
        {
            const auto height = item.separator ? separatorHeight : itemHeight;
            drawItem (g, item, { 0, y, menuWidth, height });
            y += height;
        }
    }));
});

// A value bubble as the knobs show it: one line, text width + 18 by font height x 1.6.
juce::Image bubble (const juce::String& text)
{
    auto& lf = windowLook();
    juce::Slider owner;
    const auto font = lf.getSliderPopupFont (owner);
    const auto w = font.getStringWidth (text) + 18;
    const auto h = (int) (font.getHeight() * 1.6f);

    struct Bubble : juce::BubbleComponent
    {
        void getContentSize (int&, int&) override {}
        void paintContent (juce::Graphics&, int, int) override {}
    } component;
    component.setLookAndFeel (&lf);

    auto image = guitest::drawInto (w + 4, h + 4, [&] (juce::Graphics& g) {
        const juce::Rectangle<float> body (2.0f, 2.0f, (float) w, (float) h);
        lf.drawBubble (g, component, { 0.0f, 0.0f }, body);
        g.setColour (component.findColour (juce::TooltipWindow::textColourId));
        g.setFont (font);
        g.drawText (text, body, juce::Justification::centred, false);
    });

    component.setLookAndFeel (nullptr);
    return image;
}

const guitest::ContactSheetSection boxesSection (11, "Bubble, text box and combo boxes (window look-and-feel)",
                                                 [] (guitest::ContactSheetRow& row) {
    auto& lf = windowLook();
    row.add ("value bubble", bubble ("0.50"));
    row.add ("news bubble", bubble ("News"));

    juce::Slider knob;
    juce::TextEditor entry;
    entry.setLookAndFeel (&lf);
    entry.setFont (lf.getSliderPopupFont (knob));
    entry.setJustification (juce::Justification::centred);
    entry.setText ("0.50", false);
    entry.setSize (110, 44);
    row.add ("typed entry box", entry);
    entry.setLookAndFeel (nullptr);

    juce::Component window;
    window.setLookAndFeel (&lf);

    const struct
    {
        const char* name;
        const char* text;
        int width, height;
        juce::Colour outline;
    } boxes[] = {
        { "circuitMenu", "Clean Boost", 200, 36, cream },
        { "presetMenu", "Default *", 360, 44, juce::Colours::transparentBlack },
    };

    for (const auto& b : boxes)
    {
        juce::ComboBox box (b.name);
        window.addAndMakeVisible (box);
        box.setLookAndFeel (&lf);
        for (const auto id : { juce::ComboBox::backgroundColourId, juce::ComboBox::buttonColourId,
                               juce::ComboBox::arrowColourId })
            box.setColour (id, juce::Colours::transparentBlack);
        box.setColour (juce::ComboBox::outlineColourId, b.outline);
        box.setColour (juce::ComboBox::textColourId, cream);
        box.addItem (b.text, 1);
        box.setSelectedId (1, juce::dontSendNotification);
        box.setSize (b.width, b.height);
        row.add (b.name, box);
        box.setLookAndFeel (nullptr);
    }

    window.setLookAndFeel (nullptr);
});

struct ButtonState
{
    const char* caption;
    juce::Button::ButtonState state;
    bool enabled, toggled;
};

const ButtonState buttonStates[] = {
    { "normal", juce::Button::buttonNormal, true, false },  { "over", juce::Button::buttonOver, true, false },
    { "down", juce::Button::buttonDown, true, false },      { "disabled", juce::Button::buttonNormal, false, false },
    { "toggled", juce::Button::buttonNormal, true, true },  { "toggled, over", juce::Button::buttonOver, true, true },
};

void setState (juce::Button& button, const ButtonState& s)
{
    button.setEnabled (s.enabled);
    button.setToggleState (s.toggled, juce::dontSendNotification);
    button.setState (s.state);
}

const guitest::ContactSheetSection textButtonSection (20, "Text buttons: previous, next, save, delete, random, reset, HQ; close",
                                                      [] (guitest::ContactSheetRow& row) {
    const juce::juce_wchar glyphs[] = { 0xf0d9, 0xf0da, 0xf0c7, 0xf00d, 0xf074, 0xf01e };
    constexpr int size = 54;

    for (const auto& s : buttonStates)
    {
        juce::Component bar;
        bar.setSize (7 * size + 6 * 6 + 70, size);
        juce::OwnedArray<QV_TextButton> buttons;
        int x = 0;

        for (const auto glyph : glyphs)
        {
            auto* button = buttons.add (new QV_TextButton (cream, cream));
            button->laf.textFont = juce::Font (getIconTypeface()).withPointHeight (30.0f);
            button->setButtonText (juce::String::charToString (glyph));
            button->setBounds (x, 0, size, size);
            bar.addAndMakeVisible (button);
            x += size + 6;
        }

        auto* hq = buttons.add (new QV_TextButton (cream, cream));
        hq->laf.setColour (juce::TextButton::textColourOffId, juce::Colour (0x80f0e9de));
        hq->laf.textFont = bold (26.0f);
        hq->setButtonText ("HQ");
        hq->setBounds (x, 0, 76, size);
        bar.addAndMakeVisible (hq);

        for (auto* button : buttons)
            setState (*button, s);

        row.add (s.caption, bar);
    }

    for (const auto& s : { buttonStates[0], buttonStates[1], buttonStates[2] })
    {
        QV_TextButton close (juce::Colours::transparentBlack, juce::Colours::white);
        close.laf.textFont = juce::Font (24.0f);
        close.setColour (juce::TextButton::textColourOffId, cream);
        close.setButtonText ("x");
        close.setSize (40, 40);
        close.setVisible (true);
        setState (close, s);
        row.add (juce::String ("close, ") + s.caption, close);
    }
});

const guitest::ContactSheetSection colourButtonSection (21, "Colour button (TO AMP)", [] (guitest::ContactSheetRow& row) {
    for (const auto& s : buttonStates)
    {
        corvane::QV_ColorButton button (juce::Colour (0xccaba69e), cream);
        button.setSize (34, 34);
        button.setVisible (true);
        setState (button, s);
        row.add (s.caption, button);
    }
});

const guitest::ContactSheetSection labelSection (30, "Labels", [] (guitest::ContactSheetRow& row) {
    auto& lf = windowLook();
    juce::Component window;
    window.setLookAndFeel (&lf);
    const char* captions[] = { "IN", "OUT", "MIX", "GATE", "TYPE", "TO AMP" };

    for (const auto scale : { 1.0f, 0.5f })
    {
        juce::Component strip;
        window.addAndMakeVisible (strip);
        const auto width = juce::roundToInt (100.0f * scale), height = juce::roundToInt (32.0f * scale);
        strip.setSize (6 * width, height);
        juce::OwnedArray<QV_ResizableLabel> labels;

        for (const auto* caption : captions)
        {
            auto* label = labels.add (new QV_ResizableLabel ({}, {}));
            label->setText (caption, juce::dontSendNotification);
            label->setJustificationType (juce::Justification::centred);
            label->setColour (juce::Label::textColourId, cream);
            label->setFont (regular (20.0f * scale));
            label->setBounds (width * (labels.size() - 1), 0, width, height);
            strip.addAndMakeVisible (label);
        }

        row.add ("captions at scale " + juce::String (scale), strip);
        window.removeChildComponent (&strip);
    }

    QV_ResizableLabel disabled ({}, "GATE");
    window.addAndMakeVisible (disabled);
    disabled.setColour (juce::Label::textColourId, cream);
    disabled.setJustificationType (juce::Justification::centred);
    disabled.setFont (regular (20.0f));
    disabled.setSize (100, 32);
    disabled.setEnabled (false);
    row.add ("caption, disabled", disabled);

    QV_ResizableLabel longText ({}, "A caption far too long for one line");
    window.addAndMakeVisible (longText);
    longText.setColour (juce::Label::textColourId, cream);
    longText.setJustificationType (juce::Justification::centred);
    longText.setFont (regular (20.0f));
    longText.setSize (160, 90);
    row.add ("two lines at most", longText);

    juce::Label version ("pluginVersion", " - v1.2.1");
    window.addAndMakeVisible (version);
    version.setLookAndFeel (&lf);
    version.setJustificationType (juce::Justification::centred);
    version.setColour (juce::Label::textColourId, cream);
    version.setSize (120, 30);
    row.add ("version label", version);
    version.setLookAndFeel (nullptr);

    window.setLookAndFeel (nullptr);
});
} // namespace

TEST (ContactSheet, WrittenToTheBuildTree)
{
    const auto sheet = guitest::renderContactSheet();
    ASSERT_TRUE (sheet.isValid());

    const auto file = guitest::contactSheetFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    file.deleteFile();

    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, out));
    }

    const auto readBack = juce::ImageFileFormat::loadFrom (file);
    EXPECT_EQ (readBack.getBounds(), sheet.getBounds());
    std::cout << "Contact sheet: " << file.getFullPathName() << std::endl;
}
