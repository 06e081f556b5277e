#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/PrescaledImage.h"

namespace corvane
{
// Paints one image from its top-left corner at a scale; the owner assigns both directly.
class QV_ScaledImage : public juce::Component
{
public:
    QV_ScaledImage();
    ~QV_ScaledImage() override;

    void paint (juce::Graphics&) override;

    juce::Image image;
    float scale = 1.0f;

private:
    PrescaledImage art;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QV_ScaledImage)
};
} // namespace corvane
