/*
 * Exercises the plugin editor end to end: each test builds an isolated processor and opens an
 * editor on it through EditorOn, which hands the editor a FakePlatformServices that records every
 * dialog, link and folder request. The tests then check sizing, persistence through host state and
 * the settings file, child layout, colours, meters, the circuit menu and the sharing of pre-scaled
 * pictures. Size checks go through sizeOf and onRatio, and corner drags go through dragCorner,
 * which feeds the resize corner the same down, drag and up events the framework would. Several
 * tests close an editor by ending its scope, because the size is written out when the editor goes
 * away.
 */
#include <gtest/gtest.h>

#include "editor/BrasswickAudioProcessorEditor.h"
#include "engine/dsp/CircuitNames.h"
#include "support/FakePlatformServices.h"
#include "support/TestEnvironment.h"
#include "support/gui/ControlTestSupport.h"
#include "support/gui/DisplayTest.h"
#include "support/gui/GuiTestSupport.h"

namespace
{
using Size = EditorSizeRules::Size;

// Packs a component's current width and height into the editor's own size type, so a size compares
// with EXPECT_EQ in one step.
Size sizeOf (const juce::Component& c) { return { c.getWidth(), c.getHeight() }; }

// An editor on an isolated processor, with the recording services.
struct EditorOn
{
    // The raw pointer is kept before ownership moves into the editor, so tests can still read the
    // recorded requests; it is valid only while editor lives.
    explicit EditorOn (BrasswickAudioProcessor& p)
    {
        auto fake = std::make_unique<FakePlatformServices>();
        services = fake.get();
        editor = std::make_unique<BrasswickAudioProcessorEditor> (p, std::move (fake));
    }

    // Lets tests write editor->setSize and the like as if EditorOn were the editor pointer itself.
    BrasswickAudioProcessorEditor* operator->() const { return editor.get(); }
    // The window inside the editor holds the controls; the layout, colour and meter tests read its
    // members.
    QV_Plugin_Window& window() const { return editor->getWindow(); }

    FakePlatformServices* services = nullptr;
    std::unique_ptr<BrasswickAudioProcessorEditor> editor;
};

void dragCorner (BrasswickAudioProcessorEditor& editor, juce::Point<float> by)
{
    // Through the component's public handlers, as the framework calls them.
    juce::Component& corner = editor.getResizeCorner();
    // All three events share this start point and downTime, so the corner sees one continuous
    // gesture that ends at start + by.
    const juce::Point<float> start { 10.0f, 10.0f };
    const auto downTime = juce::Time::getCurrentTime();
    corner.mouseDown (controltest::dragEvent (corner, {}, start, start, downTime));
    corner.mouseDrag (controltest::dragEvent (corner, {}, start, start + by, downTime));
    corner.mouseUp (controltest::dragEvent (corner, {}, start, start + by, downTime));
}

bool onRatio (Size s)
{
    // A size counts as on the ratio when either side is within one pixel of what the other side
    // gives, e.g. for 466x360 either 360 times the ratio is within 1 of 466 or 466 divided by it
    // is within 1 of 360, which tolerates rounding of whichever side the editor derived.
    return std::abs (s.width - s.height * EditorSizeRules::aspectRatio) < 1.0
        || std::abs (s.height - s.width / EditorSizeRules::aspectRatio) < 1.0;
}

// Another instance on the same base folder sees the settings file this one wrote.
std::unique_ptr<BrasswickAudioProcessor> processorOn (const juce::File& base)
{
    return std::make_unique<BrasswickAudioProcessor> (isolatedEnvironment (base));
}
} // namespace

TEST (PluginEditor, OpensAtTheDefaultSizeWithTheWindowScaledByWidth)
{
    IsolatedProcessor p;
    EditorOn editor (*p);

    // The editor is 700x540 while its window is laid out at 1400x1080 and scaled by 0.5, so every
    // design coordinate is twice an on-screen pixel. The corner fills the bottom-right 20x20 (680
    // = 700 - 20, 520 = 540 - 20) and is fully transparent, so it takes drags without being drawn.
    EXPECT_EQ (sizeOf (*editor.editor), (Size { 700, 540 }));
    EXPECT_EQ (editor.window().getBounds(), juce::Rectangle<int> (0, 0, 1400, 1080));
    EXPECT_EQ (editor.window().getTransform(), juce::AffineTransform::scale (0.5f));
    EXPECT_EQ (editor->getResizeCorner().getBounds(), juce::Rectangle<int> (680, 520, 20, 20));
    EXPECT_EQ (editor->getResizeCorner().getAlpha(), 0.0f);
    // The processor must also report that it provides an editor, which hosts check before asking
    // for one.
    EXPECT_TRUE (p->hasEditor());
}

