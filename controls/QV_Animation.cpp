/*
 * Shows the film-strip frame that matches the slider's value; the header's empty mouse handlers
 * keep the mouse from changing it.
 */
#include "controls/QV_Animation.h"

#include "controls/FilmStrip.h"

QV_Animation::QV_Animation (const juce::Image& filmStripToUse, int numberOfFrames)
    : numFrames (juce::jmax (1, numberOfFrames)),
      filmStrip (filmStripToUse),
      frameWidth (filmStrip.isValid() ? filmStrip.getWidth() : 0),
      frameHeight (corvane::filmstrip::frameHeightOf (filmStrip, numFrames))
{
    // It listens to its own key presses; the destructor removes that listener.
    addKeyListener (this);
    setWantsKeyboardFocus (true);
}

QV_Animation::~QV_Animation()
{
    removeKeyListener (this);
}

void QV_Animation::paint (juce::Graphics& g)
{
    const auto frame = corvane::filmstrip::frameFor (numFrames, valueToProportionOfLength (getValue()));
    corvane::filmstrip::drawFrame (g, filmStrip, frame, frameWidth, frameHeight, getLocalBounds());
}
