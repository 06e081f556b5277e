/*
 * Checks how QV_ResizableLabel draws a caption inside a window that uses pluginLookAndFeel. The
 * fixture gives the window the plugin look, adds an unnamed label with cream, centred text, and
 * detaches the look again on teardown. Each test sets text, font and size, renders the label with
 * guitest::snapshot and compares it pixel for pixel with a reference drawn directly by
 * drawFittedText. Between them the tests show four things: the label's own font beats the
 * look-and-feel's label font, long text stops at two lines, disabling halves the text alpha, and
 * the background and outline colours are painted.
 */
#include <gtest/gtest.h>

#include "controls/EmbeddedTypefaces.h"
#include "controls/QV_ResizableLabel.h"
#include "controls/pluginLookAndFeel.h"
#include "support/gui/GuiTestSupport.h"

namespace
{
// The same colour is used for the label and for the reference drawing, so an exact image match is
// possible.
const juce::Colour cream (guitest::cream);

// A caption as the window makes it: no name, cream text, centred, inside the window's look.
class CaptionFixture : public ::testing::Test
{
protected:
    // The window gets the plugin look before the label is added, so the label sits under that look
    // as it would in the editor.
    CaptionFixture()
    {
        window.setLookAndFeel (&windowLook);
        window.setSize (400, 300);
        window.addAndMakeVisible (label);
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::textColourId, cream);
    }

    // Removes the window's reference to windowLook while both objects still exist; the members are
    // destroyed after this body runs.
    ~CaptionFixture() override { window.setLookAndFeel (nullptr); }

    juce::Image drawn() { return guitest::snapshot (label); }

    // What the caption should look like: the text in `font`, fitted into the label on at most
    // two lines.
    juce::Image expected (const juce::Font& font, int maxLines = 2)
    {
        // The reference image is drawn at the label's size, inside its local bounds less its
        // border, centred, with at most maxLines lines. The default of 2 matches the label's
        // limit; one test passes 10 to show what an unlimited label would do.
        return guitest::drawInto (label.getWidth(), label.getHeight(), [&] (juce::Graphics& g) {
            g.setColour (cream);
            g.setFont (font);
            g.drawFittedText (label.getText(), label.getBorderSize().subtractedFrom (label.getLocalBounds()),
                              juce::Justification::centred, maxLines);
        });
    }

    pluginLookAndFeel windowLook;
    juce::Component window;
    // Built with an empty name and empty text, so the look-and-feel's name-based font table falls
    // through to its default, which is bold 24.
    QV_ResizableLabel label { {}, {} };
};

// Uses withPointHeight, so every size in these tests is in points on the embedded regular
// typeface.
juce::Font regular (float points)
{
    return juce::Font (getRegularTypeface()).withPointHeight (points);
}
} // namespace

TEST_F (CaptionFixture, BuiltWithNameAndTextWithoutNotification)
{
    // This label is never added to the window, so its look resolves to the default one; the colour
    // check shows the constructor leaves the text colour at the framework's value.
    QV_ResizableLabel named ("gateLabel", "GATE");
    EXPECT_EQ (named.getName(), "gateLabel");
    EXPECT_EQ (named.getText(), "GATE");
    EXPECT_EQ (named.getLookAndFeel().findColour (juce::Label::textColourId),
               juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::Label::textColourId));
}

TEST_F (CaptionFixture, DrawsWithItsOwnFontNotTheOneTheWindowWouldChoose)
{
    label.setText ("GATE", juce::dontSendNotification);
    label.setFont (regular (24.0f));
    label.setSize (120, 40);

    const auto image = drawn();
    // A match here alone could be luck; the two checks below show the look's own choice would have
    // drawn a different image.
    EXPECT_TRUE (guitest::imagesEqual (image, expected (regular (24.0f))));

    // The window's look-and-feel would have drawn an unnamed label in bold 24.
    EXPECT_EQ (windowLook.getLabelFont (label).getTypefacePtr(), getBoldTypeface());
    EXPECT_FALSE (guitest::imagesEqual (image, expected (juce::Font (getBoldTypeface()).withPointHeight (24.0f))));
}