TEST (PluginEditor, CornerDragsStayWithinTheLimitsOnTheRatio)
{
    struct Case
    {
        juce::Point<float> by;
        Size expected;
    };
    // Both drags start from 700x540: by (-300, -460) asks for 400x80 and ends at the smallest
    // size, 466x360; by (1700, 1540) asks for 2400x2080 and ends at the largest, 1050x810.
    for (const auto& c : { Case { { -300.0f, -460.0f }, { 466, 360 } }, Case { { 1700.0f, 1540.0f }, { 1050, 810 } } })
    {
        SCOPED_TRACE (c.by.toString());
        IsolatedProcessor p;
        EditorOn editor (*p);

        dragCorner (*editor.editor, c.by);

        const auto size = sizeOf (*editor.editor);
        // The tolerance of 1 allows the one-pixel rounding that keeping the ratio may force on
        // either side.
        EXPECT_NEAR (size.width, c.expected.width, 1);
        EXPECT_NEAR (size.height, c.expected.height, 1);
        EXPECT_TRUE (onRatio (size));
        // The window's scale follows the width alone: 1050 / 1400 gives 0.75, and 466 / 1400 about
        // 0.333.
        EXPECT_EQ (editor.window().getTransform(), juce::AffineTransform::scale ((float) size.width / 1400.0f));
        // The dragged size must reach the processor's atomic width and height as well, not only
        // the component.
        EXPECT_EQ (p->newCurrentWidth.load(), size.width);
        EXPECT_EQ (p->newCurrentHeight.load(), size.height);

        // A double-click restores the default size at the same place.
        editor->setTopLeftPosition (30, 40);
        auto& corner = editor->getResizeCorner();
        // The double-click must bring back 700x540 while keeping the top-left at the (30, 40) set
        // just before.
        corner.mouseDoubleClick (controltest::mouseEvent (corner, {}));
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (30, 40, 700, 540));
    }
}

TEST (PluginEditor, SizeTravelsWithTheHostState)
{
    // The inner scopes order the steps: the editor closes before getStateInformation, and the
    // first processor is gone before the second reads the block, so the size reaches the second
    // processor through the state block.
    juce::MemoryBlock state;
    {
        IsolatedProcessor p;
        {
            EditorOn editor (*p);
            editor->setSize (1050, 810);
        }
        p->getStateInformation (state);
    }

    IsolatedProcessor restored;
    // The state is restored before the editor opens, so the new editor takes 1050x810 as its
    // opening size.
    restored->setStateInformation (state.getData(), (int) state.getSize());
    EditorOn editor (*restored);
    EXPECT_EQ (sizeOf (*editor.editor), (Size { 1050, 810 }));
}

TEST (PluginEditor, SavedSizeComesFromTheSettingsFileOfAnyLaterInstance)
{
    // The first processor marks the size as saved and writes its settings file before its editor
    // opens; the editor, set to 466x360, closes with the scope, and a new processor on the same
    // folder must read both the flag and the size back.
    TemporaryFolder base;
    {
        auto first = processorOn (base.folder);
        first->settings->guiSizeSaved = true;
        writeSettingsFile (*first->settings);
        EditorOn editor (*first);
        editor->setSize (466, 360);
    }

    auto later = processorOn (base.folder);
    ASSERT_TRUE (later->settings->guiSizeSaved);
    EditorOn editor (*later);
    EXPECT_EQ (sizeOf (*editor.editor), (Size { 466, 360 }));
}

