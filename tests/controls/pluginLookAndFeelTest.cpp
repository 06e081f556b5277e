/*
 * Checks pluginLookAndFeel on four fronts. First, the colour table its constructor sets. Second,
 * its choice of fonts by exact component name, with combo box text bounds chosen by substring.
 * Third, where popup menus are parented. Fourth, pixel output from its popup menu item, menu
 * background, bubble, text editor, combo box and image button drawing. Drawing tests call the
 * look's draw methods straight into images with guitest::drawInto, usually after
 * corvane::palette::applyWindowColours has set the window colours. Pixels are compared with
 * sameColour, and shapes are measured with inkBounds and maxAlpha.
 */
#include <gtest/gtest.h>

#include "controls/Palette.h"
#include "controls/pluginLookAndFeel.h"
#include "support/gui/GuiTestSupport.h"

using guitest::sameColour;

namespace
{
// One row of the colour table: the colour id, the expected ARGB value, and a name printed when the
// check fails.
struct ColourCase
{
    int id;
    juce::uint32 argb;
    const char* what;
};

// The typeface is compared by pointer, so the font must use the very embedded typeface object; the
// point height must match within 0.01.
void expectFont (const juce::Font& font, const juce::Typeface::Ptr& typeface, float points)
{
    EXPECT_EQ (font.getTypefacePtr().get(), typeface.get());
    EXPECT_NEAR (font.getHeightInPoints(), points, 0.01f);
}

// A bubble with nothing in it: the look-and-feel draws its body.
struct EmptyBubble : juce::BubbleComponent
{
    void getContentSize (int& w, int& h) override { w = h = 10; }
    void paintContent (juce::Graphics&, int, int) override {}
};

class PopupMenuItemTest : public ::testing::Test
{
protected:
    // Applying the palette first means item colours come from the palette, as in the editor.
    PopupMenuItemTest() { corvane::palette::applyWindowColours (lf); }

    juce::Image item (int w, int h, bool active, bool highlighted, bool ticked, bool subMenu,
                      const juce::Drawable* icon = nullptr, const juce::String& text = "Item")
    {
        return guitest::drawInto (w, h, [&] (juce::Graphics& g) {
            // The item is drawn as a non-separator with no shortcut text and no custom text
            // colour, so every colour comes from the look.
            lf.drawPopupMenuItem (g, { 0, 0, w, h }, false, active, highlighted, ticked, subMenu, text, {}, icon,
                                  nullptr);
        });
    }

    pluginLookAndFeel lf;
    const juce::Colour textColour { guitest::cream };
    const juce::Colour highlight { guitest::cream };
};
} // namespace

