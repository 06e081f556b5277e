/*
 * Drives the controls in real desktop windows with a live message loop. Each test builds one or
 * two Instance editors and puts them on the desktop through displaytest::DesktopWindow. It then
 * sends synthetic mouse and key events and pumps messages until a pop-up menu, typed-entry box or
 * parameter flag reaches the expected state. Open pop-ups are found through the modal component
 * stack, so a menu left open would disturb the next test; TearDown dismisses all active menus and
 * waits for that stack to empty. Tests are skipped when no display is available, and some save PNG
 * screenshots of open pop-ups.
 */
#include <BinaryData.h>
#include <gtest/gtest.h>

#include "controls/FilmStripKnob.h"
#include "controls/Palette.h"
#include "controls/pluginLookAndFeel.h"
#include "controls/QV_ColorKnob.h"
#include "controls/QV_ComboBox.h"
#include "controls/QV_TextButton.h"
#include "engine/ParameterTable.h"
#include "support/gui/ControlTestSupport.h"
#include "support/gui/DisplayTest.h"
#include "support/gui/GuiTestSupport.h"

using namespace controltest;

// Real windows and real pop-up menus: these run only on a display (tests/support/run-with-display.sh).
namespace
{
// One plug-in instance's editor: the 1400 x 1080 design window scaled into the editor's size,
// holding a drive knob, an IN knob and a circuit menu.
struct Instance
{
    // The top-level editor paints the background image over its whole area and hosts the
    // fixed-size design window, which it scales to its own width.
    struct Editor : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.drawImage (juce::ImageCache::getFromMemory (BinaryData::background_png, BinaryData::background_pngSize),
                         getLocalBounds().toFloat());
        }
        void resized() override
        {
            window.setBounds (0, 0, 1400, 1080);
            // The factor comes from the width alone, so the height follows at 1080 times the same
            // factor. A 700-wide editor gives 0.5 and a 700 x 540 window, and a 466-wide editor
            // gives about 0.333 and about 360, matching the DesktopWindow sizes below.
            window.setTransform (juce::AffineTransform::scale (static_cast<float> (getWidth()) / 1400.0f));
        }

        // All controls are placed here in 1400 x 1080 design coordinates, and the tests expect
        // their pop-ups to be attached here too.
        juce::Component window;
    };

    Instance()
    {
        auto& window = editor.window;
        // The palette colours go into the look-and-feel before the window or any control is given
        // it.
        corvane::palette::applyWindowColours (look);
        window.setLookAndFeel (&look);
        editor.addAndMakeVisible (window);

        // The constructor body runs after every member is built, so the processor's parameter
        // table already exists here.
        const auto& parameters = processor->getParameters();
        drive = std::make_unique<corvane::FilmStripKnob> (
            juce::ImageCache::getFromMemory (BinaryData::knob_drive_png, BinaryData::knob_drive_pngSize),
            parameters[distIndex]);
        window.addAndMakeVisible (*drive);
        drive->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        drive->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // The value bubble and typed-entry box are attached to the design window rather than to
        // the knob.
        drive->enablePopups (&window);
        drive->setLookAndFeel (&look);
        drive->setRange (0.0, 1.0);
        // Starts at 0.5 without notifying, so driveEvents starts empty; later tests check that
        // both still hold after clicks and typed text.
        drive->setValue (0.5, juce::dontSendNotification);
        // Without this, a context click reaches the slider as an ordinary press instead of opening
        // the knob's menu.
        drive->contextMenuEnabled = true;
        drive->addListener (&driveEvents);
        drive->setBounds (524, 182, 119, 120);

        in = std::make_unique<corvane::QV_ColorKnob> (corvane::palette::smallKnobDisc, corvane::palette::smallKnobValue,
                                                      parameters[inputGainIndex]);
        window.addAndMakeVisible (*in);
        in->setRange (0.0, 1.0);
        in->setBounds (733, 1020, 34, 34);

        circuit = std::make_unique<corvane::QV_ComboBox>();
        circuit->setName ("circuitMenu");
        circuit->setLookAndFeel (&look);
        // The background and arrow button are transparent so the painted background shows through
        // behind the cream outline and text.
        for (const auto id : { juce::ComboBox::backgroundColourId, juce::ComboBox::buttonColourId })
            circuit->setColour (id, juce::Colours::transparentBlack);
        circuit->setColour (juce::ComboBox::outlineColourId, juce::Colour (guitest::cream));
        circuit->setColour (juce::ComboBox::textColourId, juce::Colour (guitest::cream));
        // Twelve items with ids 1 to 12; the pop-up height check in the first test depends on this
        // count.
        for (int id = 1; id <= 12; ++id)
            circuit->addItem ("Circuit " + juce::String (id), id);
        // Id 1 is selected silently, and the first test expects it to survive a pop-up closed with
        // Escape.
        circuit->setSelectedId (1, juce::dontSendNotification);
        circuit->setWheelStepsItems (true);
        window.addAndMakeVisible (*circuit);
        circuit->setBounds (500, 1020, 120, 34);
    }

    // The controls go first, while the window and look-and-feel they use still exist. Then the
    // window drops its look-and-feel, and the editor leaves the desktop.
    ~Instance()
    {
        drive.reset();
        in.reset();
        circuit.reset();
        editor.window.setLookAndFeel (nullptr);  // the controls are gone: nothing draws with it any more
        editor.removeFromDesktop();
    }

    // Only a right-button press is sent, with no release. That is enough for the knob's context
    // menu to open.
    void rightClick (juce::Component& control)
    {
        control.mouseDown (mouseEvent (control, juce::ModifierKeys::rightButtonModifier));
    }

    // Declaration order matters: the processor must exist before the constructor reads its
    // parameters, and look is destroyed after editor, so the window never outlives the
    // look-and-feel it points at.
    IsolatedProcessor processor;
    pluginLookAndFeel look;
    Editor editor;
    std::unique_ptr<corvane::FilmStripKnob> drive;
    std::unique_ptr<corvane::QV_ColorKnob> in;
    std::unique_ptr<corvane::QV_ComboBox> circuit;
    SliderEvents driveEvents;
};

