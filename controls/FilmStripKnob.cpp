/*
 * Implements the film-strip knob's drawing, popups and mouse handling on top of the slider. paint
 * picks one of 128 frames from the value. The mouse handlers show the value bubble and start the
 * knob's one timer, whose ticks rewrite the bubble's text and position until the mouse leaves or
 * the knob leaves the screen. A running timer also counts as the bubble being up, so bubbleMayOpen
 * refuses while it runs. Shift + double-click opens the typed-entry box, and a typed value reaches
 * the listener as one drag gesture; no bubble or box appears before enablePopups.
 */
#include "controls/FilmStripKnob.h"

#include "controls/FilmStrip.h"
#include "controls/KnobText.h"

namespace corvane
{

namespace
{
// Content size of a one-line bubble or box: text width plus a margin, 1.6 font heights tall.
int popupWidthFor (const juce::Font& font, const juce::String& text)
{
    // The 18-pixel margin is shared by the bubble and the typed-entry box, so both are equally
    // wide for the same text.
    return font.getStringWidth (text) + 18;
}

int popupHeightFor (const juce::Font& font)
{
    // A 14-pixel font gives 14 × 1.6 = 22.4, truncated to 22.
    return static_cast<int> (font.getHeight() * 1.6f);
}
} // namespace

//==============================================================================
FilmStripKnob::KnobPopupDisplayComponent::KnobPopupDisplayComponent (FilmStripKnob& ownerToUse)
    : owner (ownerToUse)
{
}

void FilmStripKnob::KnobPopupDisplayComponent::getContentSize (int& width, int& height)
{
    // BubbleComponent asks for this size when placeBubble positions it, so text must be set before
    // that call, as mouseEnter and timerCallback do.
    width = popupWidthFor (font, text);
    height = popupHeightFor (font);
}

void FilmStripKnob::KnobPopupDisplayComponent::paintContent (juce::Graphics& g, int width, int height)
{
    g.setFont (font);
    // Looked up from the knob, searching its parents, so the colour follows the knob's
    // look-and-feel rather than the bubble's.
    g.setColour (owner.findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 1);
}

//==============================================================================
FilmStripKnob::KnobPopupEditorComponent::KnobPopupEditorComponent (juce::Component& parentToUse,
                                                                   FilmStripKnob& ownerToUse)
    : juce::TextEditor (juce::String(), 0),
      parent (parentToUse),
      owner (ownerToUse)
{
}

//==============================================================================
FilmStripKnob::FilmStripKnob (const juce::Image& filmStripToUse, juce::AudioProcessorParameter* parameterToUse)
    : filmStrip (filmStripToUse),
      frameWidth (filmStrip.isValid() ? filmStrip.getWidth() : 0),
      frameHeight (filmstrip::frameHeightOf (filmStrip, numFrames)),
      parameter (dynamic_cast<QV_FloatParameterBase*> (parameterToUse)),
      // Made before anything below calls lookAndFeelChanged(), which passes the look on to it.
      contextMenu (std::make_unique<QV_ControlContextualMenu> (parameter))
{
    // The knob reads and writes the parameter's own value type; anything else is a wiring fault.
    jassert (parameter != nullptr);

    // The value shows in the bubble and is typed in the popup box, never in a slider text box.
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    addAndMakeVisible (*contextMenu);
    addKeyListener (this);
    setWantsKeyboardFocus (true);
}

FilmStripKnob::~FilmStripKnob()
{
    // The lock menu is closed first so that none stays open after its knob is gone.
    contextMenu->dismissMenu();
    stopTimer();
    removeKeyListener (this);
}

void FilmStripKnob::enablePopups (juce::Component* parent)
{
    jassert (parent != nullptr);

    // In release builds a null parent is skipped and the knob stays without popups.
    if (parent == nullptr)
        return;

    popupParent = parent;
    // Font, placement and look are taken once, here, from the current look-and-feel.
    auto& look = getLookAndFeel();

    valueBubble = std::make_unique<KnobPopupDisplayComponent> (*this);
    valueBubble->font = look.getSliderPopupFont (*this);
    valueBubble->setAlwaysOnTop (true);
    valueBubble->setAllowedPlacement (look.getSliderPopupPlacement (*this));
    valueBubble->setLookAndFeel (&look);
    parent->addChildComponent (*valueBubble);

    valueEditor = std::make_unique<KnobPopupEditorComponent> (*parent, *this);
    valueEditor->font = look.getSliderPopupFont (*this);
    valueEditor->setFont (valueEditor->font);
    valueEditor->setAlwaysOnTop (true);
    valueEditor->setLookAndFeel (&look);
    valueEditor->setSelectAllWhenFocused (true);
    // At most 10 characters, digits and dot only, so no sign or unit can be typed.
    valueEditor->setInputRestrictions (10, "0123456789.");
    valueEditor->setJustification (juce::Justification::centred);
    valueEditor->onReturnKey = [this] { applyTypedValue(); };
    valueEditor->onEscapeKey = [this] { hideValueEditor(); };
    valueEditor->onFocusLost = [this] { hideValueEditor(); };
    parent->addChildComponent (*valueEditor);
}

//==============================================================================
bool FilmStripKnob::bubbleMayOpen() const
{
    // False while the timer runs, that is while the bubble is already up, so repeated mouse events
    // do not restart it; false too without popups or while the typed box is open.
    return valueBubble != nullptr && ! isTimerRunning() && (valueEditor == nullptr || ! valueEditor->isVisible());
}

void FilmStripKnob::showBubble()
{
    valueBubble->setVisible (true);
}

void FilmStripKnob::hideBubble()
{
    if (valueBubble != nullptr)
        valueBubble->setVisible (false);
}

void FilmStripKnob::placeBubble()
{
    // 15 px from the knob with a 10 px arrow, on a side the look-and-feel allowed in enablePopups.
    valueBubble->setPosition (this, bubbleDistance, bubbleArrowLength);
    valueBubble->repaint();
}

bool FilmStripKnob::isShownWithParents() const
{
    // Any hidden component from the knob up to the top means the knob cannot be seen.
    for (auto* component = static_cast<const juce::Component*> (this); component != nullptr;
         component = component->getParentComponent())
        if (! component->isVisible())
            return false;

    // The bubble lives in the window: a knob taken out of it no longer shows there.
    return popupParent == nullptr || popupParent->isParentOf (this);
}

void FilmStripKnob::mouseEnter (const juce::MouseEvent& e)
{
    if (bubbleMayOpen())
    {
        valueBubble->text = getTextFromValue (getValue());
        placeBubble();
        showBubble();
        startTimer (bubbleRefreshMs);
    }

    juce::Slider::mouseEnter (e);
}

void FilmStripKnob::mouseExit (const juce::MouseEvent& e)
{
    if (valueBubble != nullptr)
    {
        // Leaving the knob always hides the bubble and ends the refresh.
        hideBubble();
        stopTimer();
    }

    juce::Slider::mouseExit (e);
}

bool FilmStripKnob::opensContextMenu (const juce::MouseEvent& e) const
{
    // The Mac's pop-up-menu click, said out in full so the knob behaves the same everywhere.
    return contextMenuEnabled && (e.mods.isRightButtonDown() || e.mods.isCtrlDown());
}

void FilmStripKnob::mouseDown (const juce::MouseEvent& e)
{
    if (opensContextMenu (e))
    {
        // Returning before Slider::mouseDown keeps a context click from moving the knob or
        // starting a drag.
        hideBubble();
        contextMenu->showMenu();
        return;
    }

    if (e.mods.isLeftButtonDown() && bubbleMayOpen())
    {
        showBubble();
        startTimer (bubbleRefreshMs);
    }

    juce::Slider::mouseDown (e);
}

void FilmStripKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (bubbleMayOpen())
    {
        showBubble();
        startTimer (bubbleRefreshMs);
    }

