#pragma once

#include "engine/dsp/DiodeParams.h"

#include <vector>

namespace tallowfen
{

// Transfer curve of a first-order stage loaded by a diode pair: the stage's answer to a ramp
// from -5 to +5 V, one grid step per sample, solved in double precision at 1100 points.
// Building allocates and takes up to a few hundred thousand transcendental calls: keep it off
// the audio thread.
class DiodeModel
{
public:
    // Prewarped gain of the stage at `rate` (Hz); the table depends on the rate only through it.
    void setRate (double rate) noexcept;

    // Copies the set (not its extendedSolve flag), clears the state and builds the table.
    void load (const DiodeParams& params);

    // Rebuilds the table from the loaded set, the prewarped gain and the range.
    void buildTable();

    // Diode voltage of one entry for the stage's open-circuit voltage p: Newton's method from
    // 0 V, and a bracketed Newton-bisection search where plain Newton does not settle within
    // its step budget.
    double solveVoltage (double p) const noexcept;

    const std::vector<float>& getTable() const noexcept { return table; }
    double getInputMin() const noexcept { return inputMin; }
    double getInputMax() const noexcept { return inputMax; }
    double getGp() const noexcept { return Gp; }
    DiodeParams getParams() const noexcept { return { Is, n, Vt, R }; }

    static constexpr double toleranceVolts = 9.999999747378752e-06; // 1e-5 in single precision
    static constexpr int maxIterations = 100;

private:
    double Is = 5.4e-09;
    double n = 1.951;
    double Vt = 0.0278;
    double R = 9300.0;
    double g = 0.0;
    double Gp = 0.0;
    double state = 0.0;
    double inputMin = -5.0;
    double inputMax = 5.0;
    std::vector<float> table;

    double solveBracketed (double p, double k, double kPrime) const noexcept;
};

} // namespace tallowfen