juce::Component* openMenuWindow()
{
    // The most recently entered modal component, which is the open pop-up menu while one is
    // showing; null when nothing is modal.
    return juce::Component::getCurrentlyModalComponent();
}

// A click on the combo box, and its pop-up once it is open (null when it does not open).
juce::Component* clickOpen (corvane::QV_ComboBox& box)
{
    // A full left click: a press, then a release with no buttons held.
    box.mouseDown (mouseEvent (box, juce::ModifierKeys::leftButtonModifier));
    box.mouseUp (mouseEvent (box, {}));
    // Waits up to 2000 ms for the box to report its own pop-up; on timeout the caller gets null
    // and its ASSERT_NE stops the test.
    if (! displaytest::pumpUntil ([&box] { return box.isOwnPopupOpen(); }, 2000))
        return nullptr;
    return openMenuWindow();
}

bool noMenuOpen()
{
    // True once nothing at all is modal, not just once menus are gone.
    return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0;
}

void saveScreenshot (juce::Component& component, const juce::String& name)
{
    // The folder is set at build time and created when missing.
    const auto folder = juce::File (TALLOWFEN_SCREENSHOT_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile (name);
    // The old file is deleted first because juce::FileOutputStream would otherwise append to an
    // existing file.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    // Snapshots the whole component, including the scaled window and any pop-up attached to it.
    juce::PNGImageFormat().writeImageToStream (component.createComponentSnapshot (component.getLocalBounds()), stream);
}

struct DisplayControls : ::testing::Test
{
    void SetUp() override
    {
        if (! displaytest::haveDisplay())
            GTEST_SKIP() << "needs a display: run through tests/support/run-with-display.sh";
    }

    void TearDown() override
    {
        // Closes any menu a test left open, for example after a failed assertion ended it early.
        // It waits up to a second so the next test starts with an empty modal stack.
        juce::PopupMenu::dismissAllActiveMenus();
        displaytest::pumpUntil (noMenuOpen, 1000);
    }
};
} // namespace

