#pragma once

#include "engine/dsp/CircuitModel.h"
#include "engine/dsp/CircuitTableBank.h"
#include "engine/dsp/OutputFilterBank.h"

#include <array>
#include <map>
#include <memory>

namespace tallowfen::test
{

// Clipper tables per circuit rate, built once per process.
inline const CircuitTableBank& tableBankAt (double rate)
{
    static std::map<double, std::unique_ptr<CircuitTableBank>> banks;
    auto& bank = banks[rate];
    if (bank == nullptr)
        bank = std::make_unique<CircuitTableBank> (rate);
    return *bank;
}

// Two channels of circuit at the tables' rate, each a model followed by its output filter bank,
// as the audio path runs them.
struct CircuitChannels
{
    CircuitChannels (const CircuitTableBank& tables, int circuit, float dist, float tone, float level)
    {
        for (size_t ch = 0; ch < 2; ++ch)
        {
            models[ch].prepare (tables, circuit);
            models[ch].setKnobs (dist, tone, level);
            filters[ch].prepare (tables.getRate());
        }
    }

    std::array<CircuitModel, 2> models;
    std::array<OutputFilterBank, 2> filters;
};

} // namespace tallowfen::test
