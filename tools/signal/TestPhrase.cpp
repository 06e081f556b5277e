/*
 * Synthesises the test phrase: each channel sums the ten plucked strings of the phrase table, each
 * run from its own onset sample, then passes through a DC blocker and a 0.1 s fade-out. Noise
 * seeds built from note index and channel make output repeat exactly while the channels differ.
 * render scales all channels by one shared gain that puts the loudest sample at peakLevelDb.
 */
#include "tools/signal/TestPhrase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tallowfen
{

namespace
{
constexpr double twoPi = 6.283185307179586;

struct Pluck
{
    double frequencyHz;
    double onsetSeconds;
    double heldSeconds;     // then the string is damped
    double velocity;        // relative excitation level
    double brightnessHz;    // cutoff of the pick's noise burst
    double pickPosition;    // fraction of the string length from the bridge
    double sustainT60Seconds;
};

// The chord's strings start 15 ms apart, at 2.000, 2.015 … 2.075 s.
constexpr double strumStepSeconds = 0.015;
constexpr double chordOnsetSeconds = 2.0;
// Longer than the 4 s phrase, so the chord never switches to its release gain.
constexpr double chordHeldSeconds = 10.0; // rings to the end
// Once a note's heldSeconds pass, its loop gain is set for a 60 dB decay in 80 ms.
constexpr double releaseT60Seconds = 0.08;
constexpr double stringDampingHz = 5000.0;
constexpr double dcBlockerHz = 20.0;
constexpr double fadeOutSeconds = 0.1;

constexpr Pluck phrase[] = {
    // Single notes: A2, C3, E3, A3.
    { 110.00, 0.05, 0.40, 1.00, 2600.0, 0.13, 2.5 },
    { 130.81, 0.50, 0.40, 0.90, 2600.0, 0.14, 2.4 },
    { 164.81, 0.95, 0.40, 0.95, 2800.0, 0.13, 2.2 },
    { 220.00, 1.40, 0.50, 1.00, 3000.0, 0.12, 2.0 },
    // E major, strummed down from the low E.
    { 82.41, chordOnsetSeconds + 0 * strumStepSeconds, chordHeldSeconds, 0.80, 2200.0, 0.15, 3.5 },
    { 123.47, chordOnsetSeconds + 1 * strumStepSeconds, chordHeldSeconds, 0.75, 2200.0, 0.15, 3.2 },
    { 164.81, chordOnsetSeconds + 2 * strumStepSeconds, chordHeldSeconds, 0.70, 2300.0, 0.15, 3.0 },
    { 207.65, chordOnsetSeconds + 3 * strumStepSeconds, chordHeldSeconds, 0.65, 2400.0, 0.15, 2.6 },
    { 246.94, chordOnsetSeconds + 4 * strumStepSeconds, chordHeldSeconds, 0.60, 2500.0, 0.15, 2.4 },
    { 329.63, chordOnsetSeconds + 5 * strumStepSeconds, chordHeldSeconds, 0.55, 2600.0, 0.15, 2.0 },
};

// xorshift32: the same noise on every platform.
class NoiseSource
{
public:
    // A zero state would stay zero under xorshift, so a zero seed is replaced.
    explicit NoiseSource (std::uint32_t seed) : state (seed != 0 ? seed : 0x6d2b79f5u) {}

    double next() noexcept // -1 .. 1
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The top 24 bits divided by 2^23 span 0 to just under 2; subtracting 1 gives [-1, 1).
        return (double) (state >> 8) / 8388608.0 - 1.0;
    }

private:
    std::uint32_t state;
};

// Coefficient a of the one-pole lowpass y = (1 - a) x + a y[-1]; the cutoff is clamped to 0.45 ×
// rate, so at 8 kHz the 5 kHz string damping becomes 3.6 kHz.
double onePoleCoefficient (double cutoffHz, double sampleRate)
{
    return std::exp (-twoPi * std::min (cutoffHz, 0.45 * sampleRate) / sampleRate);
}

// Per-pass gain g with g^(t60 × f) = 10^-3, since the signal circulates f times a second; 2.5 s at
// 110 Hz gives about 0.9752.
double t60LoopGain (double t60Seconds, double frequencyHz)
{
    return std::pow (10.0, -3.0 / (t60Seconds * frequencyHz));
}

// Karplus-Strong string: a delay line closed through a one-pole damping filter and an all-pass
// that tunes the fractional part of the period, excited by a filtered noise burst.
class PluckedString
{
public:
    PluckedString (const Pluck& pluck, double sampleRate, std::uint32_t seed)
    {
        const double period = sampleRate / pluck.frequencyHz;
        const double w0 = twoPi * pluck.frequencyHz / sampleRate;

        damping = onePoleCoefficient (stringDampingHz, sampleRate);
        // Phase delay of the damping filter at f0, in samples, which the line and all-pass must
        // make up for.
        const double dampingDelay = std::atan2 (damping * std::sin (w0), 1.0 - damping * std::cos (w0)) / w0;

        const double delay = period - dampingDelay;
        // At 48 kHz and 110 Hz: period 436.36, damping delay about 1.08, delay 435.28, length 434,
        // fraction 1.28, all-pass coefficient about -0.123.
        const int length = std::max (2, (int) std::floor (delay - 0.5));
        const double fraction = delay - length; // 0.5 .. 1.5 keeps the all-pass phase delay flat at f0
        allpass = (1.0 - fraction) / (1.0 + fraction);

        line.assign ((size_t) length, 0.0);
        excitation = makeExcitation (pluck, sampleRate, (size_t) length, seed);

        sustainGain = t60LoopGain (pluck.sustainT60Seconds, pluck.frequencyHz);
        releaseGain = t60LoopGain (releaseT60Seconds, pluck.frequencyHz);
        heldSamples = (long) std::lround (pluck.heldSeconds * sampleRate);
    }

    double next() noexcept
    {
        const double delayed = line[position];

        // First-order all-pass y = c x + x[-1] - c y[-1], supplying the fractional delay.
        const double tuned = allpass * delayed + allpassIn - allpass * allpassOut;
        allpassIn = delayed;
        allpassOut = tuned;

        dampingState = (1.0 - damping) * tuned + damping * dampingState;

        // The excitation, one line length long, is added over the first period; afterwards the
        // string rings from feedback alone.
        const double input = elapsed < (long) excitation.size() ? excitation[(size_t) elapsed] : 0.0;
        const double loopGain = elapsed < heldSamples ? sustainGain : releaseGain;
        const double out = input + loopGain * dampingState;

        line[position] = out;
        position = (position + 1) % line.size();
        ++elapsed;
        return out;
    }

private:
    static std::vector<double> makeExcitation (const Pluck& pluck, double sampleRate, size_t length, std::uint32_t seed)
    {
        NoiseSource noise (seed);
        const double a = onePoleCoefficient (pluck.brightnessHz, sampleRate);

        std::vector<double> burst (length);
        double state = 0.0;
        for (auto& sample : burst)
        {
            state = (1.0 - a) * noise.next() + a * state;
            sample = state;
        }

        // Picking at a point of the string cancels the harmonics with a node there.
        const auto pickOffset = (size_t) std::lround (pluck.pickPosition * (double) length);
        // Subtracting the burst delayed by pickOffset forms a comb; for length 434 and position
        // 0.13 the offset is 56 samples.
        std::vector<double> shaped (length);
        for (size_t i = 0; i < length; ++i)
            shaped[i] = pluck.velocity * (burst[i] - (i >= pickOffset ? burst[i - pickOffset] : 0.0));

        return shaped;
    }

    std::vector<double> line;
    std::vector<double> excitation;
    size_t position = 0;
    long elapsed = 0;
    long heldSamples = 0;
    double damping = 0.0, dampingState = 0.0;
    double allpass = 0.0, allpassIn = 0.0, allpassOut = 0.0;
    double sustainGain = 0.0, releaseGain = 0.0;
};

std::vector<double> renderChannel (double sampleRate, int channel, int length)
{
    std::vector<double> mix ((size_t) length, 0.0);

    for (size_t note = 0; note < std::size (phrase); ++note)
    {
        // Unsigned arithmetic wraps modulo 2^32; the channel term shifts every note's seed, so the
        // channels get different noise.
        const auto seed = (std::uint32_t) (0x9e3779b9u * (note + 1) + 0x85ebca6bu * (std::uint32_t) channel);
        PluckedString string (phrase[note], sampleRate, seed);

        // Each string runs only from its onset to the end; an onset past the length adds nothing.
        const auto onset = (size_t) std::lround (phrase[note].onsetSeconds * sampleRate);
        for (size_t i = onset; i < mix.size(); ++i)
            mix[i] += string.next();
    }

    // A DI signal carries no DC; the bursts do a little.
    const double r = onePoleCoefficient (dcBlockerHz, sampleRate);
    double previousIn = 0.0, previousOut = 0.0;
    for (auto& sample : mix)
    {
        const double out = sample - previousIn + r * previousOut;
        previousIn = sample;
        previousOut = out;
        sample = out;
    }

    const auto fadeLength = (size_t) std::lround (fadeOutSeconds * sampleRate);
    // Linear ramp: the last sample is multiplied by 0 and the one fadeLength - 1 back by
    // (fadeLength - 1) / fadeLength; 4800 samples at 48 kHz.
    for (size_t i = 0; i < fadeLength && i < mix.size(); ++i)
        mix[mix.size() - 1 - i] *= (double) i / (double) fadeLength;

    return mix;
}
} // namespace

