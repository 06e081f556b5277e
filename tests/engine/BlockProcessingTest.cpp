#include "AudioPathTestSupport.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <utility>

namespace
{
using Signal = AudioRig::Signal;

constexpr int oversamplingFactor = 4;

double rms (const std::vector<float>& x, size_t begin, size_t end)
{
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) (end - begin));
}

Signal impulse (int channels, int length, int at)
{
    Signal x ((size_t) channels, std::vector<float> ((size_t) length));
    for (auto& channel : x)
        channel[(size_t) at] = 1.0f;
    return x;
}

// The dry input as the processor aligns it with the wet path: delayed by the fractional latency.
std::vector<float> alignedDry (const std::vector<float>& x, float latency)
{
    const int k = (int) latency;
    const float phi = latency - (float) k;
    std::vector<float> y (x.size());
    const auto at = [&] (long i) { return i >= 0 ? x[(size_t) i] : 0.0f; };
    for (size_t n = 0; n < x.size(); ++n)
        y[n] = (1.0f - phi) * at ((long) n - k) + phi * at ((long) n - k - 1);
    return y;
}

void switchHq (AudioRig& rig, bool on)
{
    rig.set (hqIndex, on ? 1.0f : 0.0f);
    rig.run (rig.silence (0.05));
}
} // namespace

TEST (BlockProcessing, ReportedLatencyAndDryAlignment)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const bool hq : { false, true })
        {
            SCOPED_TRACE (juce::String (rate) + (hq ? " Hz, HQ" : " Hz"));
            AudioRig rig (rate, 256);
            switchHq (rig, hq);

            const float latency = hq ? ProcessorTestAccess::audioPath (*rig.p).oversampling->getLatencyInSamples() : 0.0f;
            EXPECT_TRUE (pumpMessagesUntil ([&] { return rig.p->getLatencySamples() == juce::roundToInt (latency); }))
                << rig.p->getLatencySamples();
            if (hq)
            {
                EXPECT_GT (latency - std::floor (latency), 0.0f) << "the fractional part is what this test is about";
            }

            // "POWER" off: the impulse lands exactly where the fractional latency puts it.
            rig.set (powerIndex, 0.0f);
            rig.run (rig.silence (0.5)); // the power smoother reaches exactly 0
            const int at = 300;
            const auto out = rig.run (impulse (2, 1000, at));
            const auto expected = alignedDry (impulse (1, 1000, at)[0], latency);
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_EQ (out[(size_t) ch], expected);

            // "MIX" 0 with the effect on: the aligned dry input, within rounding of the mix.
            rig.set (powerIndex, 1.0f);
            rig.set (mixIndex, 0.0f);
            rig.run (rig.silence (0.5)); // the smoothers settle
            const auto input = rig.phrase();
            const auto mixed = rig.run (input);
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto dry = alignedDry (input[(size_t) ch], latency);
                float worst = 0.0f;
                for (size_t i = 0; i < dry.size(); ++i)
                    worst = std::max (worst, std::abs (mixed[(size_t) ch][i] - dry[i]));
                EXPECT_LT (worst, 1.0e-6f);
            }
        }
    }
}

TEST (BlockProcessing, BypassKeepsTheReportedLatency)
{
    for (const bool hq : { false, true })
    {
        AudioRig rig (48000.0, 128);
        switchHq (rig, hq);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return (rig.p->getLatencySamples() > 0) == hq; }));
        const int latency = rig.p->getLatencySamples();

        const int at = 200;
        const auto out = rig.run (impulse (2, 600, at), true);
        for (const auto& channel : out)
            for (int i = 0; i < 600; ++i)
                EXPECT_EQ (channel[(size_t) i], i == at + latency ? 1.0f : 0.0f) << i;
    }
}

