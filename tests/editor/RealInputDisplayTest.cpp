#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "editor/BrasswickAudioProcessorEditor.h"
#include "editor/PreparedNews.h"
#include "editor/PresetFolderFixture.h"
#include "support/FakePlatformServices.h"
#include "support/HostEar.h"
#include "support/gui/DisplayTest.h"
#include "support/gui/RealPointer.h"

// Every control of the editor pressed with the display's own pointer where the user sees it, and
// judged only by what reaches the host, the dialogs and the presets folder: a control whose
// events reach nothing fails its row.
namespace
{
using Kind = FakePlatformServices::Kind;

constexpr float designWidth = 1400.0f;
// As long as a hand holds a button down.
constexpr int holdMs = 150;
// The pointer stays where it was let go a moment, as a hand does, before anything else is judged.
constexpr int releaseMs = 100;
// A pop-up menu takes no choice in its first quarter second, nor one the pointer did not rest on.
constexpr int menuHoverMs = 300;

// Where the window lays out the controls that more than one test presses, in the 1400 x 1080 design.
const juce::Rectangle<int> levelKnobArea { 766, 182, 119, 120 };
const juce::Rectangle<int> presetMenuArea { 475, 12, 450, 54 };
const juce::Rectangle<int> saveButtonArea { 979, 12, 54, 54 };

juce::Component* findNamed (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getName() == name)
            return child;
        if (auto* found = findNamed (*child, name))
            return found;
    }
    return nullptr;
}

// The pop-up menu the user has open, if any.
juce::Component* openMenu()
{
    auto* modal = juce::Component::getCurrentlyModalComponent();
    return modal != nullptr && modal->isShowing() ? modal : nullptr;
}

juce::Component* menuItem (juce::Component& menu, const juce::String& text)
{
    for (auto* item : menu.getChildren())
        if (auto* handler = item->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
            return item;
    return nullptr;
}

enum class Gesture
{
    press,    // press and release where it stands
    dragUp,   // press, move the pointer up, release
    dragDown, // press, move the pointer down, release
};

// What the press asks of the platform: a dialog, answered as the user would, or a web page.
struct Request
{
    Kind kind;
    const char* says;   // found in its title, message or address
    const char* saveAs; // a save chooser's answer, in the presets folder; other dialogs get OK
};
const std::optional<Request> noRequest;

struct Row
{
    const char* control;
    juce::Rectangle<int> area; // where the window lays it out, in the 1400 x 1080 design
    Gesture gesture;
    const char* menuChoice; // the item chosen in the menu that the press opens, or nullptr
    std::optional<Request> request;
    const char* hostHears;   // every notification, joined with ", "; '*' stands for anything
    const char* presetShown; // the preset box's text afterwards; nullptr: as before, with "*" after a knob
    const char* fileAfter;   // a file of the presets folder, "!" before it when it must be gone; or nullptr
};

// The display's pointer and a hand's gestures with it.
struct RealInput : testing::Test
{
    void SetUp() override
    {
        if (! displaytest::haveDisplay())
            GTEST_SKIP() << "no display";
        ASSERT_TRUE (pointer.isAvailable()) << "the display has no test extension";
    }

    void TearDown() override
    {
        if (auto* menu = openMenu())
            menu->exitModalState (0);
        displaytest::pumpFor (20);
    }

    juce::Point<int> onScreen (juce::Component& editor, juce::Point<float> designPoint) const
    {
        const auto scale = (float) editor.getWidth() / designWidth;
        return editor.getScreenPosition() + (designPoint * scale).roundToInt();
    }

    void pressAt (juce::Point<int> screenPoint, Gesture gesture, int hoverMs = 30,
                  displaytest::RealPointer::Button button = displaytest::RealPointer::Button::left)
    {
        pointer.moveTo (screenPoint);
        pointer.pumpFor (hoverMs);
        pointer.press (button);
        pointer.pumpFor (holdMs);
        if (gesture != Gesture::press)
        {
            const auto step = gesture == Gesture::dragUp ? -8 : 8;
            for (int i = 1; i <= 4; ++i)
            {
                pointer.moveTo (screenPoint.translated (0, step * i));
                pointer.pumpFor (30);
            }
        }
        pointer.release (button);
        pointer.pumpFor (releaseMs);
    }

    // Waits for the menu a press opened to hold `itemText`, then chooses that item.
    void chooseFromMenu (const juce::String& itemText)
    {
        juce::Component* item = nullptr;
        ASSERT_TRUE (pointer.pumpUntil (
            [&] { return openMenu() != nullptr && (item = menuItem (*openMenu(), itemText)) != nullptr; }, 2000))
            << "no menu holding " << itemText << " opened";
        // As a hand does: the pointer rests on the item a moment before the press.
        pressAt (item->getScreenBounds().getCentre(), Gesture::press, menuHoverMs);
        EXPECT_TRUE (pointer.pumpUntil ([] { return openMenu() == nullptr; }, 2000)) << "the menu stayed open";
    }

    displaytest::RealPointer pointer;
};

struct DisplayRealInput : RealInput, PresetFolderFixture
{
    void SetUp() override
    {
        RealInput::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;

        addPreset ("A.cvp", 0.1f);
        addPreset ("B.cvp", 0.2f);
        addPreset ("C.cvp", 0.3f);
    }
};
} // namespace