TEST (PluginLookAndFeel, ConstructorColourTable)
{
    pluginLookAndFeel lf;
    // Ids the constructor leaves alone must keep LookAndFeel_V3's values.
    const juce::LookAndFeel_V3 framework;

    const ColourCase cases[] = {
        { juce::PopupMenu::highlightedBackgroundColourId, 0xffe8e0cb, "menu highlight" },
        { juce::PopupMenu::highlightedTextColourId, 0xe62b302c, "menu highlighted text" },
        { juce::PopupMenu::backgroundColourId, 0xe62b302c, "menu background" },
        { juce::PopupMenu::textColourId, 0xffe8e0cb, "menu text" },
        { juce::BubbleComponent::backgroundColourId, 0xd525251d, "bubble background" },
        { juce::BubbleComponent::outlineColourId, 0xd5eeece7, "bubble outline" },
        { juce::TooltipWindow::textColourId, 0xd5eeece7, "bubble text" },
        { juce::TextEditor::highlightColourId, 0xffdedddd, "text editor highlight" },
        { juce::TextEditor::outlineColourId, 0xff313030, "text editor outline" },
        { juce::CaretComponent::caretColourId, 0xffdedddd, "caret" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (lf.findColour (c.id), juce::Colour (c.argb)) << c.what;

    // Left to the framework.
    for (auto id : { (int) juce::PopupMenu::headerTextColourId, (int) juce::Slider::textBoxBackgroundColourId,
                     (int) juce::Slider::textBoxOutlineColourId, (int) juce::Slider::textBoxTextColourId,
                     (int) juce::TextEditor::textColourId })
        EXPECT_EQ (lf.findColour (id), framework.findColour (id)) << juce::String::toHexString (id);
}

// Only exact names pick a font. A suffix, a case change, a leading space, an extra digit or an
// empty name all fall back to bold 24.
TEST (PluginLookAndFeel, LabelFontByExactComponentName)
{
    pluginLookAndFeel lf;
    const auto regular = getRegularTypeface(), bold = getBoldTypeface();

    const struct
    {
        const char* name;
        const juce::Typeface::Ptr& typeface;
        float points;
    } cases[] = {
        { "presetMenu", regular, 28.0f },         { "pluginVersion", regular, 18.0f },
        { "circuitMenu", bold, 20.0f },           { "about_title", bold, 24.0f },
        { "about_contentBox", regular, 20.0f },   { "about_versionLabel", regular, 20.0f },
        { "about_footerLabel", regular, 20.0f },  { "", bold, 24.0f },
        { "presetMenuLabel", bold, 24.0f },       { "presetmenu", bold, 24.0f },
        { " circuitMenu", bold, 24.0f },          { "pluginVersion2", bold, 24.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Label label (c.name, "text");
        // Setting an unrelated 11-point font shows getLabelFont ignores the label's own font.
        label.setFont (juce::Font (11.0f)); // the label's own font does not count
        expectFont (lf.getLabelFont (label), c.typeface, c.points);
    }
}

TEST (PluginLookAndFeel, ComboBoxTextFontAndBounds)
{
    pluginLookAndFeel lf;

    const struct
    {
        const char* name;
        bool embeddedFont;
        // For a 300 x 40 box the default text bounds are (1, 0, 299, 39); any name containing
        // logoMenu gets (1, 1, 275, 38) instead.
        juce::Rectangle<int> textBounds;
    } cases[] = {
        { "presetMenu", true, { 1, 0, 299, 39 } },
        { "logoMenu", true, { 1, 1, 275, 38 } },
        { "the logoMenu", false, { 1, 1, 275, 38 } }, // bounds by substring, font by exact name
        { "circuitMenu", false, { 1, 0, 299, 39 } },
        { "", false, { 1, 0, 299, 39 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::ComboBox box (c.name);
        box.setSize (300, 40);

        const std::unique_ptr<juce::Label> label (lf.createComboBoxTextBox (box));
        EXPECT_EQ (label->getName(), box.getName());
        EXPECT_TRUE (label->getText().isEmpty());

        lf.positionComboBoxText (box, *label);
        EXPECT_EQ (label->getBounds(), c.textBounds);

        const auto font = lf.getComboBoxFont (box);

        if (c.embeddedFont)
        {
            // Only presetMenu and logoMenu use the embedded regular face at 24 points; any other
            // name gets the default sans-serif, plain, at height 28.
            expectFont (font, getRegularTypeface(), 24.0f);
        }
        else
        {
            EXPECT_FLOAT_EQ (font.getHeight(), 28.0f);
            EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
            EXPECT_EQ (font.getStyleFlags(), juce::Font::plain);
        }

        // The label made for the box already carries the font getComboBoxFont reports.
        EXPECT_EQ (label->getFont(), font);
    }

    // The box's text label takes the box's name, so the label table picks what the user sees.
    juce::ComboBox preset ("presetMenu"), circuit ("circuitMenu");
    const std::unique_ptr<juce::Label> presetText (lf.createComboBoxTextBox (preset)),
        circuitText (lf.createComboBoxTextBox (circuit));
    expectFont (lf.getLabelFont (*presetText), getRegularTypeface(), 28.0f);
    expectFont (lf.getLabelFont (*circuitText), getBoldTypeface(), 20.0f);
}

TEST (PluginLookAndFeel, SliderPopupAndMenuFonts)
{
    pluginLookAndFeel lf;
    juce::Slider slider;

    expectFont (lf.getSliderPopupFont (slider), getBoldTypeface(), 24.0f);
    // The slider value popup is bold 24 and opens above the slider; menus use the default
    // sans-serif at 24 points.
    EXPECT_EQ (lf.getSliderPopupPlacement (slider), juce::BubbleComponent::above);

    const auto menuFont = lf.getPopupMenuFont();
    EXPECT_EQ (menuFont.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_NEAR (menuFont.getHeightInPoints(), 24.0f, 0.01f);
}

TEST (PluginLookAndFeel, MenusOpenInsideTheTargetsParent)
{
    pluginLookAndFeel lf;
    juce::Component editor, target, orphan, optionsParent;
    editor.addChildComponent (target);

    const auto base = juce::PopupMenu::Options();
    // The target's parent wins even over an explicit parent in the options. An orphan target falls
    // back to the options' parent, and with neither the result is nullptr.
    EXPECT_EQ (lf.getParentComponentForMenuOptions (base.withTargetComponent (&target)), &editor);
    EXPECT_EQ (lf.getParentComponentForMenuOptions (
                   base.withTargetComponent (&target).withParentComponent (&optionsParent)),
               &editor);
    EXPECT_EQ (lf.getParentComponentForMenuOptions (
                   base.withTargetComponent (&orphan).withParentComponent (&optionsParent)),
               &optionsParent);
    EXPECT_EQ (lf.getParentComponentForMenuOptions (base.withParentComponent (&optionsParent)), &optionsParent);
    EXPECT_EQ (lf.getParentComponentForMenuOptions (base.withTargetComponent (&orphan)), nullptr);
    EXPECT_EQ (lf.getParentComponentForMenuOptions (base), nullptr);
}

TEST_F (PopupMenuItemTest, HighlightBarIsARoundedCreamBarInsideTheItem)
{
    for (const bool active : { true, false })
    {
        SCOPED_TRACE (active ? "active" : "inactive");
        // Active and inactive items must give the same bar, because the bar ignores the inactive
        // fade.
        const auto image = item (200, 40, active, true, false, false, nullptr, {});

        // r = (2, 2, 196, 36); the bar (6, 4, 188, 32) with corner 8, drawn before the opacity.
        EXPECT_TRUE (sameColour (image.getPixelAt (100, 5), highlight));
        EXPECT_TRUE (sameColour (image.getPixelAt (100, 34), highlight));
        EXPECT_TRUE (sameColour (image.getPixelAt (7, 20), highlight));
        // Row 3 lies above the bar, and columns 5 and 194 lie just outside its left edge at 6 and
        // its right edge at 6 + 188.
        EXPECT_EQ (image.getPixelAt (100, 3).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (5, 20).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (194, 20).getAlpha(), 0);
        EXPECT_LT (image.getPixelAt (6, 4).getAlpha(), 40); // rounded corner
    }

    // An unhighlighted item with empty text draws nothing.
    const auto plain = item (200, 40, true, false, false, false, nullptr, {});
    EXPECT_EQ (guitest::maxAlpha (plain, plain.getBounds()), 0);
}

TEST_F (PopupMenuItemTest, HighlightedTextTakesTheHighlightedTextColour)
{
    const auto image = item (200, 40, true, true, false, false, nullptr, "MMMM");
    // Scans the area where the text sits for any pixel with brightness below 0.4, which only dark
    // text would give.
    const auto textArea = juce::Rectangle<int> (47, 4, 100, 32);

    bool sawDarkText = false;

    for (int y = textArea.getY(); y < textArea.getBottom(); ++y)
        for (int x = textArea.getX(); x < textArea.getRight(); ++x)
            sawDarkText = sawDarkText || image.getPixelAt (x, y).getBrightness() < 0.4f;

    EXPECT_TRUE (sawDarkText);
}

TEST_F (PopupMenuItemTest, InactiveItemsAreDrawnAtThirtyPercent)
{
    const auto active = item (200, 40, true, false, true, true);
    const auto inactive = item (200, 40, false, false, true, true);

    for (const auto area : { juce::Rectangle<int> (47, 2, 120, 36), // text
                             juce::Rectangle<int> (5, 5, 39, 30),    // tick dot
                             juce::Rectangle<int> (170, 2, 28, 36) }) // sub-menu arrow
    {
        // Each of the text, the tick dot and the sub-menu arrow is near-opaque when active and
        // peaks at about 0.3 x 255 = 77, within 3, when inactive.
        EXPECT_GE (guitest::maxAlpha (active, area), 250);
        EXPECT_NEAR (guitest::maxAlpha (inactive, area), 0.3 * 255, 3);
    }
}

TEST_F (PopupMenuItemTest, TickIsADotUnlessThereIsAnIcon)
{
    // Icon rectangle of a 200 x 40 item: (5, 5, 39, 30), centre (24, 20); the dot is 10 x 10 at
    // (20, 16).
    const auto ticked = item (200, 40, true, false, true, false, nullptr, {});
    EXPECT_TRUE (sameColour (ticked.getPixelAt (25, 21), textColour));
    EXPECT_TRUE (sameColour (ticked.getPixelAt (25, 17), textColour));
    EXPECT_EQ (ticked.getPixelAt (25, 14).getAlpha(), 0);
    EXPECT_EQ (ticked.getPixelAt (18, 21).getAlpha(), 0);
    // Only the dot is drawn, exactly 10 x 10.
    EXPECT_EQ (guitest::inkBounds (ticked), juce::Rectangle<int> (20, 16, 10, 10));

    juce::DrawableRectangle icon;
    // A 4 x 4 red icon is drawn centred on (24, 20) at its own size. That covers (24, 20) but not
    // (25, 24) or (21, 17), so neither the dot nor a stretched icon appears.
    icon.setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 4.0f, 4.0f)));
    icon.setFill (juce::Colours::red);

    const auto withIcon = item (200, 40, true, false, true, false, &icon, {});
    EXPECT_TRUE (sameColour (withIcon.getPixelAt (24, 20), juce::Colours::red));
    EXPECT_EQ (withIcon.getPixelAt (25, 24).getAlpha(), 0);
    EXPECT_EQ (withIcon.getPixelAt (21, 17).getAlpha(), 0);

    const auto notTicked = item (200, 40, true, false, false, false, nullptr, {});
    // Without a tick or an icon the item draws nothing.
    EXPECT_EQ (guitest::maxAlpha (notTicked, notTicked.getBounds()), 0);
}

TEST_F (PopupMenuItemTest, SubMenuArrowIsATriangleAtTheRight)
{
    const auto image = item (200, 40, true, false, false, true, nullptr, {});
    // a is 0.6 of the menu font's ascent. The triangle is 0.6a wide and a high, centred on row 20,
    // and its left edge sits 1.5a in from the item's inner right edge at 198.
    const auto a = 0.6f * lf.getPopupMenuFont().getAscent();
    const auto left = 198 - (int) (1.5f * a);

    const auto ink = guitest::inkBounds (image);
    EXPECT_NEAR (ink.getX(), left, 1);
    EXPECT_NEAR (ink.getWidth(), 0.6f * a, 1.5f);
    EXPECT_NEAR (ink.getHeight(), a, 1.5f);
    EXPECT_NEAR (ink.getCentreY(), 20, 1);
}

TEST_F (PopupMenuItemTest, FontShrinksToFitShortItems)
{
    // "H" has no descender: its ink is the cap height of the font in use.
    const auto capHeight = [this] (int itemHeight) {
        return guitest::inkBounds (item (200, itemHeight, true, false, false, false, nullptr, "H")).getHeight();
    };

    auto font = lf.getPopupMenuFont();
    // The expected glyph size comes from the menu font set to 10 / 1.3 points, traced as a path of
    // "H".
    font.setHeight (10.0f / 1.3f);
    juce::Path h;
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, "H", 0.0f, 0.0f);
    glyphs.createPath (h);

    EXPECT_NEAR (capHeight (10), h.getBounds().getHeight(), 1.5f);
    // A 60-pixel item draws more than twice the cap height of a 10-pixel one, so the font size
    // follows the item height.
    EXPECT_GT (capHeight (60), 2 * capHeight (10));
}

TEST_F (PopupMenuItemTest, SeparatorIsADarkAndALightRowAcrossTheMiddle)
{
    const auto image = guitest::drawInto (100, 10, [this] (juce::Graphics& g) {
        // With the separator flag set, the remaining flags and texts have no visible effect.
        lf.drawPopupMenuItem (g, { 0, 0, 100, 10 }, true, true, true, true, true, "ignored", "x", nullptr, nullptr);
    });

    EXPECT_TRUE (sameColour (image.getPixelAt (50, 4), juce::Colour (0x33000000)));
    EXPECT_TRUE (sameColour (image.getPixelAt (50, 5), juce::Colour (0x66ffffff)));
    // The separator is two rows, 4 and 5 of a 10-pixel item, inset 5 pixels at each end.
    EXPECT_EQ (guitest::inkBounds (image, 0), juce::Rectangle<int> (5, 4, 90, 2));
}

TEST (PluginLookAndFeel, MenuBackgroundIsRoundedDarkGrey)
{
    pluginLookAndFeel lf;
    corvane::palette::applyWindowColours (lf);
    const auto image = guitest::drawInto (120, 80, [&] (juce::Graphics& g) { lf.drawPopupMenuBackground (g, 120, 80); });

    // The centre and a pixel near the top edge take the dark grey, and the corner pixels stay
    // clear because the shape is rounded.
    EXPECT_TRUE (sameColour (image.getPixelAt (60, 40), juce::Colour (guitest::darkGreyF2)));
    EXPECT_TRUE (sameColour (image.getPixelAt (60, 1), juce::Colour (guitest::darkGreyF2), 30));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (119, 79).getAlpha(), 0);
}

TEST (PluginLookAndFeel, BubbleIsARoundedBoxWithoutArrow)
{
    pluginLookAndFeel lf;
    corvane::palette::applyWindowColours (lf);
    EmptyBubble bubble;
    bubble.setLookAndFeel (&lf);

    const juce::Rectangle<float> body (10.0f, 10.0f, 80.0f, 30.0f);
    const auto draw = [&] (juce::Point<float> tip) {
        return guitest::drawInto (100, 60, [&] (juce::Graphics& g) { lf.drawBubble (g, bubble, tip, body); });
    };

    const auto image = draw ({ 50.0f, 55.0f });
    EXPECT_TRUE (sameColour (image.getPixelAt (50, 25), juce::Colour (guitest::darkGreyF2)));
    // The 2-pixel outline is centred on the body's edge: its outer half over nothing, its inner
    // half over the fill.
    const juce::Colour outline (guitest::creamF2), fill (guitest::darkGreyF2);
    EXPECT_TRUE (sameColour (image.getPixelAt (50, 9), outline));
    EXPECT_TRUE (sameColour (image.getPixelAt (9, 25), outline));
    EXPECT_TRUE (sameColour (image.getPixelAt (50, 10), guitest::over (outline, fill)));
    EXPECT_TRUE (sameColour (image.getPixelAt (89, 25), guitest::over (outline, fill)));
    // The ink spans 9 to 91 across and 9 to 41 down: the 80 x 30 body plus one pixel of outline on
    // each side.
    EXPECT_EQ (guitest::inkBounds (image, 0), juce::Rectangle<int> (9, 9, 82, 32));
    EXPECT_LT (image.getPixelAt (10, 10).getAlpha(), 60); // rounded corner

    // Tips at other places give an identical image, so no arrow depends on the tip.
    EXPECT_TRUE (guitest::imagesEqual (image, draw ({ 0.0f, 0.0f })));
    EXPECT_TRUE (guitest::imagesEqual (image, draw ({ 95.0f, 2.0f })));

    bubble.setLookAndFeel (nullptr);
}

TEST (PluginLookAndFeel, TextEditorIsOneRoundedBox)
{
    pluginLookAndFeel lf;
    corvane::palette::applyWindowColours (lf);
    juce::TextEditor editor;
    editor.setLookAndFeel (&lf);

    const auto image = guitest::drawInto (100, 40, [&] (juce::Graphics& g) {
        lf.fillTextEditorBackground (g, 100, 40, editor);
        lf.drawTextEditorOutline (g, 100, 40, editor);
    });

    // The fill is dark grey and the edge pixels are cream, while (1, 1) stays clear at the rounded
    // corner; the ink fills the whole 100 x 40, so fill and outline make one box.
    EXPECT_TRUE (sameColour (image.getPixelAt (50, 20), juce::Colour (guitest::darkGreyF2)));
    EXPECT_TRUE (sameColour (image.getPixelAt (50, 0), juce::Colour (guitest::creamF2)));
    EXPECT_TRUE (sameColour (image.getPixelAt (0, 20), juce::Colour (guitest::creamF2)));
    EXPECT_TRUE (sameColour (image.getPixelAt (99, 20), juce::Colour (guitest::creamF2)));
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);
    EXPECT_EQ (guitest::inkBounds (image, 0), juce::Rectangle<int> (0, 0, 100, 40));

    // An editor's own colour overrides the look-and-feel's.
    editor.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::blue);
    const auto own = guitest::drawInto (100, 40, [&] (juce::Graphics& g) { lf.fillTextEditorBackground (g, 100, 40, editor); });
    EXPECT_TRUE (sameColour (own.getPixelAt (50, 20), juce::Colours::blue));

    editor.setLookAndFeel (nullptr);
}