TEST (BlockProcessing, LatencyChangeReachesTheHostFromTheMessageThread)
{
    struct HostSide : juce::AudioProcessorListener
    {
        struct Report
        {
            bool fromMessageThread;
            int latency;
        };

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        void audioProcessorChanged (juce::AudioProcessor* processor, const ChangeDetails& details) override
        {
            if (! details.latencyChanged)
                return;
            const std::lock_guard<std::mutex> lock (mutex);
            reports.push_back ({ juce::MessageManager::getInstance()->isThisTheMessageThread(), processor->getLatencySamples() });
        }

        std::vector<Report> taken()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return std::exchange (reports, {});
        }

        std::mutex mutex;
        std::vector<Report> reports;
    };

    AudioRig rig (48000.0, 128);
    HostSide host;
    rig.p->addListener (&host);
    const int hqLatency = juce::roundToInt (ProcessorTestAccess::audioPath (*rig.p).oversampling->getLatencyInSamples());
    ASSERT_GT (hqLatency, 0);

    for (const bool hq : { true, false })
    {
        SCOPED_TRACE (hq ? "HQ on" : "HQ off");
        rig.set (hqIndex, hq ? 1.0f : 0.0f);

        // The audio thread applies the switch and keeps going while the message thread runs.
        std::atomic<bool> switched { false }, stop { false };
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, 128);
            juce::MidiBuffer midi;
            while (! stop)
            {
                buffer.clear();
                rig.p->processBlock (buffer, midi);
                switched = true;
            }
        });
        while (! switched)
            std::this_thread::yield();
        EXPECT_TRUE (host.taken().empty()) << "reported from the audio thread";

        const int expected = hq ? hqLatency : 0;
        EXPECT_TRUE (pumpMessagesUntil ([&] { return rig.p->getLatencySamples() == expected; }));
        stop = true;
        audio.join();

        const auto reports = host.taken();
        ASSERT_EQ (reports.size(), 1u);
        EXPECT_TRUE (reports[0].fromMessageThread);
        EXPECT_EQ (reports[0].latency, expected);
    }

    rig.p->removeListener (&host);
}

TEST (BlockProcessing, CircuitSwitchFadesTheNewCircuitIn)
{
    // A tone starts together with a switch to "Brown". Against an instance that has been on
    // "Brown" all along, the output rises linearly over 10 ms (within the blur of the output
    // filters). "To Amp" keeps the trims (and their smoothing) out of the comparison; the
    // clipper is symmetric, so no DC step meets the output's DC blocker.
    const double rate = 48000.0;
    const int fadeSamples = 480;

    for (const bool hq : { false, true })
    {
        SCOPED_TRACE (hq ? "HQ" : "base rate");
        AudioRig switched (rate, 64);
        AudioRig steady (rate, 64);
        for (auto* rig : { &switched, &steady })
        {
            rig->set (toAmpIndex, 1.0f);
            switchHq (*rig, hq);
        }
        steady.set (circuitIndex, 2.0f / 11.0f);
        steady.run (steady.silence (2.0));
        switched.run (switched.silence (2.0));

        switched.p->circuitChanged = false;
        switched.set (circuitIndex, 2.0f / 11.0f);

        Signal tone (2, std::vector<float> (3 * fadeSamples));
        for (size_t i = 0; i < tone[0].size(); ++i)
            tone[0][i] = tone[1][i] = 0.3f * (float) std::sin (2.0 * 3.141592653589793 * 220.0 * (double) i / rate);
        const auto out = switched.run (tone);
        const auto reference = steady.run (tone);

        EXPECT_TRUE (switched.p->circuitChanged.load());
        EXPECT_EQ (switched.p->getCircuitName(), "Brown");
        EXPECT_EQ (switched.p->requestedCircuit.load(), 2);

        const float latency = hq ? ProcessorTestAccess::audioPath (*switched.p).oversampling->getLatencyInSamples() : 0.0f;
        for (size_t ch = 0; ch < 2; ++ch)
        {
            const float peak = *std::max_element (reference[ch].begin(), reference[ch].end());
            for (int n = 0; n < 3 * fadeSamples; ++n)
            {
                const float ramp = juce::jlimit (0.0f, 1.0f, ((float) (n + 1) - latency) / (float) fadeSamples);
                ASSERT_NEAR (out[ch][(size_t) n], ramp * reference[ch][(size_t) n], 0.02f * peak) << n;
            }
        }

        // The fade runs sample by sample through a block, at the circuit rate.
        switched.set (circuitIndex, 5.0f / 11.0f);
        switched.run (switched.silence (64 / rate));
        const int factor = hq ? oversamplingFactor : 1;
        for (const auto& circuit : ProcessorTestAccess::audioPath (*switched.p).circuits)
        {
            EXPECT_TRUE (circuit.fadeActive);
            EXPECT_EQ (circuit.fadeLength, fadeSamples * factor);
            EXPECT_EQ (circuit.fadeCounter, 64 * factor);
        }
    }
}

