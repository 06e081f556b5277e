#include "AudioPathTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

// processBlock against a plain transcription of the block processing: sample by sample,
// channel by channel, straight from the description of the audio path, sharing none of the
// processor's block code (only the DSP building blocks and the framework's oversampler). The
// output must match to the bit through HQ and circuit switches, knob, mix, power, gain and gate
// changes, "To Amp", every circuit, odd block sizes and blocks larger than prepared.
//
// An HQ switch while playing: the output fades to silence over 5 ms (gain 0.5 - 0.5 cos (pi k / N)
// for k = N - 1 down to 0, N = 5 ms at the base rate), the switch falls between two samples (the
// oversampler reset; the circuits, output filters and dry delay prepared at the new circuit
// rate, the knobs applied again; gates and smoothers carry on), then the output fades in again
// the same way. Switched back before the output is silent, it fades in without a switch.

namespace
{
using namespace tallowfen;

float exp10Single (float x)
{
    return ::exp10f (x);
}

struct Settings
{
    bool hq = false;
    float power = 1.0f, level = 0.5f, tone = 0.5f, dist = 0.5f;
    float inputDb = 0.0f, outputDb = 0.0f, mix = 1.0f, gate = 0.0f;
    int circuit = 0;
    bool toAmp = false;
};

class ReferencePath
{
public:
    ReferencePath (double sampleRate, const Settings& settings)
        : baseRate (sampleRate), baseTables (sampleRate), hqTables (sampleRate * 4)
    {
        oversampling = std::make_unique<juce::dsp::Oversampling<float>> (2);
        for (int stage = 0; stage < 2; ++stage)
            oversampling->addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                                0.05f, -90.0f, 0.05f, -90.0f);
        oversampling->initProcessing (8192);
        for (auto& ring : rings)
            ring.assign ((size_t) (sampleRate * 4 * 0.01), 0.0f);

        requested = settings.circuit;
        prepareDsp();
        takeOver (settings);
        oversampling->reset();
        fadeLength = juce::roundToInt (sampleRate * 0.005);
        fadePosition = fadeLength;
    }

    // One block of the host's: in chunks of at most `prepared` samples, a chunk ending where the
    // fade before an HQ switch reaches silence.
    void processBlock (std::vector<float>* channels, int start, int n, const Settings& settings, int numChannels,
                       int prepared)
    {
        takeOver (settings);
        for (int done = 0; done < n;)
        {
            int chunk = std::min (prepared, n - done);
            if (wantedHq != hq)
                chunk = std::min (chunk, fadePosition);
            if (chunk > 0)
            {
                process (channels, start + done, chunk, numChannels);
                for (int i = 0; i < chunk; ++i)
                {
                    if (wantedHq != hq)
                        fadePosition = std::max (0, fadePosition - 1);
                    else if (fadePosition < fadeLength)
                        ++fadePosition;
                    else
                        continue;
                    const float gain =
                        0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * (float) fadePosition / (float) fadeLength);
                    for (int ch = 0; ch < numChannels; ++ch)
                        channels[ch][(size_t) (start + done + i)] *= gain;
                }
                done += chunk;
            }
            if (wantedHq != hq && fadePosition == 0)
                switchHq();
        }
    }

