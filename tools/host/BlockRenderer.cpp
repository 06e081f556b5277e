/*
 * Pushes the whole input through the session one block at a time and writes each processed block
 * to the output when one is given. When an oversize block size is set, block sizes alternate
 * between normal and oversize. The first read or write failure ends the render and is returned.
 */
#include "tools/host/BlockRenderer.h"

BlockRenderer::BlockRenderer (const HostOptions& options)
    : blockSize (options.blockSize),
      oversizeBlockSize (options.oversizeBlockSize),
      reprepareForOversize (options.oversizeMode == HostOptions::OversizeMode::reprepare),
      bypass (options.bypass)
{
}

juce::Result BlockRenderer::render (InputSignal& input, PluginSession& session, SafeOutputFile* output)
{
    const int numChannels = input.getNumChannels();
    // Allocated once at the larger of the two sizes, so later resizes never need a new allocation.
    juce::AudioBuffer<float> buffer (numChannels, juce::jmax (blockSize, oversizeBlockSize));

    bool nextIsOversize = false;
    for (juce::int64 remaining = input.getLengthInSamples(); remaining > 0;)
    {
        const int wanted = nextIsOversize ? oversizeBlockSize : blockSize;
        // The last block is cut to what remains, e.g. 1000 samples with 512-sample blocks gives
        // 512 then 488.
        const int numSamples = (int) juce::jmin ((juce::int64) wanted, remaining);
        // With oversize 0 this stays false. Otherwise sizes alternate: normal, oversize, normal,
        // and so on.
        nextIsOversize = oversizeBlockSize > 0 && ! nextIsOversize;

        // Shrinks or grows within the existing allocation (avoidReallocating) without keeping or
        // clearing old contents.
        buffer.setSize (numChannels, numSamples, false, false, true);
        auto outcome = input.readNext (buffer, numSamples);
        if (outcome.failed())
            return outcome;

        session.process (buffer, bypass, reprepareForOversize);

        if (output != nullptr && (outcome = output->writeWav (buffer, numSamples)).failed())
            return outcome;

        remaining -= numSamples;
    }

    return juce::Result::ok();
}