TEST (BlockProcessing, EveryCircuitAtEveryRateIsCleanAndFallsSilent)
{
    // The Tone Amp's 7.65 V rail at LEVEL 1 (x0.5), the output high-pass and the low-pass
    // cascade's overshoot, make-up and trim: nothing near this.
    constexpr float outputBound = 16.0f;
    constexpr double audibleRms = 0.01;     // -40 dBFS
    constexpr float silenceBound = 1.0e-6f; // -120 dBFS

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers look for memory and thread faults, which one rate shows as well as three.
    const std::vector<double> rates { 48000.0 };
#else
    const std::vector<double> rates { 44100.0, 48000.0, 96000.0 };
#endif

    for (const double rate : rates)
    {
        for (const bool hq : { false, true })
        {
            AudioRig rig (rate, 512);
            rig.set (levelIndex, 1.0f);
            rig.set (distIndex, 1.0f);
            switchHq (rig, hq);
            const auto phrase = rig.phrase();
            const auto settling = rig.silence (2.0);
            const auto silence = rig.silence (0.5);

            for (int circuit = 0; circuit < 12; ++circuit)
            {
                SCOPED_TRACE (juce::String (rate) + " Hz" + (hq ? ", HQ, " : ", ") + juce::String (circuit));
                rig.set (circuitIndex, (float) circuit / 11.0f);

                const auto out = rig.run (phrase);
                rig.run (settling);
                const auto tail = rig.run (silence);

                for (int ch = 0; ch < 2; ++ch)
                {
                    const auto& o = out[(size_t) ch];
                    EXPECT_TRUE (std::all_of (o.begin(), o.end(), [] (float y) { return std::isfinite (y); }));
                    EXPECT_LT (*std::max_element (o.begin(), o.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); }),
                               outputBound);
                    EXPECT_GT (rms (o, 0, o.size()), audibleRms);

                    for (float y : tail[(size_t) ch])
                    {
                        ASSERT_LT (std::abs (y), silenceBound);
                        ASSERT_NE (std::fpclassify (y), FP_SUBNORMAL);
                    }
                }
            }
        }
    }
}

TEST (BlockProcessing, MonoRunsChannelZeroAsStereoDoes)
{
    for (const bool hq : { false, true })
    {
        AudioRig stereo (44100.0, 100, 2);
        AudioRig mono (44100.0, 100, 1);
        for (auto* rig : { &stereo, &mono })
        {
            rig->set (gateIndex, 0.4f);
            rig->set (mixIndex, 0.7f);
            switchHq (*rig, hq);
        }

        const auto input = stereo.phrase();
        const auto stereoOut = stereo.run (input);
        const auto monoOut = mono.run ({ input[0] });
        EXPECT_EQ (monoOut[0], stereoOut[0]);
        EXPECT_EQ (ProcessorTestAccess::audioPath (*mono.p).dryDelay[1].writeIndex, 0)
            << "a mono instance writes channel 0's ring only";
    }
}

TEST (BlockProcessing, PowerOffPassesDryAudioAndTheGateStillActs)
{
    AudioRig rig (48000.0, 128);
    rig.set (powerIndex, 0.0f);
    rig.set (inputGainIndex, 1.0f);
    rig.set (outputGainIndex, 0.0f);

    // A quiet tone: passed unchanged without the gate...
    Signal tone (2, std::vector<float> (48000));
    for (size_t i = 0; i < tone[0].size(); ++i)
        tone[0][i] = tone[1][i] = 0.01f * (float) std::sin (0.05 * (double) i);
    EXPECT_EQ (rig.run (tone), tone);

    // ...and gated away by a threshold of -10 dBFS.
    rig.set (gateIndex, 1.0f);
    const auto gated = rig.run (tone);
    for (const auto& channel : gated)
        EXPECT_LT (rms (channel, 24000, 48000), 1.0e-6);
}