TEST_F (DisplayRealInput, EveryControlAnswersAPressAtItsPlaceOnScreen)
{
    auto fake = std::make_unique<FakePlatformServices>();
    auto& services = *fake;
    BrasswickAudioProcessorEditor editor (*processor, std::move (fake));
    displaytest::DesktopWindow shown (editor, 700, 540);
    ASSERT_TRUE (shown.hasFocus());
    auto* presetBox = dynamic_cast<juce::ComboBox*> (findNamed (editor, "presetMenu"));
    ASSERT_NE (presetBox, nullptr);
    // The window's first update has run before the user's first press.
    pointer.pumpFor (2 * BrasswickAudioProcessorEditor::updateIntervalMs);

    // In order: the knobs first, while every value is its default; the preset bar last, each step
    // going on from where the one before left it.
    const auto press = Gesture::press, up = Gesture::dragUp, down = Gesture::dragDown;
    const auto none = noRequest;
    // clang-format off
    const Row rows[] = {
        // control       design area                gesture menu choice  asks of the platform
        //               host hears                                     preset shown  file afterwards
        { "drive knob",  { 524, 182, 119, 120 },    up,    nullptr,    none,
                         "begin DIST, DIST *, end DIST",                nullptr,      nullptr },
        { "level knob",  levelKnobArea,             up,    nullptr,    none,
                         "begin LEVEL, LEVEL *, end LEVEL",             nullptr,      nullptr },
        { "tone knob",   { 650, 278, 106, 101 },    up,    nullptr,    none,
                         "begin TONELO, TONELO *, end TONELO",          nullptr,      nullptr },
        { "GATE knob",   { 623, 1020, 34, 34 },     up,    nullptr,    none,
                         "begin COMP, COMP *, end COMP",                nullptr,      nullptr },
        { "IN knob",     { 733, 1020, 34, 34 },     up,    nullptr,    none,
                         "begin IGAIN, IGAIN *, end IGAIN",             nullptr,      nullptr },
        { "OUT knob",    { 843, 1020, 34, 34 },     up,    nullptr,    none,
                         "begin OGAIN, OGAIN *, end OGAIN",             nullptr,      nullptr },
        { "MIX knob",    { 953, 1020, 34, 34 },     down,  nullptr,    none,
                         "begin MIX, MIX *, end MIX",                   nullptr,      nullptr },
        { "footswitch",  { 504, 658, 386, 286 },    press, nullptr,    none,
                         "POWER 0.0000",                                nullptr,      nullptr },
        { "HQ",          { 259, 10, 54, 54 },       press, nullptr,    none,
                         "HQ 1.0000",                                   nullptr,      nullptr },
        { "TO AMP",      { 353, 1020, 34, 34 },     press, nullptr,    none,
                         "OUTAMP 1.0000",                               nullptr,      nullptr },
        { "circuit menu", { 445, 1020, 120, 34 },   press, "Verrant",  none,
                         "MODS 0.6364",                                 nullptr,      nullptr },
        { "logo",        { 20, 20, 206, 58 },       press, "Visit Corvane Website",
                         Request { Kind::webPage, "https://corvane.audio/", nullptr },
                         "",                                            nullptr,      nullptr },
        { "preset menu", presetMenuArea,            press, "B",        none,
                         "*LEVEL 0.2000*",                              "B",          nullptr },
        { "next",        { 925, 12, 54, 54 },       press, nullptr,    none,
                         "*LEVEL 0.3000*",                              "C",          nullptr },
        { "previous",    { 421, 12, 54, 54 },       press, nullptr,    none,
                         "*LEVEL 0.2000*",                              "B",          nullptr },
        { "randomise",   { 313, 12, 54, 54 },       press, nullptr,    none,
                         "LEVEL *, TONELO *, DIST *, MODS *, OUTAMP *", "B*",         nullptr },
        { "reset",       { 367, 12, 54, 54 },       press, nullptr,    Request { Kind::confirm, "reload B", nullptr },
                         "*LEVEL 0.2000*",                              "B",          nullptr },
        { "save",        saveButtonArea,            press, nullptr,    Request { Kind::saveFile, "Save Preset", "D" },
                         "",                                            "D",          "D.cvp" },
        { "delete",      { 1033, 12, 54, 54 },      press, nullptr,    Request { Kind::confirm, "delete D?", nullptr },
                         "*LEVEL 0.3000*",                              "C",          "!D.cvp" },
    };
    // clang-format on

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.control);
        HostEar ear (*processor);
        const auto requestsBefore = services.requests.size();
        const auto shownBefore = presetBox->getText();
        const bool knob = row.gesture != Gesture::press;

        pressAt (onScreen (editor, row.area.toFloat().getCentre()), row.gesture);

        if (row.menuChoice != nullptr)
        {
            chooseFromMenu (row.menuChoice);
            if (HasFatalFailure())
                return;
        }

        if (row.request.has_value())
        {
            ASSERT_TRUE (pointer.pumpUntil ([&] { return services.requests.size() > requestsBefore; }, 2000))
                << "nothing was asked of the platform";
            const auto& request = services.requests.back();
            EXPECT_EQ (request.kind, row.request->kind);
            const auto said = request.title + " | " + request.message + " | " + request.address;
            EXPECT_TRUE (said.contains (row.request->says)) << said;
            if (request.kind == Kind::saveFile)
            {
                ASSERT_TRUE (services.answerChooser (presets.folder.getChildFile (row.request->saveAs)));
            }
            else if (request.kind == Kind::confirm)
            {
                ASSERT_TRUE (services.answerConfirm (true));
            }
        }

        const auto heardAsExpected = [&] {
            return juce::String (row.hostHears).isEmpty() ? ear.heard.isEmpty()
                                                          : ear.all().matchesWildcard (row.hostHears, false);
        };
        EXPECT_TRUE (pointer.pumpUntil (heardAsExpected, 2000)) << "the host heard: " << ear.all();
        // A few ticks of the editor's update later, nothing more has reached the host.
        pointer.pumpFor (150);
        EXPECT_TRUE (heardAsExpected()) << "the host heard: " << ear.all();
        EXPECT_EQ (ear.count ("begin "), knob ? 1 : 0) << ear.all();
        EXPECT_EQ (ear.count ("end "), knob ? 1 : 0) << ear.all();
        // Only the HQ button switches HQ: loading, randomising and the rest leave it alone.
        EXPECT_EQ (ear.count ("HQ "), juce::String (row.hostHears).startsWith ("HQ ") ? 1 : 0) << ear.all();

        EXPECT_EQ (services.requests.size(), requestsBefore + (row.request.has_value() ? 1u : 0u));

        if (row.presetShown != nullptr)
        {
            EXPECT_EQ (presetBox->getText(), row.presetShown);
            EXPECT_EQ (processor->getCurrentPresetName(), juce::String (row.presetShown).trimCharactersAtEnd ("*"));
        }
        else
        {
            // A knob turned marks the preset modified; nothing else here touches the mark.
            EXPECT_EQ (presetBox->getText(), knob ? shownBefore.trimCharactersAtEnd ("*") + "*" : shownBefore);
        }

        if (row.fileAfter != nullptr)
        {
            const auto mustBeGone = row.fileAfter[0] == '!';
            const auto file = presets.folder.getChildFile (row.fileAfter + (mustBeGone ? 1 : 0));
            EXPECT_EQ (file.existsAsFile(), ! mustBeGone) << file.getFullPathName();
        }
    }

    EXPECT_TRUE (displaytest::writeScreenshot (displaytest::withWindowsOver (editor), "real-input-after-every-control.png"));
}

