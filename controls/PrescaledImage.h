#pragma once

#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
// A copy of `source` at `scale`, its top-left `offset` (0..1 of a pixel each way) into the first
// pixel: each pixel the mean of the source area it covers when shrinking, bilinear when growing.
// Pixels the picture only partly covers are as transparent as the part left uncovered.
// Premultiplied ARGB; an empty image for an invalid source, a non-positive scale or a copy wider or
// taller than 8192 pixels.
juce::Image resampleImage (const juce::Image& source, float scale, juce::Point<float> offset);

// Draws pictures from copies resampled once for the device pixels they land on, so that painting
// under the editor's scale is a plain copy instead of a resampling of the whole picture. The
// copies live in one table of the process, keyed by picture, device scale and sub-pixel position:
// holders that draw the same picture at the same size share one copy, which goes when the last of
// them does. A holder keeps one copy of each picture it draws; a copy is made by the first paint
// at a new size or display scale.
//
// Message thread only. The context's transform must be a uniform scale and a translation, as
// every paint of the editor's tree has.
class PrescaledImage
{
public:
    PrescaledImage();
    ~PrescaledImage();

    // Draws what g.drawImageTransformed (source, AffineTransform::scale (scale).translated (topLeft))
    // draws in `owner`'s paint, in the context's opacity.
    void draw (juce::Graphics& g, const juce::Component& owner, const juce::Image& source, float scale = 1.0f,
               juce::Point<float> topLeft = {});

    // The copy of `source` the last draw of it used; invalid before the first.
    juce::Image getCopy (const juce::Image& source) const;

    // Copies held by anyone in the process.
    static int numCopiesInProcess();

    struct Copy; // opaque

private:
    std::vector<std::shared_ptr<const Copy>> copies;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PrescaledImage)
};
} // namespace corvane