TEST (PluginEditor, OpeningSizesOutsideTheLimitsAreRejected)
{
    struct Case
    {
        Size saved;
        Size processorSize;
        Size expected;
    };
    // In each case the saved size wins if it is within the limits, otherwise the processor's size,
    // otherwise 700x540. The last case shows how tight the limits are: 466x359 is one pixel short
    // of the minimum height and 1051x810 one pixel past the maximum width, so both fall back to
    // the default.
    const Case cases[] = {
        { { 960, 540 }, { 700, 540 }, { 960, 540 } },   // within the limits though off the ratio: as it is
        { { 0, 0 }, { 1050, 810 }, { 1050, 810 } },     // the processor's size instead
        { { -5, 400 }, { 700, 540 }, { 700, 540 } },
        { { 100000, 80000 }, { 0, 0 }, { 700, 540 } }, // neither: the default
        { { 466, 359 }, { 1051, 810 }, { 700, 540 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.saved.width) + "x" + juce::String (c.saved.height));
        IsolatedProcessor p;
        p->settings->guiSizeSaved = true;
        p->settings->savedWidth = c.saved.width;
        p->settings->savedHeight = c.saved.height;
        // The processor's size is set before the editor opens, because the editor reads it when
        // choosing its first size.
        p->newCurrentWidth = c.processorSize.width;
        p->newCurrentHeight = c.processorSize.height;

        EditorOn editor (*p);
        EXPECT_EQ (sizeOf (*editor.editor), c.expected);
        // Whichever size wins, the scale is its width over 1400, e.g. 960 / 1400 for the first
        // case.
        EXPECT_EQ (editor.window().getTransform(), juce::AffineTransform::scale ((float) c.expected.width / 1400.0f));
    }
}

TEST (PluginEditor, ClosingWritesOnlyTheSizeAndKeepsAnotherInstancesSettings)
{
    // Three processors share one folder: first writes the file with the size flag, second then
    // writes its own newsfeedDisabled change, and only after that does first's editor close. The
    // third processor must see both values, so the write on closing has to keep second's change
    // instead of writing first's older settings over it.
    TemporaryFolder base;
    auto first = processorOn (base.folder);
    first->settings->guiSizeSaved = true;
    writeSettingsFile (*first->settings);

    auto second = processorOn (base.folder);
    ASSERT_FALSE (second->settings->newsfeedDisabled);
    second->settings->newsfeedDisabled = true;
    writeSettingsFile (*second->settings);

    {
        EditorOn editor (*first);
        editor->setSize (1050, 810);
    }

    auto third = processorOn (base.folder);
    EXPECT_TRUE (third->settings->newsfeedDisabled);
    EXPECT_EQ (third->settings->savedWidth, 1050);
    EXPECT_EQ (third->settings->savedHeight, 810);
}

// A newer version's settings file stays that version's through an editor closing here.
TEST (PluginEditor, ClosingKeepsANewerVersionsSettingsFile)
{
    TemporaryFolder base;
    // The file is written by hand with settingsVersion 4, a themeName attribute and a MIDI_MAP
    // child; after an editor closes here, all three must still be in the file next to the new
    // size.
    const auto file = base.folder.getChildFile ("Corvane/Settings/Tallowfen.cvs");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<CRVPLG_1649693497_Plugin_Settings pluginName=\"Tallowfen\" settingsVersion=\"4\""
                                       " guiSizeSaved=\"1\" savedWidth=\"700\" savedHeight=\"540\" themeName=\"Dark\">"
                                       "<MIDI_MAP cc=\"7\"/></CRVPLG_1649693497_Plugin_Settings>"));

    {
        auto p = processorOn (base.folder);
        EditorOn editor (*p);
        editor->setSize (1050, 810);
    }

    const auto written = juce::parseXML (file);
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getStringAttribute ("settingsVersion"), "4");
    EXPECT_EQ (written->getStringAttribute ("themeName"), "Dark");
    ASSERT_NE (written->getChildByName ("MIDI_MAP"), nullptr);
    EXPECT_EQ (written->getChildByName ("MIDI_MAP")->getStringAttribute ("cc"), "7");

    auto later = processorOn (base.folder);
    // The later processor still reports version 4 while reading the new size of 1050x810.
    EXPECT_EQ (later->settings->fileSettingsVersion, 4);
    EXPECT_EQ (later->settings->savedWidth, 1050);
    EXPECT_EQ (later->settings->savedHeight, 810);
}