TEST_F (CaptionFixture, FollowsItsFontAtEveryWindowScale)
{
    label.setText ("TO AMP", juce::dontSendNotification);

    // The editor's three fixed sizes and the design size.
    for (const auto scale : { 466.0f / 1400.0f, 700.0f / 1400.0f, 1050.0f / 1400.0f, 1.0f })
    {
        SCOPED_TRACE (scale);
        const auto font = regular (24.0f * scale);
        label.setFont (font);
        // The label is resized after the font is set and before each snapshot, so every scale is
        // checked at its own size.
        label.setSize (juce::roundToInt (130.0f * scale), juce::roundToInt (40.0f * scale));

        const auto image = drawn();
        EXPECT_TRUE (guitest::imagesEqual (image, expected (font)));

        // One line, as wide as the typeface makes the text.
        const auto textBounds = guitest::textInk (font, "TO AMP");
        // ASSERT stops the case if the text would wrap, because the ink comparisons below only
        // hold for a single line.
        ASSERT_LT (font.getStringWidthFloat ("TO AMP"), (float) label.getWidth());

        // The ink of the rendered image must match the glyphs' own extent within 1.5 pixels in
        // each direction.
        const auto ink = guitest::inkBounds (image, 60);
        EXPECT_NEAR (ink.getWidth(), textBounds.getWidth(), 1.5f);
        EXPECT_NEAR (ink.getHeight(), textBounds.getHeight(), 1.5f);
    }
}

TEST_F (CaptionFixture, LongTextTakesAtMostTwoLinesHoweverTallTheLabel)
{
    const auto font = regular (20.0f);
    label.setFont (font);
    label.setSize (100, 240); // room for ten lines

    const juce::String text ("GATE GATE GATE GATE GATE GATE");
    const auto oneLineWidth = font.getStringWidthFloat (text);
    // More than 200 pixels of text cannot fit in two 100-pixel lines, so the two-line limit has to
    // cut the text.
    ASSERT_GT (oneLineWidth, 2.0f * 100.0f); // longer than two full lines of the label
    label.setText (text, juce::dontSendNotification);

    const auto image = drawn();
    EXPECT_TRUE (guitest::imagesEqual (image, expected (font)));
    // Two lines of ink can be at most twice the font height, rounded up.
    EXPECT_LE (guitest::inkBounds (image).getHeight(), (int) std::ceil (2.0f * font.getHeight()));

    // The framework's own label would have used more lines.
    EXPECT_GT (guitest::inkBounds (expected (font, 10)).getHeight(), (int) std::ceil (2.0f * font.getHeight()));
}

TEST_F (CaptionFixture, DisabledTextAtHalfAlpha)
{
    label.setText ("MIX", juce::dontSendNotification);
    label.setFont (regular (40.0f));
    label.setSize (120, 60);

    // Enabled text reaches near-full alpha; disabled text peaks at about 128, half of 255, within
    // 2.
    EXPECT_GE (guitest::maxAlpha (drawn(), label.getLocalBounds()), 250);
    label.setEnabled (false);
    EXPECT_NEAR (guitest::maxAlpha (drawn(), label.getLocalBounds()), 128, 2);
}

TEST_F (CaptionFixture, BackgroundAndOutlineFromTheLabelsColours)
{
    label.setText ({}, juce::dontSendNotification);
    label.setSize (50, 20);
    // With empty text and no colours set, nothing is painted at all.
    EXPECT_EQ (guitest::maxAlpha (drawn(), label.getLocalBounds()), 0);

    label.setColour (juce::Label::backgroundColourId, juce::Colours::blue);
    label.setColour (juce::Label::outlineColourId, juce::Colours::red);
    const auto image = drawn();
    // The pixel at (25, 10) is the centre of the 50 x 20 label and takes the fill; (0, 10) and
    // (49, 19) lie on the edge and take the outline.
    EXPECT_TRUE (guitest::sameColour (image.getPixelAt (25, 10), juce::Colours::blue));
    EXPECT_TRUE (guitest::sameColour (image.getPixelAt (0, 10), juce::Colours::red));
    EXPECT_TRUE (guitest::sameColour (image.getPixelAt (49, 19), juce::Colours::red));
}
