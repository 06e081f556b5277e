/*
 * Tests the film-strip knob by calling its mouse, wheel, key and timer handlers directly rather
 * than through desktop windows. The fixture sets the knob up as the window does, inside a plain
 * 1400 x 1080 component, with a numbered film strip so shownFrame can tell which frame is drawn.
 * Tests read the value bubble and typed-entry box the knob owns. SliderEvents records each gesture
 * as begin, value and end entries so every change can be checked as one gesture. The box reports
 * Return, Escape and focus loss through its message queue, so the helpers pump messages until it
 * hides.
 */
#include <gtest/gtest.h>

#include "controls/FilmStripKnob.h"
#include "controls/Palette.h"
#include "controls/pluginLookAndFeel.h"
#include "engine/ParameterTable.h"
#include "support/gui/ControlTestSupport.h"
#include "support/gui/DisplayTest.h"
#include "support/gui/GuiTestSupport.h"

using corvane::FilmStripKnob;
using namespace controltest;

namespace
{
// The drive knob as the window sets it up, inside a stand-in for the 1400 x 1080 window.
struct FilmStripKnobTest : ::testing::Test
{
    FilmStripKnobTest()
    {
        corvane::palette::applyWindowColours (look);
        window.setBounds (0, 0, 1400, 1080);
        window.setLookAndFeel (&look);
        window.setVisible (true);

        auto* parameter = processor->getParameters()[distIndex];
        // 128 frames, so the frame cases below run from 0 to 127.
        knob = std::make_unique<FilmStripKnob> (numberedFilmStrip (128, 16, 16), parameter);
        window.addAndMakeVisible (*knob);
        knob->setRange (0.0, 1.0);
        knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob->setTextValueSuffix ({});
        // Alt with a click or double-click returns the knob to the parameter's default, which is
        // 0.5 in these tests.
        knob->setDoubleClickReturnValue (true, parameter->getDefaultValue(), juce::ModifierKeys::altModifier);
        // The bubble and box are attached to the window; one test checks the box's parent.
        knob->enablePopups (&window);
        knob->setLookAndFeel (&look);
        knob->contextMenuEnabled = true;
        // The knob starts at the parameter's value without notifying, which the tests take to be
        // 0.5.
        knob->setValue (parameter->getValue(), juce::dontSendNotification);
        knob->setBounds (524, 182, 119, 120);
        knob->addListener (&listener);
    }

    ~FilmStripKnobTest() override
    {
        // The knob goes before the window drops the look-and-feel it still uses.
        knob.reset();
        window.setLookAndFeel (nullptr);
    }

    void openBox()
    {
        knob->mouseDoubleClick (mouseEvent (*knob, juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier));
        // A failing ASSERT here returns only from this helper; the calling test carries on.
        ASSERT_TRUE (box().isVisible());
    }

    // The box reports Return, Escape and focus loss through its own message queue.
    void typeAndPress (const juce::String& text, int key)
    {
        box().setText (text, false);
        box().keyPressed (juce::KeyPress (key));
        waitForBoxToClose();
    }

    void waitForBoxToClose()
    {
        // Waits up to a second and ignores the result; callers check the box's visibility
        // themselves.
        displaytest::pumpUntil ([this] { return ! box().isVisible(); }, 1000);
    }

    FilmStripKnob::KnobPopupEditorComponent& box() { return *knob->getValueEditor(); }
    FilmStripKnob::KnobPopupDisplayComponent& bubble() { return *knob->getValueBubble(); }

    IsolatedProcessor processor;
    pluginLookAndFeel look;
    juce::Component window;
    std::unique_ptr<FilmStripKnob> knob;
    SliderEvents listener;
};
} // namespace

TEST_F (FilmStripKnobTest, ShowsTheFrameItsValueSelects)
{
    // The frames match value times 127, rounded down. 0.25 gives 31.75, so frame 31; 0.5 gives
    // 63.5, so 63; 0.999 gives 126.87, so 126.
    const struct { double value; int frame; } cases[] = {
        { 0.0, 0 }, { 0.25, 31 }, { 0.5, 63 }, { 0.999, 126 }, { 1.0, 127 },
    };

    for (const auto& c : cases)
    {
        knob->setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (shownFrame (*knob), c.frame) << "value " << c.value;
    }
}

