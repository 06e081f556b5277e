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

// Adds a weighted source row to sums laid out as the bytes of an ARGB row.
void accumulateRow (float* sums, const juce::Image::BitmapData& source, int row, float weight)
{
    const auto* line = source.getLinePointer (row);
    if (source.pixelFormat == juce::Image::ARGB)
    {
        for (int i = 0; i < 4 * source.width; ++i)
            sums[i] += weight * (float) line[i];
        return;
    }

    using ARGB = juce::PixelARGB;
    using RGB = juce::PixelRGB;
    const auto opaque = weight * 255.0f;
    for (int x = 0; x < source.width; ++x, sums += 4, line += source.pixelStride)
    {
        sums[ARGB::indexA] += opaque;
        sums[ARGB::indexR] += weight * (float) line[RGB::indexR];
        sums[ARGB::indexG] += weight * (float) line[RGB::indexG];
        sums[ARGB::indexB] += weight * (float) line[RGB::indexB];
    }
}

int toByte (float value, int ceiling)
{
    return juce::jlimit (0, ceiling, (int) (value + 0.5f)); // sums are never negative
}
} // namespace

juce::Image resampleImage (const juce::Image& sourceToUse, float scale, juce::Point<float> offset)
{
    if (! sourceToUse.isValid() || ! (scale > 0.0f))
        return {};

    const auto source = sourceToUse.getFormat() == juce::Image::SingleChannel
                            ? sourceToUse.convertedToFormat (juce::Image::ARGB)
                            : sourceToUse;
    const auto widthF = std::ceil (offset.x + scale * (float) source.getWidth() - 1.0e-4f);
    const auto heightF = std::ceil (offset.y + scale * (float) source.getHeight() - 1.0e-4f);
    if (! (widthF >= 1.0f && heightF >= 1.0f && widthF <= (float) maxCopySide && heightF <= (float) maxCopySide))
        return {};

    const auto width = (int) widthF, height = (int) heightF;

    const auto across = axisTaps (source.getWidth(), width, scale, offset.x);
    const auto down = axisTaps (source.getHeight(), height, scale, offset.y);

    juce::Image result (juce::Image::ARGB, width, height, true);
    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);
    jassert (out.pixelStride == 4);
    std::vector<float> rowSums ((size_t) (4 * source.getWidth()));
    constexpr auto alphaIndex = (int) juce::PixelARGB::indexA;

    for (int y = 0; y < height; ++y)
    {
        std::fill (rowSums.begin(), rowSums.end(), 0.0f);
        for (int k = 0; k < down.count[(size_t) y]; ++k)
            accumulateRow (rowSums.data(), in, down.first[(size_t) y] + k,
                           down.weights[(size_t) (down.offsets[(size_t) y] + k)]);

        auto* line = out.getLinePointer (y);
        for (int x = 0; x < width; ++x, line += 4)
        {
            float pixel[4] = {};
            const auto* weights = across.weights.data() + across.offsets[(size_t) x];
            const auto* sums = rowSums.data() + 4 * across.first[(size_t) x];
            for (int k = 0; k < across.count[(size_t) x]; ++k, sums += 4)
                for (int c = 0; c < 4; ++c)
                    pixel[c] += weights[k] * sums[c];

            // Premultiplied: no colour above the alpha, whatever the rounding.
            const auto alpha = toByte (pixel[alphaIndex], 255);
            for (int c = 0; c < 4; ++c)
                line[c] = (juce::uint8) (c == alphaIndex ? alpha : toByte (pixel[c], alpha));
        }
    }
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