TEST (PluginEditor, EveryChildAtItsDesignPosition)
{
    IsolatedProcessor p;
    p->newsfeedEnabled = true; // placed only when news are on; nothing is fetched here
    EditorOn editor (*p);
    auto& w = editor.window();
    // Calling resized directly lays the children out at the window's 1400x1080 design size, which
    // every expected rectangle uses.
    w.resized();

    // Rectangles are in design pixels. The preset bar is a row of 54-wide cells around the
    // 450-wide menu: HQ at 259, rand at 313, reset at 367 and prev at 421, the menu from 475 to
    // 925, then next, save and delete at 925, 979 and 1033.
    const std::pair<juce::Component*, juce::Rectangle<int>> expected[] = {
        { &w.aboutOverlay, { 0, 0, 1400, 1080 } },
        { &w.logoMenu, { 20, 20, 206, 58 } },
        { &w.presetMenu, { 475, 12, 450, 54 } },
        { w.prevButton.get(), { 421, 12, 54, 54 } },
        { w.nextButton.get(), { 925, 12, 54, 54 } },
        { w.saveButton.get(), { 979, 12, 54, 54 } },
        { w.delButton.get(), { 1033, 12, 54, 54 } },
        { w.resetButton.get(), { 367, 12, 54, 54 } },
        { w.randButton.get(), { 313, 12, 54, 54 } },
        { w.hqButton.get(), { 259, 10, 54, 54 } },
        { w.newsFeed.get(), { 1067, 0, 80, 80 } },
        { &w.versionLabel, { 452, 50, 496, 54 } },
        { &w.pedalImageView, { 452, 112, 497, 856 } },
        { w.driveKnob.get(), { 524, 182, 119, 120 } },
        { w.levelKnob.get(), { 766, 182, 119, 120 } },
        { w.toneKnob.get(), { 650, 278, 106, 101 } },
        { w.powerLed.get(), { 684, 160, 36, 36 } },
        { w.footswitch.get(), { 504, 658, 386, 286 } },
        { &w.inLabel, { 696, 990, 110, 24 } },
        { w.inKnob.get(), { 733, 1020, 34, 34 } },
        { &w.gateLabel, { 586, 990, 110, 24 } },
        { w.gateKnob.get(), { 623, 1020, 34, 34 } },
        { &w.typeLabel, { 451, 990, 110, 24 } },
        { &w.circuitMenu, { 445, 1020, 120, 34 } },
        { &w.toAmpLabel, { 316, 990, 110, 24 } },
        { w.toAmpButton.get(), { 353, 1020, 34, 34 } },
        { &w.outLabel, { 806, 990, 110, 24 } },
        { w.outKnob.get(), { 843, 1020, 34, 34 } },
        { &w.mixLabel, { 916, 990, 110, 24 } },
        { w.mixKnob.get(), { 953, 1020, 34, 34 } },
        { &w.inputMeter, { 140, 110, 40, 800 } },
        { &w.outputMeter, { 1230, 110, 40, 800 } },
    };
    for (const auto& [child, bounds] : expected)
    {
        SCOPED_TRACE (child->getName() + " " + child->getComponentID());
        // Each child must sit directly on the window, so these bounds are in the window's own
        // coordinates.
        EXPECT_EQ (child->getParentComponent(), &w);
        EXPECT_EQ (child->getBounds(), bounds);
    }

    // Back to front as the user sees them; the about box covers everything but the knobs' own
    // always-on-top bubbles and entry boxes, which are hidden while it is shown.
    for (int i = w.getIndexOfChildComponent (&w.aboutOverlay) + 1; i < w.getNumChildComponents(); ++i)
        EXPECT_TRUE (w.getChildComponent (i)->isAlwaysOnTop());
    // The preset menu sits behind the version label in the child order; their rectangles overlap
    // between y 50 and 66.
    EXPECT_LT (w.getIndexOfChildComponent (&w.presetMenu), w.getIndexOfChildComponent (&w.versionLabel));
    // The overlay spans the whole window yet starts hidden.
    EXPECT_FALSE (w.aboutOverlay.isVisible());
}