    // A disabled knob still shows its value but does not change on drag.
    if (isEnabled())
        juce::Slider::mouseDrag (e);
}

void FilmStripKnob::mouseUp (const juce::MouseEvent& e)
{
    if (bubbleMayOpen())
        startTimer (bubbleAfterReleaseMs);

    juce::Slider::mouseUp (e);
}

void FilmStripKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (bubbleMayOpen())
    {
        showBubble();
        startTimer (bubbleRefreshMs);
    }

    juce::Slider::mouseWheelMove (e, wheel);
}

void FilmStripKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    // A second context click soon after the first opens the menu again, and only that: it does
    // not return the knob to its default.
    if (opensContextMenu (e))
        return;

    if (e.mods.isShiftDown())
    {
        if (valueBubble != nullptr)
        {
            // The bubble is closed before the box opens, so the two never show together.
            hideBubble();
            stopTimer();
        }

        if (valueEditor != nullptr)
            openValueEditor();

        return;
    }

    if (isEnabled())
        juce::Slider::mouseDoubleClick (e);
}

void FilmStripKnob::timerCallback()
{
    // Nothing to refresh for a knob that is no longer on screen.
    if (! isShownWithParents())
    {
        hideBubble();
        stopTimer();
        return;
    }

    if (valueBubble != nullptr)
    {
        // Refreshed on every tick, so a value changed by the host or by a drag shows without
        // waiting for another mouse event.
        valueBubble->text = getTextFromValue (getValue());
        placeBubble();

        if (valueEditor != nullptr && valueEditor->isVisible())
            hideValueEditor();
    }
}

