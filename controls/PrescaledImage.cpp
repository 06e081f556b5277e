#include "controls/PrescaledImage.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace corvane
{
namespace
{
// Sub-pixel positions are kept in the renderer's own steps.
constexpr int offsetSteps = 256;

// Beyond this a copy would cost more memory than it saves time; such draws resample as before, and
// no copy is made.
constexpr int maxCopySide = 8192;

// The source pixels one destination pixel takes, along one axis, with their weights.
struct AxisTaps
{
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weights; // count[i] weights for pixel i, from offsets[i]
    std::vector<int> offsets;
};

AxisTaps axisTaps (int sourceSize, int destSize, double scale, double offset)
{
    AxisTaps taps;
    taps.first.reserve ((size_t) destSize);
    taps.count.reserve ((size_t) destSize);
    taps.offsets.reserve ((size_t) destSize);

    const auto pictureEnd = offset + scale * sourceSize;

    for (int i = 0; i < destSize; ++i)
    {
        taps.first.push_back (0);
        taps.count.push_back (0);
        taps.offsets.push_back ((int) taps.weights.size());

        auto add = [&] (int j, double weight) {
            if (taps.count.back() == 0)
                taps.first.back() = j;
            taps.weights.push_back ((float) weight);
            ++taps.count.back();
        };

        if (scale < 1.0)
        {
            // The mean over the source span under the pixel; outside the picture counts as clear.
            const auto from = (i - offset) / scale, to = (i + 1 - offset) / scale;
            const auto j0 = juce::jmax (0, (int) std::floor (from));
            const auto j1 = juce::jmin (sourceSize, (int) std::ceil (to));
            for (int j = j0; j < j1; ++j)
                add (j, (juce::jmin (to, (double) j + 1) - juce::jmax (from, (double) j)) * scale);
        }
        else
        {
            const auto covered = juce::jmin ((double) i + 1, pictureEnd) - juce::jmax ((double) i, offset);
            if (covered <= 0.0)
                continue;

            const auto centre = juce::jlimit (0.0, (double) sourceSize - 1, (i + 0.5 - offset) / scale - 0.5);
            const auto j0 = (int) centre;
            const auto t = centre - j0;
            add (j0, (1.0 - t) * covered);
            if (j0 + 1 < sourceSize && t > 0.0)
                add (j0 + 1, t * covered);
        }
    }
    return taps;
}

int toByte (float value, int ceiling)
{
    return juce::jmin (ceiling, (int) (value + 0.5f)); // sums are never negative
}

// Resamples rows of `channels` bytes a pixel, ARGB or RGB (opaque), into the ARGB `out`. Each pass
// runs over plain byte rows so that the compiler can vectorise it.
template <int channels>
void resampleRows (const juce::Image::BitmapData& in, const juce::Image::BitmapData& out, const AxisTaps& across,
                   const AxisTaps& down)
{
    using ARGB = juce::PixelARGB;
    using RGB = juce::PixelRGB;
    static_assert (channels == 3 || channels == 4);

    // Where each byte of a source pixel goes in an ARGB pixel; for RGB the alpha is the coverage.
    int target[4] = { 0, 1, 2, 3 };
    if constexpr (channels == 3)
    {
        target[RGB::indexR] = ARGB::indexR;
        target[RGB::indexG] = ARGB::indexG;
        target[RGB::indexB] = ARGB::indexB;
    }

    std::vector<float> coverageAcross ((size_t) out.width, 0.0f);
    for (int x = 0; x < out.width; ++x)
        for (int k = 0; k < across.count[(size_t) x]; ++k)
            coverageAcross[(size_t) x] += across.weights[(size_t) (across.offsets[(size_t) x] + k)];

    std::vector<float> rowSums ((size_t) (channels * in.width));
    for (int y = 0; y < out.height; ++y)
    {
        std::fill (rowSums.begin(), rowSums.end(), 0.0f);
        float coverageDown = 0.0f;
        for (int k = 0; k < down.count[(size_t) y]; ++k)
        {
            const auto weight = down.weights[(size_t) (down.offsets[(size_t) y] + k)];
            const auto* line = in.getLinePointer (down.first[(size_t) y] + k);
            coverageDown += weight;
            for (int i = 0; i < channels * in.width; ++i)
                rowSums[(size_t) i] += weight * (float) line[i];
        }

        auto* line = out.getLinePointer (y);
        for (int x = 0; x < out.width; ++x, line += 4)
        {
            float pixel[channels] = {};
            const auto* weights = across.weights.data() + across.offsets[(size_t) x];
            const auto* sums = rowSums.data() + channels * across.first[(size_t) x];
            for (int k = 0; k < across.count[(size_t) x]; ++k, sums += channels)
                for (int c = 0; c < channels; ++c)
                    pixel[c] += weights[k] * sums[c];

            // Premultiplied: no colour above the alpha, whatever the rounding.
            const auto alpha = channels == 4 ? toByte (pixel[ARGB::indexA], 255)
                                             : toByte (255.0f * coverageDown * coverageAcross[(size_t) x], 255);
            line[ARGB::indexA] = (juce::uint8) alpha;
            for (int c = 0; c < channels; ++c)
                if (channels == 3 || c != ARGB::indexA)
                    line[target[c]] = (juce::uint8) toByte (pixel[c], alpha);
        }
    }
}
} // namespace

juce::Image resampleImage (const juce::Image& sourceToUse, float scale, juce::Point<float> offset)
{
    if (! sourceToUse.isValid() || ! (scale > 0.0f))
        return {};

    const auto widthF = std::ceil (offset.x + scale * (float) sourceToUse.getWidth() - 1.0e-4f);
    const auto heightF = std::ceil (offset.y + scale * (float) sourceToUse.getHeight() - 1.0e-4f);
    if (! (widthF >= 1.0f && heightF >= 1.0f && widthF <= (float) maxCopySide && heightF <= (float) maxCopySide))
        return {};

    const auto width = (int) widthF, height = (int) heightF;
    const auto across = axisTaps (sourceToUse.getWidth(), width, scale, offset.x);
    const auto down = axisTaps (sourceToUse.getHeight(), height, scale, offset.y);

    // Packed RGB or ARGB rows are read as they are; anything else as ARGB.
    auto source = sourceToUse;
    const auto packedRgb = source.getFormat() == juce::Image::RGB
                           && juce::Image::BitmapData (source, juce::Image::BitmapData::readOnly).pixelStride == 3;
    if (! packedRgb && source.getFormat() != juce::Image::ARGB)
        source = source.convertedToFormat (juce::Image::ARGB);

    juce::Image result (juce::Image::ARGB, width, height, true);
    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);
    jassert (out.pixelStride == 4 && in.pixelStride == (packedRgb ? 3 : 4));

    if (packedRgb)
        resampleRows<3> (in, out, across, down);
    else
        resampleRows<4> (in, out, across, down);
    return result;
}