namespace
{
// An editor over a processor on a fresh base folder, whose presets folder does not exist yet.
struct DisplayRealInputOnAFreshInstall : RealInput
{
    void SetUp() override
    {
        RealInput::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE (presetsFolder.isAChildOf (fresh.base.folder));
        ASSERT_FALSE (presetsFolder.exists());
    }

    void press (juce::Component& editor, juce::Rectangle<int> designArea, Gesture gesture = Gesture::press)
    {
        pressAt (onScreen (editor, designArea.toFloat().getCentre()), gesture);
    }

    float level() const { return fresh->parameter (levelIndex).getValue(); }

    IsolatedProcessor fresh;
    const juce::File presetsFolder { fresh->settings->presetsPath };
};
} // namespace

TEST_F (DisplayRealInputOnAFreshInstall, SavedPresetsLandInThePresetsFolderAndLoadFromTheMenu)
{
    auto fake = std::make_unique<FakePlatformServices>();
    auto& services = *fake;
    BrasswickAudioProcessorEditor editor (*fresh, std::move (fake));
    displaytest::DesktopWindow shown (editor, 700, 540);
    ASSERT_TRUE (shown.hasFocus());
    auto* presetBox = dynamic_cast<juce::ComboBox*> (findNamed (editor, "presetMenu"));
    ASSERT_NE (presetBox, nullptr);
    pointer.pumpFor (2 * BrasswickAudioProcessorEditor::updateIntervalMs);
    EXPECT_EQ (presetBox->getText(), "Default");

    // Turns the level knob, saves, and answers the chooser with a name in the folder it opens in.
    const auto turnAndSave = [&] (Gesture turn, const juce::String& typed)
    {
        press (editor, levelKnobArea, turn);
        const auto requestsBefore = services.requests.size();
        press (editor, saveButtonArea);
        ASSERT_TRUE (pointer.pumpUntil ([&] { return services.requests.size() > requestsBefore; }, 2000));
        const auto start = services.requests.back().file;
        ASSERT_EQ (services.requests.back().kind, Kind::saveFile);
        ASSERT_TRUE (
            services.answerChooser ((start.isDirectory() ? start : start.getParentDirectory()).getChildFile (typed)));
        EXPECT_TRUE (pointer.pumpUntil ([&] { return presetBox->getText() == typed; }, 2000)) << presetBox->getText();
    };

    turnAndSave (Gesture::dragUp, "First");
    ASSERT_FALSE (HasFatalFailure());
    EXPECT_EQ (services.requests.back().file.getFullPathName(), presetsFolder.getFullPathName())
        << "the chooser opens inside the presets folder";
    EXPECT_TRUE (presetsFolder.isDirectory());
    EXPECT_TRUE (presetsFolder.getChildFile ("First.cvp").existsAsFile());
    const auto firstLevel = level();

    turnAndSave (Gesture::dragDown, "Second");
    ASSERT_FALSE (HasFatalFailure());
    EXPECT_TRUE (presetsFolder.getChildFile ("Second.cvp").existsAsFile());
    ASSERT_NE (level(), firstLevel);

    // The menu lists the first one, and choosing it loads it.
    press (editor, presetMenuArea);
    chooseFromMenu ("First");
    EXPECT_TRUE (pointer.pumpUntil ([&] { return presetBox->getText() == "First"; }, 2000)) << presetBox->getText();
    EXPECT_EQ (fresh->getCurrentPresetName(), "First");
    EXPECT_EQ (level(), firstLevel);
    EXPECT_EQ (services.count (Kind::notify), 0);
}

