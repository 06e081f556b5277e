#pragma once

#include <cmath>

// First-order building blocks shared by the circuit, the clippers, the gate key and the mix.
// State and per-sample arithmetic are single precision; coefficients come from double-precision
// prewarping. Build with -ffp-contract=off: a fused multiply-add changes the output.

namespace tallowfen
{

constexpr double pi = 3.141592653589793;

// Highest cutoff a section may use at `rate`: 0.43 x rate below 44.1 kHz, else 19 kHz.
inline float cutoffCap (double rate) noexcept
{
    return rate < 44100.0 ? static_cast<float> (rate) * 0.43f : 19000.0f;
}

// First-order trapezoidal (topology-preserving) section with low- and high-pass outputs.
struct OnePoleSection
{
    double rate = 44100.0;
    float state = 0.0f;
    float g = 0.0f;
    float G = 1.0f;

    // Cutoff in Hz, floored at 1e-6 and limited by cutoffCap(rate).
    void setCutoff (double cutoffHz) noexcept
    {
        const float fc = static_cast<float> (cutoffHz);
        setLimitedCutoff (fc < 1.0e-6f ? 1.0e-6f : std::fmin (fc, cutoffCap (rate)));
    }

    // The same without the 1e-6 floor (DC blockers and the gate key).
    void setCutoffWithoutFloor (double cutoffHz) noexcept
    {
        setLimitedCutoff (std::fmin (static_cast<float> (cutoffHz), cutoffCap (rate)));
    }

    float processLowPass (float x) noexcept
    {
        const float lp = (g * x + state) * G;
        state = 2.0f * lp - state;
        return lp;
    }

    float processHighPass (float x) noexcept { return x - processLowPass (x); }

private:
    void setLimitedCutoff (float fc) noexcept
    {
        g = static_cast<float> (std::tan (pi * static_cast<double> (fc) / rate));
        G = 1.0f / (1.0f + g);
    }
};

// One-pole control smoother at 100 Hz: value = target * b + state * a.
struct OnePoleSmoother
{
    float a = 0.0f;
    float b = 0.0f;
    float state = 0.0f;
    float target = 0.0f;

    // Coefficients for `rate`; the state is left alone.
    void setRate (double rate) noexcept
    {
        a = std::exp (-6.2831855f / (static_cast<float> (rate) * 0.010000001f));
        b = 1.0f - a;
    }

    float next() noexcept
    {
        const float value = target * b + state * a;
        state = value;
        return value;
    }

    // The next value is the state, and so is every later one: the smoother is a constant.
    bool isSettled() const noexcept { return target * b + state * a == state; }
};

} // namespace tallowfen
