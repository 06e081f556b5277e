/*
 * Tests EditorSizeRules and the resize corner that applies them. The rule tests call aspectRatio,
 * windowScale, isWithinLimits and openingSize directly. CornerFixture builds a bare 700 x 540
 * component, puts the corner in its bottom right and gives a constrainer the rules' limits. It
 * then feeds the corner synthetic mouse events and checks the bounds that result.
 */
#include "editor/EditorSizeRules.h"
#include "editor/QV_ResizableCornerComponent.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace
{
using Size = EditorSizeRules::Size;

Size sizeOf (const juce::Component& c)
{
    return { c.getWidth(), c.getHeight() };
}

// Within a pixel of the ratio: 466 x 360 is 0.67 pixels narrower than 360 x ratio.
bool onRatio (Size s)
{
    // For 467 x 360: 360 x 1.2963 = 466.67, off by 0.33, so it passes on the first test.
    return std::abs (s.width - s.height * EditorSizeRules::aspectRatio) < 1.0
        || std::abs (s.height - s.width / EditorSizeRules::aspectRatio) < 1.0;
}

// An editor stand-in with the resize corner, as the editor sets them up.
struct CornerFixture : ::testing::Test
{
    CornerFixture()
    {
        EditorSizeRules::applyLimits (constrainer);
        // The 20 x 20 corner fills the bottom right: 680 + 20 = 700 and 520 + 20 = 540.
        editor.setBounds (30, 40, 700, 540);
        editor.addAndMakeVisible (corner);
        corner.setBounds (680, 520, 20, 20);
        // A new corner defaults to 400 x 300, so the fixture sets the rules' default size.
        corner.defaultWidth = EditorSizeRules::defaultSize.width;
        corner.defaultHeight = EditorSizeRules::defaultSize.height;
    }

    // Positions are relative to the corner, which is both event and originating component; the
    // last flag marks a move for any position but the origin.
    juce::MouseEvent event (juce::Point<float> position, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::leftButtonModifier,
                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &corner, &corner, now, {}, now,
                 clicks, position != juce::Point<float>() };
    }

    void drag (int dx, int dy)
    {
        // As the framework delivers them: through the Component interface.
        juce::Component& target = corner;
        target.mouseDown (event ({}));
        target.mouseDrag (event ({ (float) dx, (float) dy }));
        target.mouseUp (event ({ (float) dx, (float) dy }));
    }

    juce::Component editor;
    juce::ComponentBoundsConstrainer constrainer;
    // Declared after the editor and constrainer, whose addresses it takes, so it is built after
    // them and destroyed first.
    corvane::QV_ResizableCornerComponent corner { &editor, &constrainer };
};
} // namespace

TEST (EditorSizeRules, RatioIsTheSinglePrecisionQuotient)
{
    // The float quotient 1400.0f / 1080.0f widened to double, not the double quotient 1.2962962...
    EXPECT_EQ (EditorSizeRules::aspectRatio, 1.296296238899231);
    EXPECT_NE (EditorSizeRules::aspectRatio, 1400.0 / 1080.0);

    for (auto s : { EditorSizeRules::smallSize, EditorSizeRules::defaultSize, EditorSizeRules::bigSize })
    {
        EXPECT_TRUE (EditorSizeRules::isWithinLimits (s)) << s.width;
        EXPECT_TRUE (onRatio (s)) << s.width;
    }

    // windowScale is width / 1400: 700 gives 0.5, 1050 gives 0.75.
    EXPECT_EQ (EditorSizeRules::windowScale (700), 0.5f);
    EXPECT_EQ (EditorSizeRules::windowScale (1050), 0.75f);
    EXPECT_EQ (EditorSizeRules::windowScale (466), 466.0f / 1400.0f);
}