namespace
{
template <typename ComponentType>
ComponentType* findFirst (juce::Component& parent, const std::function<bool (ComponentType&)>& wanted = {})
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<ComponentType*> (child); found != nullptr && (! wanted || wanted (*found)))
            return found;
        if (auto* found = findFirst<ComponentType> (*child, wanted))
            return found;
    }
    return nullptr;
}
} // namespace

// The framework's own chooser, which the editor uses where the desktop offers none.
TEST_F (DisplayRealInputOnAFreshInstall, TheFrameworksChooserOpensInsideThePresetsFolder)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the desktop's own chooser would open";

    BrasswickAudioProcessorEditor editor (*fresh);
    displaytest::DesktopWindow shown (editor, 700, 540);
    ASSERT_TRUE (shown.hasFocus());
    auto* presetBox = dynamic_cast<juce::ComboBox*> (findNamed (editor, "presetMenu"));
    ASSERT_NE (presetBox, nullptr);
    pointer.pumpFor (2 * BrasswickAudioProcessorEditor::updateIntervalMs);

    press (editor, saveButtonArea);
    juce::FileChooserDialogBox* dialog = nullptr;
    ASSERT_TRUE (pointer.pumpUntil (
        [&]
        {
            dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
            return dialog != nullptr && dialog->isShowing();
        },
        2000));
    auto* browser = findFirst<juce::FileBrowserComponent> (*dialog);
    auto* nameBox = browser != nullptr ? findFirst<juce::TextEditor> (*browser) : nullptr;
    ASSERT_NE (nameBox, nullptr);
    EXPECT_EQ (browser->getRoot().getFullPathName(), presetsFolder.getFullPathName());
    EXPECT_EQ (nameBox->getText(), "") << "no name proposed";

    // The name as typed, then the chooser's own button pressed.
    browser->setFileName ("First");
    auto* saveButton =
        findFirst<juce::TextButton> (*dialog, [] (juce::TextButton& b) { return b.getButtonText() == "Save"; });
    ASSERT_NE (saveButton, nullptr);
    ASSERT_TRUE (pointer.pumpUntil ([&] { return saveButton->isEnabled(); }, 2000)) << "the name did not reach the chooser";
    pressAt (saveButton->getScreenBounds().getCentre(), Gesture::press);

    EXPECT_TRUE (pointer.pumpUntil ([&] { return presetBox->getText() == "First"; }, 2000)) << presetBox->getText();
    EXPECT_TRUE (presetsFolder.getChildFile ("First.cvp").existsAsFile());
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