TEST_F (DisplayControls, CircuitMenuPopupOpensInsideTheWindowAndCloses)
{
    Instance a;
    // At 700 x 540 the design window is drawn at half scale.
    displaytest::DesktopWindow desktop (a.editor, 700, 540);
    ASSERT_TRUE (desktop.hasFocus());

    auto& box = *a.circuit;
    auto* menu = clickOpen (box);
    ASSERT_NE (menu, nullptr);
    // The menu is a child of the design window, not a separate desktop window.
    EXPECT_EQ (menu->getParentComponent(), &a.editor.window);
    // Menu bounds are in the window's coordinates and must lie entirely within its 1400 x 1080
    // area.
    EXPECT_TRUE (a.editor.window.getLocalBounds().contains (menu->getBounds()));
    EXPECT_GE (menu->getWidth(), box.getWidth());
    // A short pump lets the open menu paint before the snapshot.
    displaytest::pumpFor (50);
    saveScreenshot (a.editor, "controls-circuit-menu-open.png");

    menu->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (displaytest::pumpUntil (noMenuOpen, 1000));
    // Escape closed the menu without choosing, so id 1 stays selected.
    EXPECT_EQ (box.getSelectedId(), 1);

    // With room below, the pop-up opens downwards in one column of 45-unit rows.
    box.setTopLeftPosition (640, 100);
    box.showPopup();
    ASSERT_TRUE (box.isOwnPopupOpen());
    menu = openMenuWindow();
    // Allows one unit of overlap with the box's bottom edge.
    EXPECT_GE (menu->getY(), box.getBottom() - 1);
    EXPECT_GE (menu->getHeight(), 12 * 45);
    // Between 540 and 585 units: room for twelve rows plus borders but not a thirteenth row.
    EXPECT_LT (menu->getHeight(), 13 * 45);

    // Two steps down and Return choose the second item.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The choice is applied through the message loop, hence the wait for id 2.
    EXPECT_TRUE (displaytest::pumpUntil ([&box] { return box.getSelectedId() == 2; }, 2000));
    EXPECT_TRUE (displaytest::pumpUntil (noMenuOpen, 1000));
    EXPECT_FALSE (box.isOwnPopupOpen());

    // Opened again and closed by the box: the selection stays.
    box.showPopup();
    ASSERT_TRUE (box.isOwnPopupOpen());
    // The box closes its own pop-up without choosing an item.
    box.dismissOwnPopup();
    EXPECT_TRUE (displaytest::pumpUntil (noMenuOpen, 1000));
    EXPECT_EQ (box.getSelectedId(), 2);
}

TEST_F (DisplayControls, ClosingOneInstanceLeavesAnotherInstancesMenuOpen)
{
    Instance a;
    // B lives on the heap so it can be destroyed in the middle of the test while A stays.
    auto b = std::make_unique<Instance>();
    displaytest::DesktopWindow desktopA (a.editor, 700, 540);
    ASSERT_TRUE (desktopA.hasFocus());
    {
        // B's desktop window closes at the end of this block, before B itself is destroyed.
        displaytest::DesktopWindow desktopB (b->editor, 466, 360);

        // The user works in A; B's window merely stays open beside it until its host closes it.
        ASSERT_TRUE (desktopA.takeFocus());
        // A control-click is a context click on a film-strip knob.
        a.drive->mouseDown (mouseEvent (*a.drive, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier));
        ASSERT_TRUE (displaytest::pumpUntil ([&a] { return a.drive->getContextMenu().isMenuOpen(); }, 2000));

        // The click began no gesture and moved nothing.
        EXPECT_TRUE (a.driveEvents.events.empty());
        EXPECT_DOUBLE_EQ (a.drive->getValue(), 0.5);

        // B's controls are destroyed one at a time while A's menu is open, and the 100 ms pump
        // lets any deferred dismissal run before the check.
        b->drive.reset();
        b->in.reset();
        b->circuit.reset();
        displaytest::pumpFor (100);
        EXPECT_TRUE (a.drive->getContextMenu().isMenuOpen());
    }
    // Then B's editor, look-and-feel and processor go, with the same expectation for A's menu.
    b.reset();
    displaytest::pumpFor (100);
    EXPECT_TRUE (a.drive->getContextMenu().isMenuOpen());

    // The knob that opened the menu closes it when it goes.
    a.drive.reset();
    EXPECT_TRUE (displaytest::pumpUntil (noMenuOpen, 1000));
}

