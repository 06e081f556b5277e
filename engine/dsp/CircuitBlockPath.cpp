#include "engine/dsp/CircuitBlockPath.h"

namespace tallowfen
{

void CircuitBlockPath::allocate (int maxSamples)
{
    scratch.assign (static_cast<size_t> (maxSamples), 0.0f);
}

void CircuitBlockPath::process (CircuitModel* models, OutputFilterBank* filters, float* const* channels,
                                int numChannels, int numSamples, float inputGain, float outputGain) noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& model = models[ch];
        auto& filter = filters[ch];
        float* samples = channels[ch];

        for (int i = 0; i < numSamples; ++i)
            samples[i] = filter.process (model.processSample (samples[i], inputGain, outputGain));
    }
}

} // namespace tallowfen