namespace
{
enum class Closing
{
    escape,
    choice,
    clickOutside,
};

const char* describe (Closing closing)
{
    switch (closing)
    {
        case Closing::escape:
            return "Escape";
        case Closing::choice:
            return "a choice";
        case Closing::clickOutside:
            return "a click outside";
    }
    return "";
}

struct PopupRow
{
    const char* control;
    juce::Rectangle<int> area; // where the window lays it out, in the 1400 x 1080 design
    displaytest::RealPointer::Button button;
    const char* choice;             // an item of its menu that harms nothing
    std::optional<Kind> choiceAsks; // what choosing it asks of the platform, each time
};

// Background between the input meter and the pedal: a click here reaches no control.
const juce::Point<float> emptySpot { 300.0f, 600.0f };
const juce::Rectangle<int> newsBellArea { 1067, 0, 80, 80 };
// A quick click, as a hand makes one after another: held this long, and let go this long.
constexpr int quickClickMs = 40;
} // namespace

// A pop-up opens on every click, whatever closed the one before: each control that opens one is
// clicked and its menu closed three times in a row, with each way of closing a menu.
TEST_F (DisplayRealInput, EveryPopUpOpensOnEveryClickWhateverClosedTheLastOne)
{
    processor->newsfeedEnabled = true;
    prepareNews (*processor, processor.base.folder, { newsEntry (1, "Summer sale", false) });

    auto fake = std::make_unique<FakePlatformServices>();
    auto& services = *fake;
    BrasswickAudioProcessorEditor editor (*processor, std::move (fake));
    displaytest::DesktopWindow shown (editor, 700, 540);
    ASSERT_TRUE (shown.hasFocus());
    pointer.pumpFor (2 * BrasswickAudioProcessorEditor::updateIntervalMs);
    HostEar ear (*processor);

    const auto left = displaytest::RealPointer::Button::left, right = displaytest::RealPointer::Button::right;
    // clang-format off
    const PopupRow rows[] = {
        // control       design area             button  harmless choice          what it asks for
        { "preset menu", presetMenuArea,         left,   "Open presets folder",   Kind::revealFolder },
        { "circuit menu", { 445, 1020, 120, 34 }, left,  "Default",               std::nullopt },
        { "logo",        { 20, 20, 206, 58 },    left,   "Visit Corvane Website", Kind::webPage },
        { "level knob",  levelKnobArea,          right,  "Unlock All",            std::nullopt },
        { "GATE knob",   { 623, 1020, 34, 34 },  right,  "Unlock All",            std::nullopt },
        { "news bell",   newsBellArea,           left,   "Summer sale",           Kind::webPage },
    };
    // clang-format on
    const Closing closings[] = { Closing::escape, Closing::choice, Closing::clickOutside };
    constexpr int rounds = 3;

    const auto click = [this] (juce::Point<int> screenPoint, displaytest::RealPointer::Button button, int restMs)
    {
        pointer.moveTo (screenPoint);
        pointer.pumpFor (restMs);
        pointer.press (button);
        pointer.pumpFor (quickClickMs);
        pointer.release (button);
        pointer.pumpFor (quickClickMs);
    };

    for (const auto& row : rows)
    {
        for (const auto closing : closings)
        {
            for (int round = 1; round <= rounds; ++round)
            {
                SCOPED_TRACE (juce::String (row.control) + ", closed by " + describe (closing) + ", round "
                              + juce::String (round));
                const auto requestsBefore = services.requests.size();

                click (onScreen (editor, row.area.toFloat().getCentre()), row.button, 20);
                juce::Component* item = nullptr;
                const auto opened = pointer.pumpUntil (
                    [&] { return openMenu() != nullptr && (item = menuItem (*openMenu(), row.choice)) != nullptr; }, 2000);
                if (! opened)
                {
                    ADD_FAILURE() << "no menu holding \"" << row.choice << "\" opened";
                    break;
                }
                juce::Component::SafePointer<juce::Component> menu (openMenu());

                switch (closing)
                {
                    case Closing::escape:
                        pointer.tapEscape();
                        break;
                    case Closing::choice:
                        // As a hand does: the pointer rests on the item a moment before the press.
                        click (item->getScreenBounds().getCentre(), left, menuHoverMs);
                        break;
                    case Closing::clickOutside:
                        click (onScreen (editor, emptySpot), left, 20);
                        break;
                }

                // Its window gone, and no other menu in its place. (Not asked whether it shows while
                // waiting: that reads the display's reports off the connection, and a wait that asked
                // over and over would never see the key or click dispatched.)
                ASSERT_TRUE (pointer.pumpUntil ([&] { return menu == nullptr; }, 2000)) << "the menu stayed open";
                EXPECT_EQ (openMenu(), nullptr);
                EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

                const auto asks = closing == Closing::choice && row.choiceAsks.has_value();
                EXPECT_TRUE (pointer.pumpUntil (
                    [&] { return services.requests.size() == requestsBefore + (asks ? 1u : 0u); }, asks ? 2000 : 0));
                if (asks && services.requests.size() > requestsBefore)
                {
                    EXPECT_EQ (services.requests.back().kind, *row.choiceAsks);
                }
            }
        }
    }

    // Opening and closing menus, and these choices, change no parameter.
    EXPECT_TRUE (ear.heard.isEmpty()) << ear.all();
    EXPECT_EQ (services.count (Kind::notify), 0);
}