// A text button opens no menu, so going away it closes none, even right after its own press.
TEST_F (DisplayControls, ATextButtonGoingAwayLeavesAnotherControlsMenuOpen)
{
    Instance a;
    displaytest::DesktopWindow desktop (a.editor, 700, 540);
    ASSERT_TRUE (desktop.hasFocus());

    auto& box = *a.circuit;
    auto* menu = clickOpen (box);
    ASSERT_NE (menu, nullptr);

    {
        // The button's window is never put on the desktop; window and button are destroyed at the
        // end of this block.
        juce::Component otherWindow;
        QV_TextButton button (juce::Colour (guitest::cream), juce::Colour (guitest::cream));
        otherWindow.addAndMakeVisible (button);
        button.setBounds (0, 0, 54, 54);
        button.setClickingTogglesState (true);
        // triggerClick posts its click to the message queue, so the toggle only flips after the
        // pump.
        button.triggerClick();
        displaytest::pumpFor (50);
        ASSERT_TRUE (button.getToggleState());
    }
    displaytest::pumpFor (100);

    EXPECT_TRUE (box.isOwnPopupOpen());
    // The same pop-up is still the top modal component, not a new or reopened one.
    EXPECT_EQ (openMenuWindow(), menu);
}

TEST_F (DisplayControls, LockMenuChoiceTogglesTheLock)
{
    Instance a;
    displaytest::DesktopWindow desktop (a.editor, 700, 540);
    ASSERT_TRUE (desktop.hasFocus());
    // The parameter behind the IN knob, whose atomic lock flags the menu choices change.
    auto& parameter = *a.in->getParameter();

    // Two rounds through the same menu item: the first must lock the parameter and the second
    // unlock it.
    for (const auto expected : { true, false })
    {
        a.rightClick (*a.in);
        ASSERT_TRUE (displaytest::pumpUntil ([&a] { return a.in->getContextMenu().isMenuOpen(); }, 2000));
        auto* menu = openMenuWindow();
        ASSERT_NE (menu, nullptr);
        // The knob's context menu also attaches to the design window.
        EXPECT_EQ (menu->getParentComponent(), &a.editor.window);

        if (expected)
        {
            displaytest::pumpFor (50);
            saveScreenshot (a.editor, "controls-lock-menu-open.png");
        }

        // The header takes no highlight: the first step lands on "Lock parameter".
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // The choice takes effect through the message loop, so the test waits for the flag.
        EXPECT_TRUE (displaytest::pumpUntil ([&] { return parameter.locked.load() == expected; }, 2000));
        EXPECT_TRUE (displaytest::pumpUntil (noMenuOpen, 1000));
    }

    // Escape leaves both flags alone.
    a.rightClick (*a.in);
    ASSERT_TRUE (displaytest::pumpUntil ([&a] { return a.in->getContextMenu().isMenuOpen(); }, 2000));
    openMenuWindow()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (displaytest::pumpUntil (noMenuOpen, 1000));
    EXPECT_FALSE (parameter.locked.load());
    EXPECT_FALSE (parameter.unlockAllRequested.load());
}

TEST_F (DisplayControls, TypedEntryClosesWhenTheKnobTakesTheFocus)
{
    Instance a;
    displaytest::DesktopWindow desktop (a.editor, 700, 540);
    ASSERT_TRUE (desktop.hasFocus());

    auto& knob = *a.drive;
    // The knob owns its typed-entry box before it is opened, so a reference can be taken now.
    auto& box = *knob.getValueEditor();
    // Shift with a double-click opens the typed-entry box.
    knob.mouseDoubleClick (mouseEvent (knob, juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier));
    ASSERT_TRUE (displaytest::pumpUntil ([&box] { return box.hasKeyboardFocus (false); }, 2000));
    // The whole value text starts highlighted, so typing replaces it.
    EXPECT_EQ (box.getHighlightedText(), "50.0 %");
    displaytest::pumpFor (50);
    saveScreenshot (a.editor, "controls-typed-entry-open.png");

    // The text is changed but never confirmed. Moving the focus to the knob must close the box and
    // drop it, leaving the value and gesture log untouched.
    box.setText ("75", false);
    knob.grabKeyboardFocus();
    EXPECT_TRUE (displaytest::pumpUntil ([&box] { return ! box.isVisible(); }, 2000));
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.5);
    EXPECT_TRUE (a.driveEvents.events.empty());
}