TEST (BlockProcessing, GainsActOnTheWetPathOnly)
{
    const auto render = [] (float powerValue, float mixValue, float inputDb, float outputDb)
    {
        AudioRig rig (48000.0, 256);
        rig.set (powerIndex, powerValue);
        rig.set (mixIndex, mixValue);
        rig.set (inputGainIndex, (inputDb + 24.0f) / 48.0f);
        rig.set (outputGainIndex, (outputDb + 24.0f) / 48.0f);
        return rig.run (rig.phrase());
    };

    // Power off, or no wet signal in the mix: the gains change nothing.
    EXPECT_EQ (render (0.0f, 1.0f, -24.0f, 24.0f), render (0.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ (render (1.0f, 0.0f, -24.0f, 24.0f), render (1.0f, 0.0f, 0.0f, 0.0f));

    // Wet only: the output gain scales it linearly by 10^1.2, the input gain drives the circuit.
    const auto plain = render (1.0f, 1.0f, 0.0f, 0.0f);
    const auto louder = render (1.0f, 1.0f, 0.0f, 24.0f);
    const auto softerIn = render (1.0f, 1.0f, -24.0f, 0.0f);
    for (size_t ch = 0; ch < 2; ++ch)
    {
        // From 0.2 s on, after the mix smoother has brought the wet signal in.
        const auto n = plain[ch].size();
        const auto begin = n / 20;
        EXPECT_NEAR (rms (louder[ch], begin, n) / rms (plain[ch], begin, n), std::pow (10.0, 1.2), 1.0e-3);
        EXPECT_LT (rms (softerIn[ch], begin, n), 0.5 * rms (plain[ch], begin, n));
    }
}

TEST (BlockProcessing, InputMeterSeesTheInputTimesTheInputGain)
{
    AudioRig rig (48000.0, 256);
    rig.set (inputGainIndex, 0.0f); // -24 dB
    rig.set (powerIndex, 0.0f);
    const auto input = rig.phrase();
    const auto inputPeak = std::abs (*std::max_element (input[1].begin(), input[1].end(),
                                                        [] (float a, float b) { return std::abs (a) < std::abs (b); }));
    rig.run (input);

    EXPECT_NEAR (rig.p->inputMeterSource.getMaxOverallLevel (1), inputPeak * std::pow (10.0f, -1.2f), 1.0e-6f);
    EXPECT_NEAR (rig.p->outputMeterSource.getMaxOverallLevel (1), inputPeak, 1.0e-6f);
}

TEST (BlockProcessing, BlockLargerThanPreparedIsProcessedInPreparedChunks)
{
    for (const bool hq : { false, true })
    {
        AudioRig small (44100.0, 64);
        AudioRig large (44100.0, 64);
        for (auto* rig : { &small, &large })
        {
            rig->set (gateIndex, 0.3f);
            switchHq (*rig, hq);
        }
        // 1024 = 16 x 64: the same chunks, since the oversampler snaps its tiny states to zero
        // at the end of each call.
        const auto input = small.phrase();
        EXPECT_EQ (large.run (input, false, 1024), small.run (input, false, 64));

        // An empty block is no block at all.
        juce::AudioBuffer<float> empty (2, 0);
        juce::MidiBuffer midi;
        large.p->processBlock (empty, midi);
        EXPECT_EQ (large.run (input, false, 1024), small.run (input, false, 64));
        EXPECT_TRUE (std::isfinite (large.p->outputMeterSource.getRMSLevel (0)));
    }
}

TEST (BlockProcessing, SecondPrepareAtTheSameRateKeepsTheDspState)
{
    AudioRig once (48000.0, 128);
    AudioRig twice (48000.0, 128);
    const auto input = once.phrase();
    const Signal first { input[0], input[1] };
    for (auto* rig : { &once, &twice })
    {
        rig->set (gateIndex, 0.2f);
        rig->run (first);
    }

    twice.p->prepareToPlay (48000.0, 512);
    const auto& twicePath = ProcessorTestAccess::audioPath (*twice.p);
    const auto& oncePath = ProcessorTestAccess::audioPath (*once.p);
    EXPECT_EQ (twicePath.circuits[0].inputHighPass.state, oncePath.circuits[0].inputHighPass.state);
    EXPECT_EQ (twicePath.outputFilters[1].sections[3].ic2eq, oncePath.outputFilters[1].sections[3].ic2eq);
    EXPECT_EQ (twicePath.noiseGates[0].envelope, oncePath.noiseGates[0].envelope);
    EXPECT_EQ (twicePath.dryDelay[1].writeIndex, oncePath.dryDelay[1].writeIndex);
    EXPECT_EQ (twicePath.powerSmoother.state, oncePath.powerSmoother.state);

    EXPECT_EQ (twice.run (input, false, 512), once.run (input));
}

// Guitarists switch HQ while playing to compare. Around a switch the output may dip, but no
// sample may step further than the steady output (HQ on or off, never switched) steps anywhere in
// the same stretch, beyond a small factor, nor rise above its peak beyond a small margin. The
// factor 1.5 leaves room for the fade's own slope (at most pi / 2 of the level over the fade's
// length per sample: 0.0016 on this tone, a quarter of its step) and for the wet path starting
// again under the fade; the margin 5 % for that start's overshoot (seen: 2 %). A cut from one
// path to the other, the output jumping to the dry signal or by the latency's shift, steps up to
// 16 times as far as the steady output and overshoots its peak by up to 54 %.
TEST (BlockProcessing, HqSwitchWhilePlayingMakesNoClick)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 128;
    constexpr double switchSeconds = 2.3; // in the test phrase, the strummed chord rings
    constexpr double windowBeforeSeconds = 0.01, windowAfterSeconds = 0.06;
    constexpr float stepFactor = 1.5f;
    constexpr float peakMargin = 1.05f;

    const auto switchBlock = (int) (switchSeconds * rate) / blockSize;
    const auto switchAt = (size_t) (switchBlock * blockSize);
    const auto length = switchAt + (size_t) (0.2 * rate);

    struct Source
    {
        const char* name;
        Signal samples;
    };
    Signal tone (2, std::vector<float> (length));
    for (auto& channel : tone)
        for (size_t i = 0; i < length; ++i)
            channel[i] = 0.25f * (float) std::sin (2.0 * 3.141592653589793 * 196.0 * (double) i / rate);
    auto phrase = tallowfen::TestPhrase::render (rate, 2);
    for (auto& channel : phrase)
        channel.resize (length);
    const Source sources[] = { { "steady tone", tone }, { "test phrase", phrase } };

    // Runs `input` with HQ `from`, toggled `toggles` times: at switchAt, then block after block.
    const auto render = [&] (const Signal& input, int circuit, float mix, bool from, int toggles)
    {
        AudioRig rig (rate, blockSize);
        rig.set (circuitIndex, (float) circuit / 11.0f);
        rig.set (distIndex, 0.7f);
        rig.set (mixIndex, mix);
        switchHq (rig, from);

        Signal output (2);
        bool hq = from;
        for (size_t start = 0; start < length;)
        {
            const auto stop =
                start < switchAt ? switchAt : std::min (length, start + (toggles > 0 ? (size_t) blockSize : length));
            if (start >= switchAt && toggles-- > 0)
                rig.set (hqIndex, (hq = ! hq) ? 1.0f : 0.0f);

            Signal part (2);
            for (size_t ch = 0; ch < 2; ++ch)
                part[ch].assign (input[ch].begin() + (long) start, input[ch].begin() + (long) stop);
            const auto rendered = rig.run (part);
            for (size_t ch = 0; ch < 2; ++ch)
                output[ch].insert (output[ch].end(), rendered[ch].begin(), rendered[ch].end());
            start = stop;
        }
        return output;
    };

    const auto begin = switchAt - (size_t) (windowBeforeSeconds * rate);
    const auto end = switchAt + (size_t) (windowAfterSeconds * rate);
    struct Measure
    {
        float step = 0.0f, peak = 0.0f;
    };
    const auto measure = [&] (const Signal& y)
    {
        Measure m;
        for (const auto& channel : y)
            for (size_t i = begin; i < end; ++i)
            {
                m.step = std::max (m.step, std::abs (channel[i] - channel[i - 1]));
                m.peak = std::max (m.peak, std::abs (channel[i]));
            }
        return m;
    };

    for (const auto& source : sources)
        for (const int circuit : { 0, 5, 11 })
            for (const float mix : { 0.0f, 0.5f, 1.0f })
            {
                Measure steady;
                for (const bool hq : { false, true })
                {
                    const auto m = measure (render (source.samples, circuit, mix, hq, 0));
                    steady.step = std::max (steady.step, m.step);
                    steady.peak = std::max (steady.peak, m.peak);
                }
                ASSERT_GT (steady.peak, 0.01f) << "nothing plays at the switch: the case proves nothing";

                // Once, and there and back within the fade (a quick double press).
                for (const auto& [from, toggles] :
                     { std::pair (true, 1), std::pair (false, 1), std::pair (true, 2), std::pair (false, 2) })
                {
                    SCOPED_TRACE (juce::String (source.name) + ", circuit " + juce::String (circuit) + ", mix "
                                  + juce::String (mix) + (from ? ", HQ on -> off" : ", HQ off -> on")
                                  + (toggles > 1 ? " -> back" : ""));
                    const auto switched = measure (render (source.samples, circuit, mix, from, toggles));
                    EXPECT_LE (switched.step, stepFactor * steady.step) << "steady step " << steady.step;
                    EXPECT_LE (switched.peak, peakMargin * steady.peak) << "steady peak " << steady.peak;
                }
            }
}