// Two instances of the plug-in in one host: the menus of one come and go, and so does its
// editor, while a menu of the other stays open.
TEST_F (DisplayRealInput, OneEditorsPopUpsComingAndGoingLeaveAnotherEditorsMenuOpen)
{
    IsolatedProcessor otherProcessor;
    otherProcessor->settings->presetsPath = processor->settings->presetsPath;

    BrasswickAudioProcessorEditor editor (*processor, std::make_unique<FakePlatformServices>());
    displaytest::DesktopWindow shown (editor, 700, 540);
    ASSERT_TRUE (shown.hasFocus());
    auto other = std::make_unique<BrasswickAudioProcessorEditor> (*otherProcessor, std::make_unique<FakePlatformServices>());
    auto otherShown = std::make_unique<displaytest::DesktopWindow> (*other, 466, 360);
    other->setTopLeftPosition (editor.getScreenBounds().getRight() + 50, editor.getScreenY());
    pointer.pumpFor (2 * BrasswickAudioProcessorEditor::updateIntervalMs);

    const auto openedHolding = [this] (const char* itemText) {
        return pointer.pumpUntil ([&] { return openMenu() != nullptr && menuItem (*openMenu(), itemText) != nullptr; },
                                  2000);
    };

    // The other editor's preset menu, used once and closed.
    pressAt (onScreen (*other, presetMenuArea.toFloat().getCentre()), Gesture::press);
    ASSERT_TRUE (openedHolding ("Open presets folder"));
    {
        juce::Component::SafePointer<juce::Component> menu (openMenu());
        pointer.tapEscape();
        // Its window gone (asked so for the reason given in the test above).
        ASSERT_TRUE (pointer.pumpUntil ([&] { return menu == nullptr; }, 2000));
    }

    // Open again; a context click on this editor's knob closes it, and its result arrives while
    // the knob's menu is open.
    pressAt (onScreen (*other, presetMenuArea.toFloat().getCentre()), Gesture::press);
    ASSERT_TRUE (openedHolding ("Open presets folder"));
    pressAt (onScreen (editor, levelKnobArea.toFloat().getCentre()), Gesture::press, 30,
             displaytest::RealPointer::Button::right);
    ASSERT_TRUE (openedHolding ("Lock parameter"));
    juce::Component::SafePointer<juce::Component> knobMenu (openMenu());
    pointer.pumpFor (200);
    EXPECT_EQ (openMenu(), knobMenu.getComponent()) << "the other editor's result closed this menu";

    // The host closes the other editor.
    otherShown.reset();
    other.reset();
    pointer.pumpFor (200);
    EXPECT_EQ (openMenu(), knobMenu.getComponent()) << "the other editor closing closed this menu";

    pointer.tapEscape();
    EXPECT_TRUE (pointer.pumpUntil ([&] { return knobMenu == nullptr; }, 2000));
}