//==============================================================================
struct PrescaledImage::Copy
{
    struct Key
    {
        const juce::ImagePixelData* source;
        float scale;
        int offsetX, offsetY;

        bool operator< (const Key& other) const noexcept
        {
            return std::tie (source, scale, offsetX, offsetY)
                 < std::tie (other.source, other.scale, other.offsetX, other.offsetY);
        }
        bool operator== (const Key& other) const noexcept
        {
            return source == other.source && scale == other.scale && offsetX == other.offsetX && offsetY == other.offsetY;
        }
    };

    Key key;
    juce::Image source; // keeps the key's picture alive, so its address names no other picture
    juce::Image image;
};

namespace
{
using CopyTable = std::map<PrescaledImage::Copy::Key, std::weak_ptr<const PrescaledImage::Copy>>;

CopyTable& copyTable()
{
    static CopyTable table;
    return table;
}

// Where the owner's origin falls between device pixels. A paint starts from the top-level
// component on a device pixel, so the origin lies at its place in the top-level component times
// the display's scale. Any other start only rounds the picture to the nearest pixel.
juce::Point<float> subPixelOffset (const juce::Component& owner, juce::Point<float> point, float deviceScale)
{
    const auto* top = owner.getTopLevelComponent();
    auto toTop = 1.0f;
    for (auto* c = &owner; c != top && c != nullptr; c = c->getParentComponent())
        toTop *= std::sqrt (std::abs (c->getTransform().getDeterminant()));
    if (! (toTop > 0.0f))
        return {};

    const auto device = top->getLocalPoint (&owner, point) * (deviceScale / toTop);
    return { device.x - std::floor (device.x), device.y - std::floor (device.y) };
}

int inSteps (float fraction)
{
    const auto steps = juce::roundToInt (fraction * (float) offsetSteps);
    return steps >= offsetSteps ? 0 : juce::jmax (0, steps);
}
} // namespace

PrescaledImage::PrescaledImage() = default;

PrescaledImage::~PrescaledImage() = default;

void PrescaledImage::draw (juce::Graphics& g, const juce::Component& owner, const juce::Image& source, float scale,
                           juce::Point<float> topLeft)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! source.isValid() || g.isClipEmpty())
        return;

    const auto drawTransformed = [&] {
        g.drawImageTransformed (source, juce::AffineTransform::scale (scale).translated (topLeft));
    };

    const auto deviceScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto total = deviceScale * scale;
    if (! (deviceScale > 0.0f) || ! (total > 0.0f)
        || (float) juce::jmax (source.getWidth(), source.getHeight()) * total > (float) maxCopySide)
        return drawTransformed();

    const auto offset = subPixelOffset (owner, topLeft, deviceScale);
    const Copy::Key key { source.getPixelData(), total, inSteps (offset.x), inSteps (offset.y) };

    auto held = std::find_if (copies.begin(), copies.end(), [&] (const auto& c) { return c->key.source == key.source; });
    if (held == copies.end())
        held = copies.insert (copies.end(), nullptr);

    auto& copy = *held;
    if (copy == nullptr || ! (copy->key == key))
    {
        copy.reset(); // this holder's old size goes now, unless another holder still draws it

        auto& table = copyTable();
        for (auto it = table.begin(); it != table.end();)
            it = it->second.expired() ? table.erase (it) : std::next (it);

        auto& slot = table[key];
        copy = slot.lock();
        if (copy == nullptr)
        {
            const juce::Point<float> stepped { (float) key.offsetX / offsetSteps, (float) key.offsetY / offsetSteps };
            copy = std::make_shared<const Copy> (Copy { key, source, resampleImage (source, total, stepped) });
            slot = copy;
        }
    }

    if (! copy->image.isValid())
        return drawTransformed();

    // Device pixels one to one; the rounding of the blit absorbs what is left of the transform.
    const juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (copy->image,
                            juce::AffineTransform::translation (-(float) key.offsetX / offsetSteps,
                                                                -(float) key.offsetY / offsetSteps)
                                .scaled (1.0f / deviceScale)
                                .translated (topLeft));
}

juce::Image PrescaledImage::getCopy (const juce::Image& source) const
{
    for (const auto& copy : copies)
        if (copy->key.source == source.getPixelData())
            return copy->image;
    return {};
}

int PrescaledImage::numCopiesInProcess()
{
    JUCE_ASSERT_MESSAGE_THREAD

    int alive = 0;
    for (const auto& entry : copyTable())
        alive += entry.second.expired() ? 0 : 1;
    return alive;
}
} // namespace corvane