TEST (PluginEditor, ControlsTakeTheirClicksThroughTheVersionLabel)
{
    IsolatedProcessor p;
    EditorOn editor (*p);
    auto& w = editor.window();

    // hitAt probes the control's centre x at 8 px below the version label's top, y 58 for the
    // label at 50, a point inside both the label and the preset row; the control or one of its
    // children must receive the hit.
    const auto hitAt = [&w] (juce::Component& control)
    {
        auto* hit = w.getComponentAt (control.getBounds().getCentre().withY (w.versionLabel.getY() + 8));
        return hit == &control || control.isParentOf (hit);
    };
    EXPECT_TRUE (hitAt (w.presetMenu));
    EXPECT_TRUE (hitAt (*w.prevButton));
    EXPECT_TRUE (hitAt (*w.nextButton));
    EXPECT_EQ (w.versionLabel.getText(), " - v1.2.1");
}

TEST (PluginEditor, BellIsHiddenWithNewsOff)
{
    IsolatedProcessor p;
    // An isolated processor starts with news off, which this test relies on.
    ASSERT_FALSE (p->newsfeedEnabled);
    EditorOn editor (*p);
    EXPECT_FALSE (editor.window().newsFeed->isVisible());
}

TEST (PluginEditor, CircuitMenuOpensOnTheRequestedCircuitWithoutChangingIt)
{
    IsolatedProcessor p;
    // A normalised 7/11 on the twelve-item choice selects index 7, which the menu shows as id 8,
    // since ids are the index plus 1.
    p->circuitParameter->setValueNotifyingHost (7.0f / 11.0f);
    const auto before = p->circuitParameter->getValue();
    EditorOn editor (*p);
    auto& menu = editor.window().circuitMenu;

    EXPECT_EQ (menu.getSelectedId(), 8);
    EXPECT_EQ (menu.getText(), "Verrant");
    // Only the circuit menu steps through its items on the mouse wheel.
    EXPECT_TRUE (menu.getWheelStepsItems());
    EXPECT_FALSE (editor.window().logoMenu.getWheelStepsItems());
    // Opening the editor and selecting the item must send no value back to the parameter.
    EXPECT_EQ (p->circuitParameter->getValue(), before);
}

TEST (PluginEditor, CircuitMenuNamesEveryCircuitAsTheEngineDoes)
{
    IsolatedProcessor p;
    EditorOn editor (*p);
    auto& menu = editor.window().circuitMenu;

    // "Default" first, then by name ignoring case; an item's id is its circuit index + 1.
    const struct
    {
        const char* text;
        int id;
    } expected[] = {
        { "Default", 1 },    { "316 Mod", 7 },   { "Bronco", 2 },    { "Brown", 3 },  { "BSM", 6 },  { "Flat", 9 },
        { "Quibb LED", 10 }, { "Quibb MR", 12 }, { "Quibb OP", 11 }, { "Stinky", 4 }, { "Tube", 5 }, { "Verrant", 8 },
    };
    // The counts must match before the loop reads expected by the menu's item positions.
    ASSERT_EQ (menu.getNumItems(), (int) std::size (expected));

    for (int i = 0; i < menu.getNumItems(); ++i)
    {
        const auto& item = expected[i];
        SCOPED_TRACE (item.text);
        EXPECT_EQ (menu.getItemText (i), item.text);
        EXPECT_EQ (menu.getItemId (i), item.id);

        // Picked from the pop-up: the engine requests the circuit of that name.
        corvane::QV_ComboBox::popupMenuFinishedCallback (item.id, &menu);
        // The request may only arrive through the message loop, so messages are pumped for up to
        // 2000 ms until requestedCircuit equals the id minus one, e.g. 6 for "316 Mod".
        EXPECT_TRUE (displaytest::pumpUntil ([&] { return p->requestedCircuit.load() == item.id - 1; }, 2000));
        EXPECT_EQ (p->circuitParameter->getCurrentValueAsText(), item.text);
        // The same index looks up the engine's own name table, so the menu text, the parameter
        // text and the engine's name must all agree.
        EXPECT_STREQ (tallowfen::circuitNames[(size_t) p->requestedCircuit.load()], item.text);
    }
}