bool TestPhrase::isSupported (double sampleRate, int numChannels)
{
    return sampleRate >= minSampleRate && sampleRate <= maxSampleRate && numChannels >= 1 && numChannels <= 2;
}

int TestPhrase::lengthInSamples (double sampleRate)
{
    // 4 s at 44.1 kHz gives 176400 samples.
    return (int) std::lround (lengthSeconds * sampleRate);
}

std::vector<std::vector<float>> TestPhrase::render (double sampleRate, int numChannels)
{
    if (! isSupported (sampleRate, numChannels))
        return {};

    const int length = lengthInSamples (sampleRate);
    std::vector<std::vector<double>> channels;
    // One peak over all channels, so a single gain keeps their balance.
    double peak = 0.0;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        channels.push_back (renderChannel (sampleRate, ch, length));
        for (double sample : channels.back())
            peak = std::max (peak, std::abs (sample));
    }

    // 10^(-9/20) is about 0.355; an all-silent render gets gain 0 instead of a division by zero.
    const double gain = peak > 0.0 ? std::pow (10.0, peakLevelDb / 20.0) / peak : 0.0;
    std::vector<std::vector<float>> result;
    for (const auto& channel : channels)
    {
        std::vector<float> scaled (channel.size());
        std::transform (channel.begin(), channel.end(), scaled.begin(), [gain] (double s) { return (float) (s * gain); });
        result.push_back (std::move (scaled));
    }
    return result;
}

} // namespace tallowfen
