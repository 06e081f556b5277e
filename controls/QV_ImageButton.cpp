#include "controls/QV_ImageButton.h"

namespace corvane
{

QV_ImageButton::QV_ImageButton (juce::AudioProcessorParameter* parameterToUse)
    : juce::ImageButton (juce::String()),
      parameter (dynamic_cast<QV_FloatParameterBase*> (parameterToUse))
{
    jassert (parameter != nullptr);

    addKeyListener (this);
    setWantsKeyboardFocus (true);
}

QV_ImageButton::~QV_ImageButton()
{
    removeKeyListener (this);
}

} // namespace corvane
