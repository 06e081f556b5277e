#pragma once

#include "engine/dsp/DiodeParams.h"

#include <array>

namespace tallowfen::test
{

struct NamedDiodeSet
{
    const char* name;
    DiodeParams params;
};

// Every set a clipper model is loaded with: the six single sets and the series pairs the
// circuit variants use.
inline const std::array<NamedDiodeSet, 11>& clipperDiodeSets()
{
    using namespace diodeSets;
    static const std::array<NamedDiodeSet, 11> sets { {
        { "D1", D1 },
        { "D2", D2 },
        { "D3", D3 },
        { "D4", D4 },
        { "D5", D5 },
        { "D6", D6 },
        { "D1+D1", seriesEquivalent (D1, D1) },
        { "4xD1", quadSeriesEquivalent (D1) },
        { "D6+D6", seriesEquivalent (D6, D6) },
        { "D5+D2", seriesEquivalent (D5, D2) },
        { "D5+D3", seriesEquivalent (D5, D3) },
    } };
    return sets;
}

// Base rates and their four-times oversampled circuit rates (88.2 kHz appears once).
constexpr std::array<double, 11> circuitRatesHz { 22050.0,  32000.0,  44100.0,  48000.0,
                                                  88200.0,  96000.0,  128000.0, 176400.0,
                                                  192000.0, 352800.0, 384000.0 };

} // namespace tallowfen::test
