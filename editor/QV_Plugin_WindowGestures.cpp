#include "editor/QV_Plugin_Window.h"

namespace
{
constexpr int showValueMs = 300;

void setNotifyingHost (juce::AudioProcessorParameter* parameter, float value)
{
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (value);
}
} // namespace

juce::AudioProcessorParameterWithID* QV_Plugin_Window::parameterOf (juce::Slider* slider) const
{
    for (const auto& binding : filmStripKnobBindings)
        if ((this->*binding.knob).get() == slider)
            return processor->*binding.parameter;
    for (const auto& binding : colorKnobBindings)
        if ((this->*binding.knob).get() == slider)
            return processor->*binding.parameter;
    return nullptr;
}

void QV_Plugin_Window::showColorKnobValue (juce::Slider* slider)
{
    for (const auto& binding : colorKnobBindings)
        if (auto& knob = this->*binding.knob; knob.get() == slider)
        {
            knob->showValue = true;
            knob->startTimer (showValueMs);
        }
}

void QV_Plugin_Window::sliderValueChanged (juce::Slider* slider)
{
    auto* parameter = parameterOf (slider);
    if (parameter == nullptr)
        return;

    parameter->setValueNotifyingHost ((float) slider->getValue());
    showColorKnobValue (slider);
}

void QV_Plugin_Window::sliderDragStarted (juce::Slider* slider)
{
    if (auto* parameter = parameterOf (slider))
    {
        parameter->beginChangeGesture();
        showColorKnobValue (slider);
    }

    presetBar.setModified (true);
}

void QV_Plugin_Window::sliderDragEnded (juce::Slider* slider)
{
    if (auto* parameter = parameterOf (slider))
        parameter->endChangeGesture();
}

void QV_Plugin_Window::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &logoMenu)
    {
        logoMenuChosen (logoMenu.getSelectedId());
        return;
    }
    if (box == &presetMenu)
        return;

    if (box == &circuitMenu)
    {
        auto* circuit = dynamic_cast<QV_FloatParameterBase*> (processor->circuitParameter);
        if (circuit != nullptr)
            circuit->setValueNotifyingHost (circuit->range.convertTo0to1 ((float) (circuitMenu.getSelectedId() - 1)));
    }
}

void QV_Plugin_Window::buttonClicked (juce::Button* button)
{
    if (button == prevButton.get())
        presetBar.previous();
    else if (button == nextButton.get())
        presetBar.next();
    else if (button == saveButton.get())
        presetBar.save();
    else if (button == delButton.get())
        presetBar.deletePreset();
    else if (button == randButton.get())
        presetBar.randomise();
    else if (button == resetButton.get())
        presetBar.reset();
    else if (button == footswitch.get())
    {
        auto* power = processor->powerParameter;
        setNotifyingHost (power, power != nullptr && power->getValue() == 0.0f ? 1.0f : 0.0f);
    }
    else if (button == hqButton.get())
    {
        setNotifyingHost (processor->hqParameter, hqButton->getToggleState() ? 1.0f : 0.0f);
    }
    else if (button == toAmpButton.get())
    {
        setNotifyingHost (processor->toAmpParameter, toAmpButton->getToggleState() ? 1.0f : 0.0f);
    }
}