private:
    void process (std::vector<float>* channels, int start, int n, int numChannels)
    {
        // Dry copy, then the circuit at the circuit rate.
        std::vector<float> dry[2];
        for (int ch = 0; ch < numChannels; ++ch)
            dry[ch].assign (channels[ch].begin() + start, channels[ch].begin() + start + n);

        juce::AudioBuffer<float> block (numChannels, n);
        for (int ch = 0; ch < numChannels; ++ch)
            block.copyFrom (ch, 0, dry[ch].data(), n);
        juce::dsp::AudioBlock<float> audio (block);
        auto circuitBlock = hq ? oversampling->processSamplesUp (audio) : audio;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* x = circuitBlock.getChannelPointer ((size_t) ch);
            for (size_t i = 0; i < circuitBlock.getNumSamples(); ++i)
                x[i] = filters[ch].process (circuits[ch].processSample (x[i], inputGain, outputGain));
        }
        if (hq)
            oversampling->processSamplesDown (audio);

        // Dry path, mix and power, sample by sample.
        const float latency = hq ? oversampling->getLatencyInSamples() : 0.0f;
        const int k = (int) latency;
        const float phi = latency - (float) k;
        for (int i = 0; i < n; ++i)
        {
            const float m = mixSmoother.next();
            const float p = powerSmoother.next();
            for (int ch = 0; ch < numChannels; ++ch)
            {
                auto& ring = rings[ch];
                const int capacity = ringCapacity;
                ring[(size_t) writeIndex[ch]] = dry[ch][(size_t) i];
                writeIndex[ch] = (writeIndex[ch] + 1) % capacity;
                const auto past = [&] (int j) { return ring[(size_t) ((writeIndex[ch] - 1 - j + capacity) % capacity)]; };
                const float d = hq ? (1.0f - phi) * past (k) + phi * past (k + 1) : dry[ch][(size_t) i];
                const float w = block.getSample (ch, i);
                block.setSample (ch, i, d * (1.0f - p) + (d * (1.0f - m) + w * m) * p);
            }
        }

        if (gateOn)
            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < n; ++i)
                    block.setSample (ch, i, gates[ch].processSample (keyFilters[ch].processHighPass (dry[ch][(size_t) i]),
                                                                     block.getSample (ch, i)));

        for (int ch = 0; ch < numChannels; ++ch)
            std::copy_n (block.getReadPointer (ch), n, channels[ch].begin() + start);
    }

    void switchHq()
    {
        hq = wantedHq;
        oversampling->reset();
        const double rate = baseRate * (hq ? 4 : 1);
        ringCapacity = (int) (rate * 10 * 0.001);
        for (int ch = 0; ch < 2; ++ch)
        {
            std::fill (rings[ch].begin(), rings[ch].end(), 0.0f);
            writeIndex[ch] = 0;
            circuits[ch].prepare (hq ? hqTables : baseTables, current);
            circuits[ch].setKnobs (dist, tone, level);
            filters[ch].prepare (rate);
        }
    }

    void prepareDsp()
    {
        const double rate = baseRate * (hq ? 4 : 1);
        ringCapacity = (int) (rate * 10 * 0.001);
        for (int ch = 0; ch < 2; ++ch)
        {
            std::fill (rings[ch].begin(), rings[ch].end(), 0.0f);
            writeIndex[ch] = 0;
            prepareGateKeyFilter (keyFilters[ch], baseRate);
            gates[ch].prepare (baseRate);
            circuits[ch].prepare (hq ? hqTables : baseTables, requested);
            filters[ch].prepare (rate);
        }
        for (auto* smoother : { &powerSmoother, &mixSmoother })
        {
            smoother->setRate (baseRate);
            smoother->state = 0.0f;
        }
    }

    void takeOver (const Settings& s)
    {
        requested = s.circuit;
        powerSmoother.target = s.power;
        wantedHq = s.hq;

        for (auto& model : circuits)
            model.toAmp = s.toAmp;
        if (s.circuit != current)
        {
            for (auto& model : circuits)
                model.setCircuit (s.circuit);
            current = s.circuit;
            for (auto& model : circuits)
                model.startFade();
        }
        for (auto& model : circuits)
            model.setKnobs (s.dist, s.tone, s.level);
        dist = s.dist, tone = s.tone, level = s.level;
        inputGain = exp10Single (0.05f * s.inputDb);
        outputGain = exp10Single (0.05f * s.outputDb);
        gateOn = (double) s.gate > 0.001;
        for (auto& gate : gates)
            gate.threshold = noiseGateThreshold (s.gate);
        mixSmoother.target = s.mix;
    }

    double baseRate;
    CircuitTableBank baseTables, hqTables;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampling;
    CircuitModel circuits[2];
    OutputFilterBank filters[2];
    NoiseGate gates[2];
    OnePoleSection keyFilters[2];
    OnePoleSmoother powerSmoother, mixSmoother;
    std::vector<float> rings[2];
    int ringCapacity = 1;
    int writeIndex[2] {};
    bool hq = false, wantedHq = false, gateOn = false;
    int current = -1, requested = 0;
    int fadeLength = 1, fadePosition = 1;
    float dist = 0.0f, tone = 0.0f, level = 0.0f;
    float inputGain = 1.0f, outputGain = 1.0f;
};

