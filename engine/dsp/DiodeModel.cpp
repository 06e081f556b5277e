#include "engine/dsp/DiodeModel.h"

#include <cmath>

namespace tallowfen
{

namespace
{
    constexpr double gridStepVolts = 0.01;
    constexpr double lowRateCutoffFraction = double (0.43f);
    constexpr double singlePi = double (3.14159265358979f);
    constexpr double highRatePrewarpRadPerSecond = 59690.26207923889; // 19000 x singlePi

    // Enough for bisection from a bracket of tens of volts down to the tolerance, with a Newton
    // step allowed between halvings.
    constexpr int maxBracketedSteps = 200;
} // namespace

void DiodeModel::setRate (double rate) noexcept
{
    const double w = rate < 44100.0 ? rate * lowRateCutoffFraction * singlePi
                                    : highRatePrewarpRadPerSecond;
    g = std::tan (w / rate);
    Gp = g / (1.0 + g);
}

void DiodeModel::load (const DiodeParams& params)
{
    Is = params.Is;
    n = params.n;
    Vt = params.Vt;
    R = params.R;
    state = 0.0;
    inputMin = -5.0;
    inputMax = 5.0;
    buildTable();
}

void DiodeModel::buildTable()
{
    state = 0.0;

    const auto size = static_cast<int> ((std::abs (inputMin) + 1.0 + inputMax) / gridStepVolts);
    const float low = static_cast<float> (inputMin);
    const float step = (static_cast<float> (inputMax) - low) / static_cast<float> (size - 1);

    table.clear();
    table.reserve (static_cast<size_t> (size));

    for (int i = 0; i < size; ++i)
    {
        const double x = static_cast<double> (low + step * static_cast<float> (i));
        const double p = (x - state) * Gp + state;
        const double v = solveVoltage (p);
        state = (v - state) + v;
        table.push_back (static_cast<float> (v));
    }
}

double DiodeModel::solveVoltage (double p) const noexcept
{
    const double k = -2.0 * Gp * R * Is;
    const double kPrime = k / n / Vt;

    double v = 0.0;

    for (int iteration = 0;; ++iteration)
    {
        const double f = k * std::sinh (v / n / Vt) + p - v;
        const double slope = kPrime * std::cosh (v / n / Vt) - 1.0;
        const double next = v - f / slope;

        if (std::abs (next - v) < toleranceVolts)
            return next;

        if (iteration >= maxIterations)
            break;

        v = next;
    }

    return solveBracketed (p, k, kPrime);
}

// f(v) = k sinh(v / (n Vt)) + p - v falls strictly (k <= 0), f(0) = p and f(p) has the
// opposite sign, so the root lies between 0 and p. Newton steps that leave the bracket or stop
// halving are replaced by bisection, which plain Newton lacks on the steep side of the sinh.
double DiodeModel::solveBracketed (double p, double k, double kPrime) const noexcept
{
    double low = std::fmin (0.0, p);
    double high = std::fmax (0.0, p);
    double v = 0.0;
    double previousStep = high - low;

    for (int step = 0; step < maxBracketedSteps; ++step)
    {
        const double f = k * std::sinh (v / n / Vt) + p - v;
        const double slope = kPrime * std::cosh (v / n / Vt) - 1.0;

        if (f == 0.0)
            return v;

        if (f > 0.0)
            low = v;
        else
            high = v;

        double next = v - f / slope;

        if (! (next > low && next < high) || std::abs (2.0 * f) > std::abs (previousStep * slope))
            next = 0.5 * (low + high);

        previousStep = next - v;

        if (std::abs (previousStep) < toleranceVolts)
            return next;

        v = next;
    }

    return v;
}

} // namespace tallowfen