TEST_F (FilmStripKnobTest, ConstructionLeavesOnlyTheMenuAsChild)
{
    FilmStripKnob fresh (numberedFilmStrip (128, 4, 4), processor->getParameters()[levelIndex]);

    // The only child is the zero-width context menu component; the bubble and box are not children
    // of the knob.
    ASSERT_EQ (fresh.getNumChildComponents(), 1);
    EXPECT_EQ (fresh.getChildComponent (0)->getName(), "contextMenu");
    EXPECT_EQ (fresh.getChildComponent (0)->getWidth(), 0);

    // A later change of look keeps it that way.
    fresh.setLookAndFeel (&look);
    EXPECT_EQ (fresh.getNumChildComponents(), 1);
    // The new look reaches the context menu as well.
    EXPECT_EQ (&fresh.getContextMenu().getLookAndFeel(), &look);
    fresh.setLookAndFeel (nullptr);
}

TEST_F (FilmStripKnobTest, BubbleShowsTheValueWhileTheMouseIsOver)
{
    EXPECT_FALSE (bubble().isVisible());

    knob->mouseEnter (mouseEvent (*knob, {}));
    EXPECT_TRUE (bubble().isVisible());
    EXPECT_EQ (bubble().text, "50.0 %");
    // While the mouse is over the knob, a timer refreshes the bubble text.
    EXPECT_TRUE (knob->isTimerRunning());

    // The window's silent update moves the knob; the next refresh follows it.
    knob->setValue (0.25, juce::dontSendNotification);
    knob->timerCallback();
    EXPECT_EQ (bubble().text, "25.0 %");

    knob->setValue (1.0, juce::dontSendNotification);
    knob->timerCallback();
    EXPECT_EQ (bubble().text, "100.0 %");

    knob->mouseExit (mouseEvent (*knob, {}));
    EXPECT_FALSE (bubble().isVisible());
    EXPECT_FALSE (knob->isTimerRunning());
}

TEST_F (FilmStripKnobTest, BubbleRefreshStopsWhenTheKnobIsNoLongerShown)
{
    knob->mouseEnter (mouseEvent (*knob, {}));
    ASSERT_TRUE (knob->isTimerRunning());

    // With the window hidden, the next tick stops the timer and hides the bubble.
    window.setVisible (false);
    knob->timerCallback();
    EXPECT_FALSE (knob->isTimerRunning());
    EXPECT_FALSE (bubble().isVisible());

    window.setVisible (true);
    knob->mouseEnter (mouseEvent (*knob, {}));
    ASSERT_TRUE (knob->isTimerRunning());
    // Hiding the knob itself, or removing it from its parent below, stops the timer at once, with
    // no tick needed.
    knob->setVisible (false);
    EXPECT_FALSE (knob->isTimerRunning());

    knob->setVisible (true);
    knob->mouseEnter (mouseEvent (*knob, {}));
    ASSERT_TRUE (knob->isTimerRunning());
    window.removeChildComponent (knob.get());
    EXPECT_FALSE (knob->isTimerRunning());
}

TEST_F (FilmStripKnobTest, BubbleAndBoxSitAboveTheKnobAtEveryEditorScale)
{
    const auto knobBounds = knob->getBounds();

    // 466 / 1400 is the smallest editor width used by the display tests.
    for (const auto scale : { 466.0f / 1400.0f, 0.5f, 0.75f, 1.0f })
    {
        SCOPED_TRACE (scale);
        window.setTransform (juce::AffineTransform::scale (scale));

        knob->mouseEnter (mouseEvent (*knob, {}));
        // The drawn body lies inside a margin of the bubble distance, one arrow length above the knob.
        const auto body = bubble().getBounds().reduced (FilmStripKnob::bubbleDistance);
        EXPECT_EQ (body.getBottom(), knobBounds.getY() - FilmStripKnob::bubbleArrowLength);
        EXPECT_NEAR (body.getCentreX(), knobBounds.getCentreX(), 1);
        // The body is the text width plus 18 wide and 1.6 times the font height tall, truncated.
        EXPECT_EQ (body.getWidth(), bubble().font.getStringWidth ("50.0 %") + 18);
        EXPECT_EQ (body.getHeight(), static_cast<int> (bubble().font.getHeight() * 1.6f));
        knob->mouseExit (mouseEvent (*knob, {}));

        openBox();
        const auto boxBounds = box().getBounds();
        const auto font = look.getSliderPopupFont (*knob);
        // The box uses the same sizing rule, measured with the look-and-feel's slider pop-up font.
        EXPECT_EQ (boxBounds.getHeight(), static_cast<int> (font.getHeight() * 1.6f));
        EXPECT_EQ (boxBounds.getWidth(), font.getStringWidth ("50.0 %") + 18);
        EXPECT_NEAR (boxBounds.getCentreX(), knobBounds.getCentreX(), 1);
        // A gap of a fifth of the box's height.
        EXPECT_NEAR (knobBounds.getY() - boxBounds.getBottom(), boxBounds.getHeight() / 5.0, 1.0);
        box().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        waitForBoxToClose();
    }
}

