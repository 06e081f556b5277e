#pragma once

// Diode parameter sets and their series combinations (double precision, message thread).

namespace tallowfen
{

// One diode (or diode pair) feeding a first-order stage: saturation current (A), emission
// coefficient, thermal voltage (V) and the stage's feed resistance (ohm). extendedSolve lets a
// series combination with this set first iterate up to 1000 further steps.
struct DiodeParams
{
    double Is;
    double n;
    double Vt;
    double R;
    bool extendedSolve = false;
};

namespace diodeSets
{
    extern const DiodeParams D1, D2, D3, D4, D5, D6;
}

// Two sets in series, P first: n and Vt averaged, Is fitted so that the pair's voltage at 1 mA
// comes near the sum of the two diodes' voltages, R summed.
DiodeParams seriesEquivalent (const DiodeParams& p, const DiodeParams& q);

// `d` four times in series: the pair of `d` joined with itself.
DiodeParams quadSeriesEquivalent (const DiodeParams& d);

} // namespace tallowfen
