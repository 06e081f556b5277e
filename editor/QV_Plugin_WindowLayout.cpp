#include "editor/QV_Plugin_Window.h"

#include "controls/EmbeddedTypefaces.h"

namespace
{
// Children at fixed places of the design size; everything else derives from the window's size
// or from these.
const juce::Rectangle<int> logoArea { 24, 24, 0, 0 };
constexpr float logoScale = 0.24f;
const juce::Rectangle<int> logoMenuBounds { 20, 20, 206, 58 };
constexpr int presetMenuWidth = 450, presetMenuHeight = 54, presetMenuY = 12;
constexpr int hqButtonRaise = 2;
constexpr int newsBellSize = 80, newsBellOverlap = 20;
constexpr int versionWidth = 496, versionBelowPresetMenu = 38;
const juce::Rectangle<int> ledBounds { 684, 160, 36, 36 };
const juce::Rectangle<int> footswitchBounds { 504, 658, 386, 286 };
constexpr float captionHeight = 24.0f, captionKerning = 0.1f;
constexpr int captionWidth = 110, captionRowY = 990, controlSize = 34, circuitMenuWidth = 120, rowGap = 6;
constexpr int inCaptionLeftOfCentre = 4;
constexpr double captionStep = -1.5; // in caption widths, plus captionStepExtra
constexpr int captionStepExtra = 30;
const juce::Rectangle<int> inputMeterBounds { 140, 110, 40, 800 };
constexpr int outputMeterFromRight = 170;

// A control centred one pixel left of its caption's centre, just below the caption.
void placeUnder (const juce::Component& caption, juce::Component& control, int controlWidth)
{
    control.setBounds (caption.getX() + captionWidth / 2 - 1 - controlWidth / 2, caption.getBottom() + rowGap, controlWidth,
                       controlSize);
}

int leftOf (const juce::Component& caption)
{
    return (int) (caption.getX() + caption.getWidth() * captionStep + captionStepExtra);
}

void placeOneFrame (corvane::FilmStripKnob& knob, int x, int y)
{
    knob.setBounds (x, y, knob.getFrameWidth(), knob.getFrameHeight());
}
} // namespace

void QV_Plugin_Window::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    aboutOverlay.setBounds (0, 0, w, h);

    const auto icons = juce::Font (getIconTypeface());

    if (logoDrawable != nullptr)
    {
        const auto natural = logoDrawable->getDrawableBounds();
        const auto area = logoArea.toFloat().withSize (natural.getWidth() * logoScale, natural.getHeight() * logoScale);
        if (area.getWidth() > 0.0f && area.getHeight() > 0.0f)
            logoDrawable->setTransformToFit (area, juce::RectanglePlacement::centred);
    }

    logoMenu.setBounds (logoMenuBounds);

    presetMenu.setBounds ((int) ((float) w * 0.5f) - presetMenuWidth / 2, presetMenuY, presetMenuWidth, presetMenuHeight);
    const auto pm = presetMenu.getBounds();
    const auto square = pm.getHeight();

    prevButton->laf.textFont = icons.withPointHeight (36.0f);
    prevButton->setBounds (pm.getX() - square, pm.getY(), square, square);
    nextButton->laf.textFont = icons.withPointHeight (36.0f);
    nextButton->setBounds (pm.getRight(), pm.getY(), square, square);
    saveButton->laf.textFont = icons.withPointHeight (28.0f);
    saveButton->setBounds (nextButton->getRight(), pm.getY(), square, square);
    delButton->laf.textFont = icons.withPointHeight (28.0f);
    delButton->setBounds (saveButton->getRight(), pm.getY(), square, square);
    resetButton->laf.textFont = icons.withPointHeight (24.0f);
    resetButton->setBounds (prevButton->getX() - square, pm.getY(), square, square);
    randButton->laf.textFont = icons.withPointHeight (24.0f);
    randButton->setBounds (resetButton->getX() - square, pm.getY(), square, square);
    hqButton->laf.textFont = juce::Font (getBoldTypeface()).withPointHeight (24.0f);
    hqButton->setBounds (randButton->getX() - square, pm.getY() - hqButtonRaise, square, square);

    if (processor->newsfeedEnabled)
        newsFeed->setBounds (delButton->getRight() - newsBellOverlap, 0, newsBellSize, newsBellSize);

    versionLabel.setBounds (getX() + w / 2 - versionWidth / 2, pm.getY() + versionBelowPresetMenu, versionWidth,
                            pm.getHeight());

    pedalImageView.image = pedalImage;
    pedalImageView.scale = 1.0f;
    pedalImageView.repaint();
    pedalImageView.setSize (pedalImage.getWidth(), pedalImage.getHeight());
    pedalImageView.setTopLeftPosition (getX() + w / 2 - pedalImageView.getWidth() / 2, pedalImageView.getY());
    pedalImageView.setTopLeftPosition (pedalImageView.getX(), getY() + h / 2 - pedalImageView.getHeight() / 2);

    for (const auto& binding : filmStripKnobBindings)
        placeOneFrame (*(this->*binding.knob), binding.x, binding.y);

    powerLed->setBounds (ledBounds);
    footswitch->setBounds (footswitchBounds);

    auto captionFont = juce::Font (getRegularTypeface());
    captionFont.setHeight (captionHeight);
    captionFont.setExtraKerningFactor (captionKerning);
    for (const auto& binding : colorKnobBindings)
        (this->*binding.caption).setFont (captionFont);
    typeLabel.setFont (captionFont);
    toAmpLabel.setFont (captionFont);

    // The caption row, from the IN caption outwards; each control sits under its caption.
    inLabel.setBounds ((int) ((float) w * 0.5f) - inCaptionLeftOfCentre, captionRowY, captionWidth, (int) captionHeight);
    gateLabel.setBounds (inLabel.getX() - inLabel.getWidth(), inLabel.getY(), captionWidth, (int) captionHeight);
    typeLabel.setBounds (leftOf (gateLabel), gateLabel.getY(), captionWidth, (int) captionHeight);
    toAmpLabel.setBounds (leftOf (typeLabel), typeLabel.getY(), captionWidth, (int) captionHeight);
    outLabel.setBounds (inLabel.getRight(), inLabel.getY(), captionWidth, (int) captionHeight);
    mixLabel.setBounds (outLabel.getRight(), outLabel.getY(), captionWidth, (int) captionHeight);

    for (const auto& binding : colorKnobBindings)
        placeUnder (this->*binding.caption, *(this->*binding.knob), controlSize);
    placeUnder (typeLabel, circuitMenu, circuitMenuWidth);
    placeUnder (toAmpLabel, *toAmpButton, controlSize);

    inputMeter.setBounds (inputMeterBounds);
    outputMeter.setBounds (inputMeterBounds.withX (w - outputMeterFromRight));
}
