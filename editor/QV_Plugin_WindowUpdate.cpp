#include "editor/QV_Plugin_Window.h"

namespace
{
float valueOf (juce::AudioProcessorParameterWithID* parameter)
{
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

void showValue (juce::Slider& knob, juce::AudioProcessorParameterWithID* parameter)
{
    knob.setValue ((double) valueOf (parameter), juce::dontSendNotification);
}

juce::String captionText (const corvane::QV_ColorKnob& knob, const char* name)
{
    const auto* parameter = knob.getParameter();
    if (knob.showValue && parameter != nullptr)
        return parameter->getText (parameter->getValue(), 2);
    return name;
}
} // namespace

// Everything here is set without notification, so nothing is echoed to the host or to the
// window's own listeners.
void QV_Plugin_Window::updateFromProcessor()
{
    if (presetSyncPending)
    {
        syncPresetDisplay();
        repaint();
        presetSyncPending = false;
    }

    bool unlockAll = false;
    for (auto* parameter : parameters)
        unlockAll = unlockAll || (parameter != nullptr && parameter->unlockAllRequested.load());
    if (unlockAll)
        for (auto* parameter : parameters)
            if (parameter != nullptr)
            {
                parameter->locked = false;
                parameter->unlockAllRequested = false;
            }

    if (newsBellFeed.update (processor->newsfeedProcessor, *newsFeed))
        repaint();

    versionLabel.setText (versionText, juce::dontSendNotification);

    powerLed->setValue (1.0 - (double) valueOf (processor->powerParameter), juce::dontSendNotification);

    // Exchanged first: a switch the engine makes after this read raises the flag again.
    if (processor->circuitChanged.exchange (false))
        circuitMenu.setSelectedId (processor->requestedCircuit.load() + 1, juce::dontSendNotification);

    for (const auto& binding : filmStripKnobBindings)
        showValue (*(this->*binding.knob), processor->*binding.parameter);
    for (const auto& binding : colorKnobBindings)
        showValue (*(this->*binding.knob), processor->*binding.parameter);

    hqButton->setToggleState (valueOf (processor->hqParameter) >= 0.5f, juce::dontSendNotification);
    toAmpButton->setToggleState (valueOf (processor->toAmpParameter) >= 0.5f, juce::dontSendNotification);

    for (const auto& binding : colorKnobBindings)
        (this->*binding.caption)
            .setText (captionText (*(this->*binding.knob), binding.captionText), juce::dontSendNotification);
}
