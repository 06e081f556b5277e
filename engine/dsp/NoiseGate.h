#pragma once

#include "engine/dsp/OnePole.h"

namespace tallowfen
{

// Per-channel noise gate keyed by the high-passed dry input, with timing that follows the key's
// crest factor. Runs at the base rate fb on the audio thread. Gains start at 0, so a new gate
// opens only after the hold time.
struct NoiseGate
{
    double rate = 44100.0;
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
    float threshold = 3.1622776e-05f; // linear amplitude
    float holdSamples = 132.3f;
    int closingCount = 0;
    int openingCount = 0;
    float envelope = 0.0f;
    float target = 0.0f;
    float previousGain = 0.0f;
    float gain = 0.0f;
    bool adaptiveTiming = false;
    float crestCoeff = 0.0f;
    float peakSquare = 0.0f;
    float meanSquare = 1.0f;
    float adaptiveAttackMs = 1.0f;
    float adaptiveReleaseMs = 1.0f;

    // Sets the rate-dependent values and resets the threshold to -90 dB; envelope, counters,
    // gains and crest statistics keep their values.
    void prepare (double baseRate) noexcept;

    // Returns signal x gain after updating the gate from one key sample.
    float processSample (float key, float signal) noexcept;

    // Envelope, counters, gains, coefficients and crest statistics back to their values after
    // construction (the gate closed); rate, threshold and timing settings stay.
    void clearState() noexcept;

    bool hasFiniteState() const noexcept;
};

// The gate pass over a block: signal[i] = gate.processSample (keyFilter.processHighPass (dry[i]),
// signal[i]) for every i, to the bit, in fewer cycles.
void processGateBlock (NoiseGate& gate, OnePoleSection& keyFilter, const float* dry, float* signal, int numSamples) noexcept;

// Linear threshold for the normalised "COMP" value (0 -> -100 dB, 1 -> -10 dB).
float noiseGateThreshold (float normalisedValue) noexcept;

// High-pass key filter at min(cutoffCap(fb), 312) Hz; its state carries over. The key for a dry
// sample d is keyFilter.processHighPass (d).
void prepareGateKeyFilter (OnePoleSection& keyFilter, double baseRate) noexcept;

} // namespace tallowfen