TEST (PluginLookAndFeel, ComboBoxIsItsBackgroundAndAOnePixelOutline)
{
    pluginLookAndFeel lf;
    juce::ComboBox box ("circuitMenu");
    box.setLookAndFeel (&lf);
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    box.setColour (juce::ComboBox::buttonColourId, juce::Colours::transparentBlack);
    box.setColour (juce::ComboBox::outlineColourId, juce::Colour (guitest::cream));
    box.setSize (120, 30);

    const auto image = guitest::drawInto (120, 30, [&] (juce::Graphics& g) {
        // The button area passed in is x 90, width 30, the full height.
        lf.drawComboBox (g, 120, 30, false, 90, 0, 30, 30, box);
    });

    EXPECT_TRUE (sameColour (image.getPixelAt (0, 15), juce::Colour (guitest::cream)));
    EXPECT_TRUE (sameColour (image.getPixelAt (119, 15), juce::Colour (guitest::cream)));
    EXPECT_TRUE (sameColour (image.getPixelAt (60, 29), juce::Colour (guitest::cream)));
    // Inside the one-pixel outline the transparent background leaves nothing, and no arrow is
    // drawn in the button area at (105, 15).
    EXPECT_EQ (image.getPixelAt (1, 15).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (105, 15).getAlpha(), 0); // no arrow

    box.setLookAndFeel (nullptr);
}

