/*
 * Tests the context menu shared by the film-strip and colour knobs: a header naming the parameter,
 * a separator, a lock item ticked by the parameter's lock flag, and an Unlock All item, plus how a
 * chosen result changes the lock flags. linesOf builds a fresh menu each time, so a lock set just
 * before shows in the tick. The result handler is static and takes the menu pointer, so tests call
 * it directly or through a modal callback.
 */
#include <gtest/gtest.h>

#include "controls/FilmStripKnob.h"
#include "controls/QV_ColorKnob.h"
#include "engine/ParameterTable.h"
#include "support/gui/ControlTestSupport.h"

using corvane::QV_ControlContextualMenu;

namespace
{
// One flattened menu item, holding the fields the tests compare.
struct MenuLine
{
    juce::String text;
    int id;
    bool header, separator, ticked, enabled;
};

std::vector<MenuLine> linesOf (QV_ControlContextualMenu& menu)
{
    std::vector<MenuLine> lines;
    // createMenu is called on each use, so the lines reflect the parameter's current state.
    auto popup = menu.createMenu();

    // Walks the items of the top-level menu in order.
    for (juce::PopupMenu::MenuItemIterator it (popup); it.next();)
    {
        const auto& item = it.getItem();
        lines.push_back ({ item.text, item.itemID, item.isSectionHeader, item.isSeparator, item.isTicked, item.isEnabled });
    }

    return lines;
}

QV_FloatParameterBase& parameterAt (IsolatedProcessor& processor, int index)
{
    // The parameters at these indices are QV_FloatParameterBase, which holds the lock flags.
    return *dynamic_cast<QV_FloatParameterBase*> (processor->getParameters()[index]);
}
} // namespace

TEST (ControlContextualMenu, NamesTheParameterAndTicksTheLock)
{
    IsolatedProcessor processor;
    const auto strip = controltest::numberedFilmStrip (128, 4, 4);
    corvane::FilmStripKnob drive (strip, processor->getParameters()[distIndex]);
    corvane::QV_ColorKnob gate (juce::Colours::grey, juce::Colours::white, processor->getParameters()[gateIndex]);
    corvane::QV_ColorKnob in (juce::Colours::grey, juce::Colours::white, processor->getParameters()[inputGainIndex]);

    // One film-strip knob and two colour knobs, each with the header text its parameter should
    // give.
    const struct { QV_ControlContextualMenu& menu; QV_FloatParameterBase& parameter; const char* header; } cases[] = {
        { drive.getContextMenu(), parameterAt (processor, distIndex), "Parameter: Dist" },
        { gate.getContextMenu(), parameterAt (processor, gateIndex), "Parameter: Noise Gate" },
        { in.getContextMenu(), parameterAt (processor, inputGainIndex), "Parameter: Input Gain" },
    };

    for (const auto& c : cases)
    {
        for (const auto locked : { false, true })
        {
            // Set directly on the parameter; the menu reads it when built.
            c.parameter.locked = locked;
            const auto lines = linesOf (c.menu);

            ASSERT_EQ (lines.size(), 4u);
            EXPECT_TRUE (lines[0].header);
            EXPECT_EQ (lines[0].text, c.header);
            EXPECT_TRUE (lines[1].separator);
            EXPECT_EQ (lines[2].text, "Lock parameter");
            EXPECT_EQ (lines[2].id, QV_ControlContextualMenu::lockParameterId);
            // The tick follows the flag, while Unlock All is never ticked.
            EXPECT_EQ (lines[2].ticked, locked);
            EXPECT_TRUE (lines[2].enabled);
            EXPECT_EQ (lines[3].text, "Unlock All");
            EXPECT_EQ (lines[3].id, QV_ControlContextualMenu::unlockAllId);
            EXPECT_FALSE (lines[3].ticked);
            EXPECT_TRUE (lines[3].enabled);
        }
    }
}

TEST (ControlContextualMenu, ChoicesSetTheLockFlagsOnly)
{
    IsolatedProcessor processor;
    auto& parameter = parameterAt (processor, distIndex);
    QV_ControlContextualMenu menu (&parameter);

    const struct { bool lockedBefore; int result; bool lockedAfter; bool unlockAllAfter; } cases[] = {
        { false, 1, true, false },  { true, 1, false, false }, { false, 2, false, true }, { true, 2, true, true },
        { true, 0, true, false },   { false, 0, false, false }, { false, 3, false, false }, { true, -1, true, false },
    };

    // Result 1 toggles the lock, 2 requests unlock-all without touching the lock, and 0, 3 or -1
    // change neither.
    for (const auto& c : cases)
    {
        parameter.locked = c.lockedBefore;
        // Cleared each case so an earlier result 2 does not carry over.
        parameter.unlockAllRequested = false;
        const auto valueBefore = parameter.getValue();

        QV_ControlContextualMenu::popupMenuFinishedCallback (c.result, &menu);

        EXPECT_EQ (parameter.locked.load(), c.lockedAfter) << c.result;
        EXPECT_EQ (parameter.unlockAllRequested.load(), c.unlockAllAfter) << c.result;
        // No choice changes the parameter's value.
        EXPECT_EQ (parameter.getValue(), valueBefore);
    }

    // Twice "Lock parameter" is where it started.
    parameter.locked = false;
    QV_ControlContextualMenu::popupMenuFinishedCallback (1, &menu);
    QV_ControlContextualMenu::popupMenuFinishedCallback (1, &menu);
    EXPECT_FALSE (parameter.locked.load());
}

TEST (ControlContextualMenu, AResultArrivingAfterTheKnobIsGoneDoesNothing)
{
    IsolatedProcessor processor;
    auto& parameter = parameterAt (processor, distIndex);
    // An empty strip is enough, since only the menu is used.
    auto knob = std::make_unique<corvane::FilmStripKnob> (juce::Image(), &parameter);

    // Bound through forComponent, so once the knob and its menu are deleted the handler receives
    // nullptr.
    std::unique_ptr<juce::ModalComponentManager::Callback> callback (juce::ModalCallbackFunction::forComponent (
        QV_ControlContextualMenu::popupMenuFinishedCallback, &knob->getContextMenu()));

    knob.reset();
    callback->modalStateFinished (QV_ControlContextualMenu::lockParameterId);
    EXPECT_FALSE (parameter.locked.load());

    // Calling the handler with nullptr directly is ignored the same way.
    QV_ControlContextualMenu::popupMenuFinishedCallback (QV_ControlContextualMenu::unlockAllId, nullptr);
    EXPECT_FALSE (parameter.unlockAllRequested.load());
}