void apply (AudioRig& rig, const Settings& s)
{
    rig.set (hqIndex, s.hq ? 1.0f : 0.0f);
    rig.set (powerIndex, s.power);
    rig.set (levelIndex, s.level);
    rig.set (toneIndex, s.tone);
    rig.set (distIndex, s.dist);
    rig.set (inputGainIndex, (s.inputDb + 24.0f) / 48.0f);
    rig.set (outputGainIndex, (s.outputDb + 24.0f) / 48.0f);
    rig.set (mixIndex, s.mix);
    rig.set (gateIndex, s.gate);
    rig.set (circuitIndex, (float) s.circuit / 11.0f);
    rig.set (toAmpIndex, s.toAmp ? 1.0f : 0.0f);
}

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
} // namespace

TEST (AudioPath, ProcessBlockMatchesAPlainTranscriptionToTheBit)
{
    const double rate = 44100.0;
    const int prepared = 300;
    const int blockSizes[] = { 300, 17, 299, 1, 128, 301, 1024, 64 }; // 301 and 1024: larger than prepared

    for (const int numChannels : { 2, 1 })
    {
        SCOPED_TRACE (numChannels == 2 ? "stereo" : "mono");
        AudioRig rig (rate, prepared, numChannels);
        auto input = rig.phrase();

        // Values of the gain parameters as the processor denormalises them.
        const auto denormalised = [&] (int index, float db) { return rig.p->parameter (index).convertFrom0to1 ((db + 24.0f) / 48.0f); };

        Settings s;
        s.inputDb = denormalised (inputGainIndex, 0.0f);
        s.outputDb = denormalised (outputGainIndex, 0.0f);
        ReferencePath reference (rate, s);
        apply (rig, s);

        auto expected = input;
        auto actual = input;
        int block = 0;
        for (int start = 0; start < (int) input[0].size(); ++block)
        {
            // A change every few blocks; every circuit comes round, HQ goes on and off.
            switch (block % 24)
            {
                case 2: s.hq = ! s.hq; break;
                case 4: s.circuit = (s.circuit + 5) % 12; break;
                case 6: s.dist = 0.9f, s.tone = 0.2f, s.level = 0.7f; break;
                case 8: s.mix = 0.6f; break;
                case 10: s.gate = 0.45f; break;
                case 12: s.power = 0.0f; break;
                case 14: s.power = 1.0f, s.toAmp = ! s.toAmp; break;
                case 16: s.inputDb = denormalised (inputGainIndex, -6.0f), s.outputDb = denormalised (outputGainIndex, 9.5f); break;
                case 18: s.gate = 0.0f, s.mix = 1.0f; break;
                case 20: s.circuit = (s.circuit + 7) % 12, s.hq = ! s.hq; break;
                case 22: s.inputDb = denormalised (inputGainIndex, 0.0f), s.dist = 0.3f; break;
                default: break;
            }

            const int n = std::min (blockSizes[(size_t) block % std::size (blockSizes)], (int) input[0].size() - start);
            apply (rig, s);
            juce::AudioBuffer<float> buffer (numChannels, n);
            for (int ch = 0; ch < numChannels; ++ch)
                buffer.copyFrom (ch, 0, actual[(size_t) ch].data() + start, n);
            juce::MidiBuffer midi;
            rig.p->processBlock (buffer, midi);
            for (int ch = 0; ch < numChannels; ++ch)
                std::copy_n (buffer.getReadPointer (ch), n, actual[(size_t) ch].begin() + start);

            // The oversampler's state depends on where its calls end.
            reference.processBlock (expected.data(), start, n, s, numChannels, prepared);
            start += n;
        }

        int mismatches = 0;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            for (size_t i = 0; i < input[0].size(); ++i)
            {
                if (! sameBits (expected[(size_t) ch][i], actual[(size_t) ch][i]) && mismatches++ == 0)
                {
                    ADD_FAILURE() << "first difference: channel " << ch << ", sample " << i << ": "
                                  << expected[(size_t) ch][i] << " vs " << actual[(size_t) ch][i];
                }
            }
        }
        EXPECT_EQ (mismatches, 0);
    }
}
