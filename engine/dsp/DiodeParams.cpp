#include "engine/dsp/DiodeParams.h"

#include <cmath>

namespace tallowfen
{

namespace diodeSets
{
    // n and Vt are single-precision constants; D3's Is as well.
    const DiodeParams D1 { 5.4e-09, double (1.951f), double (0.0244f), 9300.0, true };
    const DiodeParams D2 { 3.5e-11, double (1.24f), double (0.0284f), 64900.0, false };
    const DiodeParams D3 { double (2e-07f), double (1.322f), double (0.0287f), 34000.0, false };
    const DiodeParams D4 { 1.721e-09, double (1.772f), double (0.0284f), 8900.0, false };
    const DiodeParams D5 { 9.3e-11, double (3.6947f), double (0.0271f), 1700.0, true };
    const DiodeParams D6 { 2.95e-08, double (1.96f), double (0.0271f), 0.0735, true };
} // namespace diodeSets

namespace
{
    constexpr double fitCurrentAmps = 0.001;
    constexpr double fitToleranceVolts = 0.05;
    constexpr int extendedFitSteps = 1000;

    struct SeriesFit
    {
        double Is;
        double lastVoltage; // the pair's voltage at 1 mA after the last step
    };

    // Newton steps on the pair's Is until its voltage at 1 mA is below targetVolts + 0.05 V
    // (one step, plus up to `furtherSteps`).
    SeriesFit fitSeriesIs (double startIs, double k, double targetVolts, int furtherSteps)
    {
        double x = startIs;
        double voltageAfter = 0.0;

        for (int budget = furtherSteps;; --budget)
        {
            const double voltage = k * std::log (fitCurrentAmps / x);
            x = x - voltage / ((voltage + k / fitCurrentAmps) - k / x);
            voltageAfter = k * std::log (fitCurrentAmps / x);

            if (voltageAfter - targetVolts < fitToleranceVolts || budget <= 0)
                break;
        }

        return { x, voltageAfter };
    }

    double voltageAtFitCurrent (const DiodeParams& d)
    {
        return std::log (fitCurrentAmps / d.Is) * (d.n * d.Vt);
    }

    SeriesFit fitPair (const DiodeParams& p, const DiodeParams& q, DiodeParams& result)
    {
        result.n = (p.n + q.n) * 0.5;
        result.Vt = (p.Vt + q.Vt) * 0.5;
        result.R = p.R + q.R;
        const double k = result.n * result.Vt;
        const double target = voltageAtFitCurrent (p) + voltageAtFitCurrent (q);

        const auto fit = fitSeriesIs (std::pow (p.Is + q.Is, 4.0), k, target,
                                      p.extendedSolve ? extendedFitSteps : 0);
        result.Is = fit.Is;
        return fit;
    }
} // namespace

DiodeParams seriesEquivalent (const DiodeParams& p, const DiodeParams& q)
{
    DiodeParams result {};
    fitPair (p, q, result);
    return result;
}

DiodeParams quadSeriesEquivalent (const DiodeParams& d)
{
    DiodeParams pair {};
    const auto pairFit = fitPair (d, d, pair);

    // The pair joined with itself: the target is twice the pair's fitted voltage and the
    // budget is always extended.
    const double k = pair.n * pair.Vt;
    const auto quadFit = fitSeriesIs (std::pow (pair.Is + pair.Is, 4.0), k,
                                      2.0 * pairFit.lastVoltage, extendedFitSteps);

    return { quadFit.Is, d.n, d.Vt, 4.0 * d.R };
}

} // namespace tallowfen