TEST (EditorSizeRules, OpeningSize)
{
    struct Case
    {
        Size requested;
        Size processor;
        Size opens;
    };

    // The requested size is used if within the limits, even off the ratio; else the processor's
    // size if within them; else 700 x 540. Widths 466 and 1050 and height 810 pass, while 465,
    // 1051 and 811 fail; 466 x 810 shows each dimension is checked on its own.
    const Case cases[] = {
        { { 700, 540 }, { 700, 540 }, { 700, 540 } },
        { { 960, 540 }, { 700, 540 }, { 960, 540 } }, // inside the limits though off the ratio: unchanged
        { { 466, 360 }, { 700, 540 }, { 466, 360 } },
        { { 1050, 810 }, { 700, 540 }, { 1050, 810 } },
        { { 466, 810 }, { 700, 540 }, { 466, 810 } },
        { { 0, 0 }, { 1050, 810 }, { 1050, 810 } },
        { { -700, -540 }, { 800, 617 }, { 800, 617 } },
        { { 465, 360 }, { 466, 360 }, { 466, 360 } },
        { { 1051, 810 }, { 700, 540 }, { 700, 540 } },
        { { 1050, 811 }, { 700, 540 }, { 700, 540 } },
        { { 100000, 100000 }, { 700, 540 }, { 700, 540 } },
        { { INT_MAX, INT_MIN }, { 0, 0 }, { 700, 540 } },
        { { 0, 0 }, { 0, 0 }, { 700, 540 } },
        { { 960, 540 }, { 960, 5400 }, { 960, 540 } },
        { { 9600, 540 }, { 960, 5400 }, { 700, 540 } },
    };

    for (const auto& c : cases)
    {
        const auto opens = EditorSizeRules::openingSize (c.requested, c.processor);
        EXPECT_EQ (opens, c.opens) << c.requested.width << " x " << c.requested.height << " / " << c.processor.width << " x "
                                   << c.processor.height << " opens at " << opens.width << " x " << opens.height;
    }
}

TEST_F (CornerFixture, DragsStayWithinTheLimitsAtTheRatio)
{
    // 360 x 1.2963 = 466.67, held at 467 rather than the 466 of smallSize.
    drag (-300, -460); // asks for 400 x 80: held at the minimum height, width from the ratio
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (30, 40, 467, 360));

    editor.setSize (700, 540);
    drag (1700, 1540); // asks for 2400 x 2080
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (30, 40, 1050, 810));

    // 441 drags, 21 dx by 21 dy, each from the default size; the top-left must stay at (30, 40),
    // and ASSERT stops at the first failure.
    for (int dx = -800; dx <= 1800; dx += 130)
        for (int dy = -700; dy <= 1600; dy += 115)
        {
            editor.setSize (700, 540);
            drag (dx, dy);
            const auto s = sizeOf (editor);
            ASSERT_TRUE (EditorSizeRules::isWithinLimits (s)) << dx << ", " << dy << ": " << s.width << " x " << s.height;
            ASSERT_TRUE (onRatio (s)) << dx << ", " << dy << ": " << s.width << " x " << s.height;
            ASSERT_EQ (editor.getPosition(), juce::Point<int> (30, 40));
        }
}

TEST_F (CornerFixture, DoubleClickRestoresTheDefaultSizeInPlace)
{
    corvane::QV_ResizableCornerComponent fresh { &editor, &constrainer };
    EXPECT_EQ (fresh.defaultWidth, 400);
    EXPECT_EQ (fresh.defaultHeight, 300);

    for (Size from : { Size { 1050, 810 }, Size { 467, 360 }, Size { 960, 540 } })
    {
        editor.setSize (from.width, from.height);
        // A two-click event restores 700 x 540 from large, minimum and off-ratio sizes alike,
        // keeping the top-left.
        corner.mouseDoubleClick (event ({ 5.0f, 5.0f }, 2));
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (30, 40, 700, 540)) << from.width;
    }
}

TEST_F (CornerFixture, CornerShowsOnlyUnderThePointer)
{
    // Starts hidden so the enter handler must raise the alpha itself.
    corner.setAlpha (0.0f);
    corner.mouseEnter (event ({ 5.0f, 5.0f }));
    EXPECT_EQ (corner.getAlpha(), 1.0f);
    corner.mouseExit (event ({ 50.0f, 50.0f }));
    EXPECT_EQ (corner.getAlpha(), 0.0f);
}
