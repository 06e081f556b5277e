#pragma once

#include "engine/dsp/CircuitModel.h"
#include "engine/dsp/OutputFilterBank.h"

#include <array>

namespace tallowfen
{

// Runs one or two channels' circuit models and output filter banks over a block at the circuit
// rate, in place. Gives the very samples that CircuitModel::processSample followed by
// OutputFilterBank::process give, sample by sample, channel by channel, and leaves the models
// and banks in the very state those would.
//
// It gets there faster by running the two channels side by side (two SIMD lanes), the chain in
// a few passes over the block (so that the CPU overlaps samples instead of waiting on one
// filter after another), and settled smoothers as constants.
//
// Real-time safe (the scratch is a member); expects flush-to-zero and denormals-are-zero on.
class CircuitBlockPath
{
public:
    // channels[ch] runs through models[ch] and filters[ch], ch < numChannels (1 or 2). A mono
    // call leaves models[1] and filters[1] alone.
    void process (CircuitModel* models, OutputFilterBank* filters, float* const* channels,
                  int numChannels, int numSamples, float inputGain, float outputGain) noexcept;

    // The per-sample chain, one channel after the other: what process() is measured against.
    static void processReference (CircuitModel* models, OutputFilterBank* filters, float* const* channels,
                                  int numChannels, int numSamples, float inputGain, float outputGain) noexcept;

    // Samples per pass; longer blocks run in stretches of this length.
    static constexpr int stretchLength = 256;

private:
    void processStretch (CircuitModel* models, OutputFilterBank* filters, float* const* channels,
                         int numChannels, int numSamples, float inputGain, float outputGain) noexcept;

    // The one pass that reads the clippers' tables; the other passes live beside process().
    static inline void runClipper (DiodeClipper& first, DiodeClipper& second, float* lanes, int n, bool stereo) noexcept;

    // Two interleaved lanes per sample.
    using Lanes = std::array<float, 2 * stretchLength>;

    alignas (16) Lanes preClip {};
    alignas (16) Lanes clipped {};
    alignas (16) Lanes toneOut {};
    alignas (16) Lanes circuitOut {};
    alignas (16) Lanes fadeControl {};
    alignas (16) std::array<float, stretchLength> spareLane {};
    float constantFade[2] {};
};

} // namespace tallowfen