// Every colour the window gives its look-and-feel and its controls, against the theme: cream
// 0xfff0e9de and dark grey 0xff3f3f3f, mostly at alpha 0xf2, and dim cream 0xccaba69e.
TEST (PluginEditor, WindowColoursAreTheThemes)
{
    IsolatedProcessor p;
    EditorOn editor (*p);
    auto& w = editor.window();
    // none is a default-constructed colour, fully transparent, used where a control must draw no
    // frame or fill.
    const juce::Colour cream (guitest::cream), creamF2 (guitest::creamF2), greyF2 (guitest::darkGreyF2),
        dimCream (0xccaba69e), none;

    const std::pair<int, juce::Colour> lookAndFeelColours[] = {
        { juce::PopupMenu::highlightedBackgroundColourId, cream },
        { juce::PopupMenu::highlightedTextColourId, greyF2 },
        { juce::PopupMenu::backgroundColourId, greyF2 },
        { juce::PopupMenu::textColourId, cream },
        { juce::PopupMenu::headerTextColourId, cream },
        { juce::BubbleComponent::backgroundColourId, greyF2 },
        { juce::BubbleComponent::outlineColourId, creamF2 },
        { juce::TooltipWindow::textColourId, creamF2 },
        { juce::TextEditor::highlightColourId, juce::Colour (0xffdedddd) },
        { juce::TextEditor::outlineColourId, juce::Colour (0xff313030) },
        { juce::CaretComponent::caretColourId, juce::Colour (0xffdedddd) },
        { juce::Slider::textBoxBackgroundColourId, greyF2 },
        { juce::Slider::textBoxOutlineColourId, creamF2 },
        { juce::Slider::textBoxHighlightColourId, creamF2 },
        { juce::Slider::textBoxTextColourId, creamF2 },
        { juce::TextEditor::textColourId, creamF2 },
    };
    for (const auto& [id, colour] : lookAndFeelColours)
    {
        SCOPED_TRACE (juce::String::toHexString (id));
        // Each colour is looked up on the window's own look-and-feel; a mismatch is traced by its
        // id in hex.
        EXPECT_EQ (w.lookAndFeel->findColour (id), colour);
    }

    using Meter = foleys::LevelMeterLookAndFeel;
    const std::tuple<const char*, juce::Colour, juce::Colour> controlColours[] = {
        { "IN caption", w.inLabel.findColour (juce::Label::textColourId), cream },
        { "GATE caption", w.gateLabel.findColour (juce::Label::textColourId), cream },
        { "TYPE caption", w.typeLabel.findColour (juce::Label::textColourId), cream },
        { "TO AMP caption", w.toAmpLabel.findColour (juce::Label::textColourId), cream },
        { "version", w.versionLabel.findColour (juce::Label::textColourId), cream },
        { "logo menu text", w.logoMenu.findColour (juce::ComboBox::textColourId), cream },
        { "logo menu frame", w.logoMenu.findColour (juce::ComboBox::outlineColourId), none },
        { "preset menu text", w.presetMenu.findColour (juce::ComboBox::textColourId), cream },
        { "preset menu frame", w.presetMenu.findColour (juce::ComboBox::outlineColourId), none },
        { "circuit menu text", w.circuitMenu.findColour (juce::ComboBox::textColourId), cream },
        { "circuit menu frame", w.circuitMenu.findColour (juce::ComboBox::outlineColourId), cream },
        { "circuit menu body", w.circuitMenu.findColour (juce::ComboBox::backgroundColourId), none },
        { "preset bar glyph", w.saveButton->findColour (juce::TextButton::textColourOffId), cream },
        { "HQ on", w.hqButton->findColour (juce::TextButton::textColourOnId), cream },
        { "HQ off", w.hqButton->findColour (juce::TextButton::textColourOffId), cream.withAlpha ((juce::uint8) 0x80) },
        { "small knob disc", w.mixKnob->findColour (juce::Slider::backgroundColourId), dimCream },
        { "small knob value", w.mixKnob->findColour (juce::Slider::rotarySliderFillColourId), cream },
        { "TO AMP off", w.toAmpButton->findColour (juce::TextButton::buttonColourId), dimCream },
        { "TO AMP on", w.toAmpButton->findColour (juce::TextButton::buttonOnColourId), cream },
        { "news bell", w.newsFeed->glyphColour, cream },
        { "meter background", w.meterLookAndFeel.findColour (Meter::backgroundColourId), none },
        { "meter low", w.meterLookAndFeel.findColour (Meter::barLowColourId), juce::Colour (0xff25a82c) },
        { "meter middle", w.meterLookAndFeel.findColour (Meter::barMiddleColourId), juce::Colour (0xffd5b841) },
        { "meter top", w.meterLookAndFeel.findColour (Meter::barTopColourId), juce::Colour (0xffa82825) },
    };
    // Each tuple holds the colour already read from the control, so this loop only compares it
    // with the theme colour and names the control on failure.
    for (const auto& [what, actual, colour] : controlColours)
    {
        SCOPED_TRACE (what);
        EXPECT_EQ (actual, colour);
    }
}