void FilmStripKnob::visibilityChanged()
{
    juce::Slider::visibilityChanged();

    // Hidden here as well, so a knob hidden while hovered leaves no bubble behind.
    if (! isShownWithParents())
    {
        hideBubble();
        stopTimer();
    }
}

void FilmStripKnob::parentHierarchyChanged()
{
    juce::Slider::parentHierarchyChanged();

    // Taking the knob, or any of its parents, out of the window counts as leaving the screen.
    if (! isShownWithParents())
    {
        hideBubble();
        stopTimer();
    }
}

//==============================================================================
void FilmStripKnob::openValueEditor()
{
    const auto text = getTextFromValue (getValue());
    // shownText keeps the text the box opened with.
    valueEditor->shownText = text;
    valueEditor->setText (text, true);

    // The box is a child of popupParent, so the knob's bounds are mapped into that parent's
    // coordinates.
    const auto knob = popupParent->getLocalArea (this, getLocalBounds());
    const auto width = popupWidthFor (valueEditor->font, text);
    const auto height = popupHeightFor (valueEditor->font);
    // Centred over the knob: a knob at x 100 that is 60 wide, with an 80-wide box, gives 100 − 40
    // + 30 = 90.
    const auto x = knob.getX() - width / 2 + knob.getWidth() / 2;
    // A fifth of the box's height between the box and the knob.
    const auto y = static_cast<int> (static_cast<float> (height) * -1.2f + static_cast<float> (knob.getY()));

    valueEditor->setBounds (x, y, width, height);
    valueEditor->repaint();
    valueEditor->setVisible (true);
    // With the focus in the box, losing it later hides the box through onFocusLost.
    valueEditor->grabKeyboardFocus();
}

void FilmStripKnob::applyTypedValue()
{
    // Text to value through the parameter, then snapped as a value not being dragged and kept
    // within the range.
    const auto typed = snapValue (getValueFromText (valueEditor->getText()), juce::Slider::notDragging);
    const auto newValue = juce::jlimit (getMinimum(), getMaximum(), typed);

    // An unchanged value sends nothing, so the host sees no empty gesture.
    if (newValue != getValue())
    {
        // The listener sees one drag with one value: one host gesture.
        const juce::Slider::ScopedDragNotification drag (*this);
        setValue (newValue, juce::sendNotificationSync);
    }

    hideValueEditor();
}

void FilmStripKnob::hideValueEditor()
{
    if (valueEditor != nullptr)
        valueEditor->setVisible (false);
}

void FilmStripKnob::valueChanged()
{
    // Any value change closes an open typed box, so it never shows a stale value.
    if (valueEditor != nullptr && valueEditor->isVisible())
        hideValueEditor();
}

//==============================================================================
void FilmStripKnob::lookAndFeelChanged()
{
    // The slider's own handler drops the value box that the framework made at construction.
    juce::Slider::lookAndFeelChanged();
    contextMenu->setLookAndFeel (&getLookAndFeel());
}

void FilmStripKnob::paint (juce::Graphics& g)
{
    // valueToProportionOfLength gives 0..1 along the range, honouring its skew; frameFor turns
    // that into one of the 128 frames.
    const auto frame = filmstrip::frameFor (numFrames, valueToProportionOfLength (getValue()));
    filmstrip::drawFrame (g, filmStrip, frame, frameWidth, frameHeight, getLocalBounds());
}

double FilmStripKnob::getValueFromText (const juce::String& text)
{
    return knobText::toValue (*this, parameter, text);
}

juce::String FilmStripKnob::getTextFromValue (double value)
{
    return knobText::fromValue (*this, parameter, value);
}

} // namespace corvane
