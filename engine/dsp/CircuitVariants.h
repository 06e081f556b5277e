#pragma once

#include "engine/dsp/CircuitNames.h"
#include "engine/dsp/DiodeParams.h"

#include <array>

// The twelve circuit variants: component values (ohms, farads), clipper choice, diode strings,
// circuit gain and output trim. Plain constant data, readable from any thread.

namespace tallowfen
{

enum class DiodeSet { D1, D2, D3, D4, D5, D6 };

const DiodeParams& getDiodeParams (DiodeSet set) noexcept;

// One half of a clipper: a single diode set, two sets in series (the first leads the fit),
// or one set four times in series.
struct DiodeString
{
    enum class Kind { single, series, fourInSeries };

    Kind kind = Kind::single;
    DiodeSet first = DiodeSet::D1;
    DiodeSet second = DiodeSet::D1;

    // The equivalent set; solves the series fit, so keep it off the audio thread.
    DiodeParams resolve() const;
};

struct CircuitVariant
{
    const char* name;
    double drivePot;
    double inputCapacitor;
    double clipShuntCapacitor;
    double toneCapacitor1;
    double clipShuntResistor;
    double clipFeedbackResistor;
    int clipperSelect;           // 0: clipper A, >= 1: clipper B, < 0: no clipping
    DiodeSet clipperASet;        // both halves of clipper A, loaded by every variant
    DiodeString clipperBPositive;
    DiodeString clipperBNegative;
    double gainExponent;         // circuit gain 10^e, double precision
    float trimExponent;          // trim target 10^e, single precision

    // Only these variants replace clipper B's table; the others leave it as it was.
    bool loadsClipperB() const noexcept { return clipperSelect == 2; }
};

// Component values that every variant shares (ohms, farads).
namespace sharedComponents
{
    inline constexpr double inputResistor = 446000.0;
    inline constexpr double bufferCapacitor = 1.0e-06;
    inline constexpr double clipFeedbackCapacitor = 5.1e-11;
    inline constexpr double toneCapacitor2 = 2.2e-07;
    inline constexpr double outputCapacitor = 1.0e-05;
    inline constexpr double bufferResistor = 10000.0;
    inline constexpr double toneResistor1 = 1000.0;
    inline constexpr double toneResistor2 = 220.0;
    inline constexpr double toneAmpResistor = 1000.0;
    inline constexpr double outputResistor = 10000.0;
    inline constexpr double levelResistor1 = 100.0;
    inline constexpr double levelResistor2 = 10000.0;
} // namespace sharedComponents

// The variant a prepare loads before the requested one.
inline constexpr int defaultCircuit = 0;

extern const std::array<CircuitVariant, numCircuits> circuitVariants;

} // namespace tallowfen