TEST (PluginEditor, MetersFollowTheProcessorsSources)
{
    IsolatedProcessor p;
    EditorOn editor (*p);
    auto& meter = editor.window().inputMeter;
    // The meters must point at the processor's own sources, not at copies of them.
    EXPECT_EQ (meter.getMeterSource(), &p->inputMeterSource);
    EXPECT_EQ (editor.window().outputMeter.getMeterSource(), &p->outputMeterSource);

    // The source is sized for two channels before any block is measured, and the first refresh
    // records where a silent lane's RMS bar starts.
    p->inputMeterSource.resize (2, 1);
    meter.refresh();
    const auto silentTop = meter.getView().lanes[0].rmsTop;

    juce::AudioBuffer<float> loud (2, 256);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (loud.getWritePointer (ch), 0.5f, 256);
    p->inputMeterSource.measureBlock (loud);

    // After a block of constant 0.5 on both channels, refresh reports a change and rmsTop is
    // smaller than when silent.
    EXPECT_TRUE (meter.refresh());
    EXPECT_LT (meter.getView().lanes[0].rmsTop, silentTop);
    EXPECT_FALSE (meter.refresh()); // nothing moved, nothing repainted
}

TEST (PluginEditor, SettingsAndLinksGoThroughTheInjectedServices)
{
    IsolatedProcessor p;
    EditorOn editor (*p);
    auto& w = editor.window();

    // The window holds the very services object the editor was given.
    EXPECT_EQ (&w.services, editor.services);
    EXPECT_TRUE (editor.services->requests.empty()); // building the editor asks nothing

    // A link must go out as one web-page request that carries the address unchanged.
    w.newsFeed->openLink ("https://corvane.audio/news/1");
    ASSERT_EQ (editor.services->count (FakePlatformServices::Kind::webPage), 1);
    EXPECT_EQ (editor.services->requests.back().address, "https://corvane.audio/news/1");

    // The preset bar's dialogs are asked of the same services, owned by the window.
    w.presetBar.save();
    ASSERT_EQ (editor.services->count (FakePlatformServices::Kind::saveFile), 1);
    EXPECT_EQ (editor.services->requests.back().owner.getComponent(), &w);
    // The pending chooser is answered with an empty File before the editor goes.
    EXPECT_TRUE (editor.services->answerChooser (juce::File()));
}

// The whole editor as a user sees it at the three menu sizes, for a look at the pictures.
TEST (PluginEditor, ScreenshotsAtTheThreeSizes)
{
    IsolatedProcessor p;
    p->newsfeedEnabled = true;
    EditorOn editor (*p);
    auto& bell = *editor.window().newsFeed;
    // The bell is made visible with a badge of 3, so the pictures show it as it looks with unread
    // news.
    bell.setVisible (true);
    bell.badge.count = 3;

    // Some level on the meters, as while playing.
    p->inputMeterSource.resize (2, 1);
    p->outputMeterSource.resize (2, 1);
    juce::AudioBuffer<float> block (2, 256);
    // The left channel is a sine of amplitude 0.3 and the right one 0.2; the output meter then
    // measures the same block raised by 1.8, to 0.54 and 0.36, so it reads higher than the input.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            block.setSample (ch, i, (ch == 0 ? 0.3f : 0.2f) * std::sin ((float) i * 0.2f));
    p->inputMeterSource.measureBlock (block);
    block.applyGain (1.8f);
    p->outputMeterSource.measureBlock (block);
    editor.window().inputMeter.refresh();
    editor.window().outputMeter.refresh();
    // The timer callback is run once by hand, so whatever it updates is current before the
    // snapshots.
    editor->timerCallback();

    const auto folder = juce::File (TALLOWFEN_SCREENSHOT_DIR);
    ASSERT_TRUE (folder.createDirectory());
    for (const auto size : { Size { 466, 360 }, Size { 700, 540 }, Size { 1050, 810 } })
    {
        editor->setSize (size.width, size.height);
        const auto picture = editor->createComponentSnapshot (editor->getLocalBounds());
        ASSERT_EQ (picture.getWidth(), size.width);

        // The background covers the whole editor.
        EXPECT_EQ (picture.getPixelAt (size.width - 2, size.height - 2).getAlpha(), 255);

        const auto file = folder.getChildFile ("editor_" + juce::String (size.width) + "x" + juce::String (size.height) + ".png");
        // The old picture is deleted first, because a FileOutputStream on an existing file appends
        // to it.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
    }
}

