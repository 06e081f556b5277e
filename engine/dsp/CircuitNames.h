#pragma once

#include <array>

namespace tallowfen
{

inline constexpr int numCircuits = 12;

// Names of the circuit variants, by index.
inline constexpr std::array<const char*, numCircuits> circuitNames {
    "Default", "Bronco", "Brown", "Stinky", "Tube", "BSM",
    "316 Mod", "Verrant", "Flat", "Quibb LED", "Quibb OP", "Quibb MR"
};

} // namespace tallowfen
