#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
// A copy of `source` at `scale`, its top-left `offset` (0..1 of a pixel each way) into the first
// pixel: each pixel the mean of the source area it covers when shrinking, bilinear when growing.
// Pixels the picture only partly covers are as transparent as the part left uncovered.
// Premultiplied ARGB; an empty image for an invalid source or a non-positive scale.
juce::Image resampleImage (const juce::Image& source, float scale, juce::Point<float> offset);

// Draws a picture from a copy resampled once for the device pixels it lands on, so that painting
// under the editor's scale is a plain copy instead of a resampling of the whole picture. The
// copies live in one table of the process, keyed by picture, device scale and sub-pixel position:
// holders that draw the same picture at the same size share one copy, which goes when the last of
// them does. A copy is made by the first paint at a new size or display scale.
//
// Message thread only. The context's transform must be a uniform scale and a translation, as
// every paint of the editor's tree has.
class PrescaledImage
{
public:
    PrescaledImage();
    ~PrescaledImage();

    // Draws what g.drawImageTransformed (source, AffineTransform::scale (scale)) draws in `owner`'s
    // paint, in the context's opacity.
    void draw (juce::Graphics& g, const juce::Component& owner, const juce::Image& source, float scale = 1.0f);

    // The copy the last draw used; invalid before the first.
    juce::Image getCopy() const;

    // Copies held by anyone in the process.
    static int numCopiesInProcess();

    struct Copy; // opaque

private:
    std::shared_ptr<const Copy> copy;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PrescaledImage)
};
} // namespace corvane
