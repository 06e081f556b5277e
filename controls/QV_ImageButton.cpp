/*
 * Sets up the footswitch, which listens to its own keys so that every key press is refused. Its
 * pictures are drawn from the prescaled copy when the placement allows it, and transformed as
 * given otherwise.
 */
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

void QV_ImageButton::drawPicture (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& placement)
{
    // With no shear or rotation and equal x and y scales, mat00 is the scale and mat02 and mat12
    // are the offset. Example: scale 0.5 moved by (10, 20) draws the copy at 0.5 from (10, 20).
    if (placement.mat01 == 0.0f && placement.mat10 == 0.0f && placement.mat00 == placement.mat11)
        art.draw (g, *this, image, placement.mat00, { placement.mat02, placement.mat12 });
    else
        g.drawImageTransformed (image, placement, false);
}

} // namespace corvane
