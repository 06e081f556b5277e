/*
 * Paints the owner-set image at the owner-set scale through PrescaledImage on every repaint.
 */
#include "controls/QV_ScaledImage.h"

namespace corvane
{
QV_ScaledImage::QV_ScaledImage() = default;

QV_ScaledImage::~QV_ScaledImage() = default;

void QV_ScaledImage::paint (juce::Graphics& g)
{
    art.draw (g, *this, image, scale);
}
} // namespace corvane
