#pragma once

#include <array>

// The eleven host parameters in list order: the processor, the preset document, the editor and
// the tests all read this table.
struct ParameterSpec
{
    const char* id;
    const char* name;
    float minimum;
    float maximum;
    float defaultValue; // in the parameter's own units
    const char* unit;
    bool isSwitch;      // two steps, discrete, texts "On"/"Off"
    bool randomisable;
};

inline constexpr std::array<ParameterSpec, 11> parameterTable { {
    { "HQ", "HQ", 0.0f, 1.0f, 0.0f, "", true, false },
    { "POWER", "Power", 0.0f, 1.0f, 1.0f, "", true, false },
    { "LEVEL", "Level", 0.0f, 100.0f, 50.0f, "%", false, true },
    { "TONELO", "Tone", 0.0f, 100.0f, 50.0f, "%", false, true },
    { "DIST", "Dist", 0.0f, 100.0f, 50.0f, "%", false, true },
    { "IGAIN", "Input Gain", -24.0f, 24.0f, 0.0f, "dB", false, false },
    { "OGAIN", "Output Gain", -24.0f, 24.0f, 0.0f, "dB", false, false },
    { "MIX", "Mix", 0.0f, 100.0f, 100.0f, "%", false, false },
    { "COMP", "Noise Gate", 0.0f, 100.0f, 0.0f, "%", false, false },
    { "MODS", "Circuit Type", 0.0f, 11.0f, 0.0f, "", false, true },
    { "OUTAMP", "To Amp", 0.0f, 1.0f, 0.0f, "", false, true },
} };

// Position of each parameter in the processor's list.
enum ParameterIndex
{
    hqIndex,
    powerIndex,
    levelIndex,
    toneIndex,
    distIndex,
    inputGainIndex,
    outputGainIndex,
    mixIndex,
    gateIndex,
    circuitIndex,
    toAmpIndex,
    numParameters
};

static_assert (numParameters == static_cast<int> (parameterTable.size()));