TEST (PluginLookAndFeel, ImageButtonDrawsImageOrSilhouette)
{
    pluginLookAndFeel lf;
    juce::ImageButton button;
    button.setSize (20, 20);

    juce::Image image (juce::Image::ARGB, 10, 10, true);
    image.clear ({ 0, 0, 5, 10 }, juce::Colours::blue); // left half opaque, right half clear

    const auto draw = [&] (juce::Image* source, juce::Colour overlay, float opacity) {
        return guitest::drawInto (20, 20, [&] (juce::Graphics& g) {
            lf.drawImageButton (g, source, 0, 0, 20, 20, overlay, opacity, button);
        });
    };

    const auto plain = draw (&image, juce::Colours::transparentBlack, 1.0f);
    // A 10 x 10 image is stretched to 20 x 20, so its blue left half covers columns 0 to 9.
    EXPECT_TRUE (sameColour (plain.getPixelAt (4, 10), juce::Colours::blue)); // stretched to 20 x 20
    EXPECT_EQ (plain.getPixelAt (15, 10).getAlpha(), 0);

    // An opaque overlay replaces the image's colour with red but keeps its shape.
    const auto silhouette = draw (&image, juce::Colours::red, 1.0f);
    EXPECT_TRUE (sameColour (silhouette.getPixelAt (4, 10), juce::Colours::red));
    EXPECT_EQ (silhouette.getPixelAt (15, 10).getAlpha(), 0);

    // A half-alpha overlay is blended over the image instead of replacing it.
    const auto tinted = draw (&image, juce::Colours::red.withAlpha (0.5f), 1.0f);
    EXPECT_TRUE (sameColour (tinted.getPixelAt (4, 10), guitest::over (juce::Colours::red.withAlpha (0.5f), juce::Colours::blue)));

    const auto faded = draw (&image, juce::Colours::transparentBlack, 0.8f);
    // The opacity argument scales alpha: 0.8 gives about 204.
    EXPECT_NEAR (faded.getPixelAt (4, 10).getAlpha(), 0.8 * 255, 2);

    button.setEnabled (false);
    const auto disabled = draw (&image, juce::Colours::transparentBlack, 0.8f);
    // A disabled button multiplies in a further 0.3: 0.8 x 0.3 x 255 is about 61.
    EXPECT_NEAR (disabled.getPixelAt (4, 10).getAlpha(), 0.8 * 0.3 * 255, 2);

    juce::Component parent;
    parent.addChildComponent (button);
    button.setEnabled (true);
    parent.setEnabled (false);
    // A disabled parent fades an enabled button the same way, at 0.3 x 255.
    EXPECT_NEAR (draw (&image, juce::Colours::transparentBlack, 1.0f).getPixelAt (4, 10).getAlpha(), 0.3 * 255, 2);

    juce::Image empty;
    // An invalid image and a null pointer both draw nothing, even with an overlay colour.
    EXPECT_EQ (guitest::inkBounds (draw (&empty, juce::Colours::red, 1.0f), 0), juce::Rectangle<int>());
    EXPECT_EQ (guitest::inkBounds (draw (nullptr, juce::Colours::red, 1.0f), 0), juce::Rectangle<int>());
}