namespace
{
// What of a pointer's clicks reaches one component: its double-clicks, and the time between its
// last two presses.
struct ClicksHeard : juce::MouseListener
{
    explicit ClicksHeard (juce::Component& c)
        : component (c)
    {
        component.addMouseListener (this, false);
    }
    ~ClicksHeard() override { component.removeMouseListener (this); }

    void mouseDown (const juce::MouseEvent& e) override
    {
        previousPress = lastPress;
        lastPress = e.eventTime;
    }
    void mouseDoubleClick (const juce::MouseEvent&) override { ++doubleClicks; }

    juce::int64 msBetweenLastPresses() const { return (lastPress - previousPress).inMilliseconds(); }

    juce::Component& component;
    int doubleClicks = 0;
    juce::Time previousPress, lastPress;

    JUCE_DECLARE_NON_COPYABLE (ClicksHeard)
};

// The knob under a point of the screen, or nullptr.
juce::Slider* knobAt (juce::Point<int> screenPoint)
{
    for (auto* c = juce::Desktop::getInstance().findComponentAt (screenPoint); c != nullptr; c = c->getParentComponent())
        if (auto* knob = dynamic_cast<juce::Slider*> (c))
            return knob;
    return nullptr;
}
} // namespace

// Two context clicks in quick succession make a double-click, which otherwise returns a knob to
// its default: a turned knob, clicked so, keeps its value and the host hears nothing.
TEST_F (DisplayRealInput, QuickContextClicksOpenTheMenuAndLeaveATurnedKnobAlone)
{
    BrasswickAudioProcessorEditor editor (*processor, std::make_unique<FakePlatformServices>());
    displaytest::DesktopWindow shown (editor, 700, 540);
    ASSERT_TRUE (shown.hasFocus());
    pointer.pumpFor (2 * BrasswickAudioProcessorEditor::updateIntervalMs);

    const struct
    {
        const char* knob;
        juce::Rectangle<int> area;
        int parameterIndex;
    } knobs[] = {
        { "level knob", levelKnobArea, levelIndex },
        { "GATE knob", { 623, 1020, 34, 34 }, gateIndex },
    };

    for (const auto& knob : knobs)
    {
        SCOPED_TRACE (knob.knob);
        const auto centre = onScreen (editor, knob.area.toFloat().getCentre());
        auto& parameter = processor->parameter (knob.parameterIndex);
        pressAt (centre, Gesture::dragUp);
        const auto turned = parameter.getValue();
        ASSERT_GT (std::abs (turned - parameter.getDefaultValue()), 0.01f);
        HostEar ear (*processor);
        auto* knobThere = knobAt (centre);
        ASSERT_NE (knobThere, nullptr) << "no knob under the pointer";
        ClicksHeard heard (*knobThere);

        for (int click = 1; click <= 2; ++click)
        {
            pointer.moveTo (centre);
            pointer.press (displaytest::RealPointer::Button::right);
            pointer.release (displaytest::RealPointer::Button::right);
            ASSERT_TRUE (pointer.pumpUntil (
                [] { return openMenu() != nullptr && menuItem (*openMenu(), "Lock parameter") != nullptr; }, 2000));
            juce::Component::SafePointer<juce::Component> menu (openMenu());
            pointer.tapEscape();
            ASSERT_TRUE (pointer.pumpUntil ([&] { return menu == nullptr; }, 2000));
        }

        // Otherwise the knob never saw what it must ignore, and its value proves nothing.
        EXPECT_EQ (heard.doubleClicks, 1) << heard.msBetweenLastPresses() << " ms between the presses, double-click time "
                                          << juce::MouseEvent::getDoubleClickTimeout() << " ms";

        pointer.pumpFor (2 * BrasswickAudioProcessorEditor::updateIntervalMs);
        EXPECT_EQ (parameter.getValue(), turned) << "not written at all";
        EXPECT_TRUE (ear.heard.isEmpty()) << ear.all();
    }
}