TEST_F (FilmStripKnobTest, ShiftDoubleClickOpensTheBoxWithTheValueText)
{
    knob->mouseEnter (mouseEvent (*knob, {}));
    openBox();

    // Opening the box hides the bubble and stops its timer.
    EXPECT_FALSE (bubble().isVisible());
    EXPECT_FALSE (knob->isTimerRunning());
    EXPECT_EQ (box().getText(), "50.0 %");
    EXPECT_EQ (box().shownText, "50.0 %");
    EXPECT_EQ (box().getParentComponent(), &window);
    EXPECT_DOUBLE_EQ (knob->getValue(), 0.5);

    // While the box is open the bubble stays away.
    knob->mouseEnter (mouseEvent (*knob, {}));
    EXPECT_FALSE (bubble().isVisible());
}

TEST_F (FilmStripKnobTest, TheBoxTakesOnlyDigitsAndPointsUpToTenCharacters)
{
    openBox();

    // Minus signs, letters, the 'e' of an exponent, spaces and '%' are dropped, and 11 digits are
    // cut to 10.
    const struct { const char* typed; const char* kept; } cases[] = {
        { "-12.5", "12.5" }, { "abc", "" }, { "1e3", "13" }, { "75 %", "75" }, { "12345678901", "1234567890" },
    };

    for (const auto& c : cases)
    {
        box().setText ({}, false);
        box().insertTextAtCaret (c.typed);
        EXPECT_EQ (box().getText(), c.kept) << c.typed;
    }
}

TEST_F (FilmStripKnobTest, ReturnAppliesTheTypedValueAsOneGesture)
{
    // Typed numbers are percentages: 75 gives 0.75 and 500 is clamped to 1.0, while empty text and
    // a lone point both give 0.
    const struct { const char* typed; double value; } cases[] = {
        { "75", 0.75 }, { "500", 1.0 }, { "", 0.0 }, { "12.5", 0.125 }, { ".", 0.0 },
    };

    for (const auto& c : cases)
    {
        knob->setValue (0.5, juce::dontSendNotification);
        listener.events.clear();
        openBox();
        typeAndPress (c.typed, juce::KeyPress::returnKey);

        EXPECT_FALSE (box().isVisible()) << c.typed;
        EXPECT_DOUBLE_EQ (knob->getValue(), c.value) << c.typed;
        // The value entry is written with four decimals, for example "value 0.7500".
        const std::vector<juce::String> expected { "begin", "value " + juce::String (c.value, 4), "end" };
        EXPECT_EQ (listener.events, expected) << c.typed;
    }
}

TEST_F (FilmStripKnobTest, ReturnWithTheCurrentValueSendsNothing)
{
    // Three spellings of the current 50 % must close the box without starting a gesture.
    for (const auto* typed : { "50.0 %", "50", "50.00" })
    {
        openBox();
        typeAndPress (typed, juce::KeyPress::returnKey);
        EXPECT_FALSE (box().isVisible());
        EXPECT_TRUE (listener.events.empty()) << typed;
    }
}

TEST_F (FilmStripKnobTest, EscapeOrLosingTheFocusDiscardsTheTypedText)
{
    openBox();
    typeAndPress ("75", juce::KeyPress::escapeKey);
    EXPECT_FALSE (box().isVisible());

    openBox();
    box().setText ("75", false);
    // Focus loss is sent directly, as a mouse click elsewhere would send it.
    box().focusLost (juce::Component::focusChangedByMouseClick);
    waitForBoxToClose();
    EXPECT_FALSE (box().isVisible());

    EXPECT_DOUBLE_EQ (knob->getValue(), 0.5);
    EXPECT_TRUE (listener.events.empty());
}