// The pictures are resampled once per size: after a resize the window must paint from copies of
// the new size, exactly as an editor opened at that size does.
TEST (PluginEditor, PaintsAfterAResizeAsAnEditorOpenedAtTheNewSize)
{
    // Copies are counted for the whole process, so this test measures them as a difference from
    // the count it started with.
    const auto before = corvane::PrescaledImage::numCopiesInProcess();
    juce::Image resizedPicture;
    {
        IsolatedProcessor p;
        EditorOn editor (*p);
        editor->timerCallback();
        ASSERT_EQ (sizeOf (*editor.editor), (Size { 700, 540 }));
        // The first snapshot paints at 700x540 and makes the background copy at that size; after
        // setSize, the next paint must make a 1050x810 copy.
        editor->createComponentSnapshot (editor->getLocalBounds());
        EXPECT_EQ (editor.window().backgroundArt.getCopy (editor.window().backgroundImage).getBounds(),
                   juce::Rectangle<int> (0, 0, 700, 540));

        editor->setSize (1050, 810);
        resizedPicture = editor->createComponentSnapshot (editor->getLocalBounds());
        EXPECT_EQ (editor.window().backgroundArt.getCopy (editor.window().backgroundImage).getBounds(),
                   juce::Rectangle<int> (0, 0, 1050, 810));
    }
    // Gone with the editor, so the next one resamples afresh.
    EXPECT_EQ (corvane::PrescaledImage::numCopiesInProcess(), before);

    // A fresh editor set to 1050x810 before it first paints must give a picture equal, pixel for
    // pixel, to the resized one.
    IsolatedProcessor p;
    EditorOn editor (*p);
    editor->setSize (1050, 810);
    editor->timerCallback();
    EXPECT_TRUE (guitest::imagesEqual (editor->createComponentSnapshot (editor->getLocalBounds()), resizedPicture));
}

TEST (PluginEditor, EditorsOfOneSizeShareTheirPictures)
{
    const auto before = corvane::PrescaledImage::numCopiesInProcess();
    IsolatedProcessor p1, p2;
    EditorOn first (*p1), second (*p2);

    first->createComponentSnapshot (first->getLocalBounds());
    const auto held = corvane::PrescaledImage::numCopiesInProcess() - before;
    EXPECT_GE (held, 3); // background, pedal, footswitch

    // A second editor at the same size adds no copies, and both backgrounds point at the same
    // pixel data.
    second->createComponentSnapshot (second->getLocalBounds());
    EXPECT_EQ (corvane::PrescaledImage::numCopiesInProcess() - before, held);
    auto& w1 = first.window();
    auto& w2 = second.window();
    EXPECT_EQ (w1.backgroundArt.getCopy (w1.backgroundImage).getPixelData(),
               w2.backgroundArt.getCopy (w2.backgroundImage).getPixelData());

    // Another size is another set, and the first size stays while an editor shows it.
    second->setSize (1050, 810);
    second->createComponentSnapshot (second->getLocalBounds());
    // Resizing the second editor adds a whole second set, 2 * held in all, while the first editor
    // keeps the 700x540 set, so the two backgrounds' pixel data now differ.
    EXPECT_EQ (corvane::PrescaledImage::numCopiesInProcess() - before, 2 * held);
    EXPECT_NE (w1.backgroundArt.getCopy (w1.backgroundImage).getPixelData(),
               w2.backgroundArt.getCopy (w2.backgroundImage).getPixelData());
}
