#pragma once

#include "engine/dsp/CircuitModel.h"
#include "engine/dsp/OutputFilterBank.h"

#include <vector>

namespace tallowfen
{

// Runs one or two channels' circuit models and output filter banks over a block at the circuit
// rate, in place. Gives the very samples that CircuitModel::processSample followed by
// OutputFilterBank::process give, sample by sample, channel by channel.
//
// allocate() sizes the scratch off the audio thread; process() is real-time safe and expects
// flush-to-zero and denormals-are-zero to be on.
class CircuitBlockPath
{
public:
    void allocate (int maxSamples);

    // channels[ch] runs through models[ch] and filters[ch], ch < numChannels (1 or 2).
    void process (CircuitModel* models, OutputFilterBank* filters, float* const* channels,
                  int numChannels, int numSamples, float inputGain, float outputGain) noexcept;

private:
    std::vector<float> scratch;
};

} // namespace tallowfen