TEST_F (FilmStripKnobTest, TurningTheWheelChangesTheValueAndClosesTheBox)
{
    openBox();
    // One upward wheel step while the box is open.
    knob->mouseWheelMove (mouseEvent (*knob, {}), wheelDelta (0.5f));

    EXPECT_GT (knob->getValue(), 0.5);
    EXPECT_FALSE (box().isVisible());
}

TEST_F (FilmStripKnobTest, DragMovesTheValueInsideOneGestureAndShowsTheBubble)
{
    const auto start = knob->getLocalBounds().getCentre().toFloat();
    const auto t0 = juce::Time::getCurrentTime();
    const auto left = juce::ModifierKeys::leftButtonModifier;

    knob->mouseDown (mouseEvent (*knob, left, start, t0));
    // A drag 60 units upward in vertical-drag style raises the value.
    const auto drag = dragEvent (*knob, left, start, start.translated (0.0f, -60.0f), t0);
    knob->mouseDrag (drag);
    knob->mouseUp (drag);

    EXPECT_GT (knob->getValue(), 0.5);
    // At least one value entry between begin and end.
    ASSERT_GE (listener.events.size(), 3u);
    EXPECT_EQ (listener.events.front(), "begin");
    EXPECT_EQ (listener.events.back(), "end");
    EXPECT_TRUE (bubble().isVisible());
}

TEST_F (FilmStripKnobTest, AltClickAndDoubleClickReturnToTheDefault)
{
    knob->setValue (0.9, juce::dontSendNotification);
    knob->mouseDown (mouseEvent (*knob, juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier));
    knob->mouseUp (mouseEvent (*knob, juce::ModifierKeys::altModifier));
    // The alt click reset 0.9 to the 0.5 default; a plain double-click, tried next, resets it too.
    EXPECT_DOUBLE_EQ (knob->getValue(), 0.5);

    knob->setValue (0.9, juce::dontSendNotification);
    knob->mouseDoubleClick (mouseEvent (*knob, juce::ModifierKeys::leftButtonModifier));
    EXPECT_DOUBLE_EQ (knob->getValue(), 0.5);

    // A disabled knob keeps its value.
    knob->setValue (0.9, juce::dontSendNotification);
    // Disabling the window disables the knob inside it, so the double-click is ignored.
    window.setEnabled (false);
    knob->mouseDoubleClick (mouseEvent (*knob, juce::ModifierKeys::leftButtonModifier));
    EXPECT_DOUBLE_EQ (knob->getValue(), 0.9);
}

TEST_F (FilmStripKnobTest, ContextClickWithoutTheMenuIsAnOrdinaryPress)
{
    // With the menu enabled a context click opens a real pop-up (display tests); without it the
    // press goes to the slider, which has no menu of its own here.
    knob->contextMenuEnabled = false;
    knob->mouseDown (mouseEvent (*knob, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier));
    knob->mouseUp (mouseEvent (*knob, juce::ModifierKeys::ctrlModifier));
    EXPECT_DOUBLE_EQ (knob->getValue(), 0.5);
}

TEST_F (FilmStripKnobTest, TextsComeFromTheParameter)
{
    EXPECT_EQ (knob->getTextFromValue (0.25), "25.0 %");
    EXPECT_DOUBLE_EQ (knob->getValueFromText ("25"), 0.25);
    // Negative text is clamped to 0.
    EXPECT_DOUBLE_EQ (knob->getValueFromText ("-5"), 0.0);
}

TEST_F (FilmStripKnobTest, AForeignParameterLeavesTheKnobInert)
{
    // A parameter outside the processor's table, tried together with null below.
    juce::AudioParameterFloat foreign ({ "foreign", 1 }, "Foreign", 0.0f, 1.0f, 0.5f);

    for (auto* parameter : { static_cast<juce::AudioProcessorParameter*> (&foreign),
                             static_cast<juce::AudioProcessorParameter*> (nullptr) })
    {
        std::unique_ptr<FilmStripKnob> inert;
        EXPECT_NO_THROW (inert = std::make_unique<FilmStripKnob> (juce::Image(), parameter));
        EXPECT_EQ (inert->getParameter(), nullptr);
        // Without a parameter, the knob builds an empty menu, opens nothing and can still paint
        // with an empty image.
        EXPECT_EQ (inert->getContextMenu().createMenu().getNumItems(), 0);
        inert->getContextMenu().showMenu(); // opens nothing
        inert->setBounds (0, 0, 10, 10);
        EXPECT_NO_THROW (inert->createComponentSnapshot (inert->getLocalBounds()));
    }
}
