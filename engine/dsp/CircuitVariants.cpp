/*
 * Maps each diode set to its parameter constants, resolves one half of clipper B into a single
 * equivalent parameter set, and holds the twelve variants with their own component values, clipper
 * choice, diode strings, gain exponent and output trim. CircuitTableBank::plan reads this table to
 * choose which clipper tables to build.
 */
#include "engine/dsp/CircuitVariants.h"

namespace tallowfen
{

const DiodeParams& getDiodeParams (DiodeSet set) noexcept
{
    // Every named set except D6 returns from its case; D6, and any value outside the enum, falls
    // through to the D6 return below.
    switch (set)
    {
        case DiodeSet::D1: return diodeSets::D1;
        case DiodeSet::D2: return diodeSets::D2;
        case DiodeSet::D3: return diodeSets::D3;
        case DiodeSet::D4: return diodeSets::D4;
        case DiodeSet::D5: return diodeSets::D5;
        case DiodeSet::D6: break;
    }

    return diodeSets::D6;
}

DiodeParams DiodeString::resolve() const
{
    // series fits first and second together; fourInSeries uses first only; single, and any other
    // kind, returns first unchanged.
    switch (kind)
    {
        case Kind::series:       return seriesEquivalent (getDiodeParams (first), getDiodeParams (second));
        case Kind::fourInSeries: return quadSeriesEquivalent (getDiodeParams (first));
        case Kind::single:       break;
    }

    return getDiodeParams (first);
}

namespace
{
    // single and fourInSeries repeat the set in second, which resolve ignores for those kinds.
    constexpr DiodeString single (DiodeSet s) { return { DiodeString::Kind::single, s, s }; }
    constexpr DiodeString series (DiodeSet p, DiodeSet q) { return { DiodeString::Kind::series, p, q }; }
    constexpr DiodeString fourInSeries (DiodeSet s) { return { DiodeString::Kind::fourInSeries, s, s }; }

    // Placeholder for the variants that leave clipper B alone.
    constexpr DiodeString unused = single (DiodeSet::D1);

    // The voiced variants' input boost; one ulp above 0.3, as the circuit was tuned.
    constexpr double boostExponent = 0.30000000000000004;

    using D = DiodeSet;
} // namespace

// Each row's position matches its circuitNames index. sel 0 clips with A, sel 2 loads and uses B,
// and -1 (Quibb OP) clips nothing, though its A table is still planned. Gain 0.0 gives 10^0 = 1,
// and a trim of -0.65 gives about 0.224.
const std::array<CircuitVariant, numCircuits> circuitVariants { {
    // name            drivePot   inCap    shuntCap  toneCap1  shuntR  fbR      sel  A      B positive             B negative              gain           trim
    { circuitNames[0],  500000.0,  2.0e-08, 4.7e-08,  2.2e-07,  4700.0, 51000.0, 0,   D::D4, unused,                unused,                 0.0,           0.0f },
    { circuitNames[1],  500000.0,  2.7e-08, 2.2e-07,  2.2e-07,  1000.0, 10000.0, 0,   D::D2, unused,                unused,                 0.0,           0.05f },
    { circuitNames[2],  500000.0,  2.0e-08, 1.0e-07,  2.2e-07,  4700.0, 51000.0, 0,   D::D2, unused,                unused,                 boostExponent, -0.15f },
    { circuitNames[3],  500000.0,  4.7e-08, 1.0e-07,  2.2e-07,  2200.0, 39000.0, 0,   D::D4, unused,                unused,                 boostExponent, -0.14f },
    { circuitNames[4],  500000.0,  2.7e-08, 2.2e-07,  2.2e-07,  1000.0, 10000.0, 2,   D::D1, fourInSeries (D::D1),  single (D::D1),         boostExponent, -0.65f },
    { circuitNames[5],  500000.0,  2.0e-08, 2.2e-07,  1.5e-07,  1000.0, 10000.0, 2,   D::D1, series (D::D6, D::D6), single (D::D6),         boostExponent, -0.625f },
    { circuitNames[6],  500000.0,  2.0e-08, 2.2e-07,  2.2e-07,  1000.0, 10000.0, 2,   D::D1, series (D::D5, D::D2), single (D::D5),         boostExponent, -0.61f },
    { circuitNames[7],  500000.0,  2.0e-08, 1.0e-07,  2.2e-07,  3300.0, 51000.0, 2,   D::D1, single (D::D6),        series (D::D5, D::D3),  boostExponent, -0.565f },
    { circuitNames[8],  500000.0,  2.0e-08, 1.0e-07,  2.2e-07,  4700.0, 51000.0, 0,   D::D4, unused,                unused,                 boostExponent, -0.19f },
    { circuitNames[9],  1000000.0, 2.0e-08, 2.2e-07,  2.2e-07,  1000.0, 10000.0, 0,   D::D5, unused,                unused,                 boostExponent, -0.33f },
    { circuitNames[10], 1000000.0, 2.0e-08, 2.2e-07,  2.2e-07,  1000.0, 10000.0, -1,  D::D5, unused,                unused,                 boostExponent, -1.125f },
    { circuitNames[11], 1000000.0, 2.0e-08, 2.2e-07,  2.2e-07,  1000.0, 10000.0, 2,   D::D5, series (D::D1, D::D1), single (D::D1),         boostExponent, -0.375f },
} };

} // namespace tallowfen
