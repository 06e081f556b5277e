#pragma once

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ParameterTable.h"

// Values a host, a script or a foreign state may send for a parameter whose values are 0..1, and
// where each must land: beyond an end, infinities included, on that end; NaN on the default. The
// parameters are those whose value reaches the sound directly (gain, mix, footswitch, drive),
// picks a circuit or switches the oversampling.
namespace valuesoutofrange
{
struct Case
{
    const ParameterSpec& spec;
    float sent;
    float lands;

    std::string label() const
    {
        std::ostringstream text;
        text << spec.id << " sent " << sent;
        return text.str();
    }
};

inline float normalisedDefault (const ParameterSpec& spec)
{
    return (spec.defaultValue - spec.minimum) / (spec.maximum - spec.minimum);
}

inline std::vector<Case> cases()
{
    const char* const ids[] = { "LEVEL", "MIX", "POWER", "DIST", "MODS", "HQ" };
    const float sent[] = {
        -1.0f, 1.5f, 87.5f, 1.0e30f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()
    };

    // Every value above is out of range.
    const auto landing = [] (const ParameterSpec& spec, float value)
    {
        if (std::isnan (value))
            return normalisedDefault (spec);
        return value < 0.0f ? 0.0f : 1.0f;
    };

    std::vector<Case> all;
    for (const auto* id : ids)
        for (const auto& spec : parameterTable)
            if (std::string (spec.id) == id)
                for (const auto value : sent)
                    all.push_back ({ spec, value, landing (spec, value) });
    return all;
}
} // namespace valuesoutofrange
