#pragma once

// A small LV2 host: loads the built bundle's binary, instantiates it with the features the
// plug-in requires, runs stereo blocks with a control sequence in and out, and saves and restores
// its state through the state interface. Port indices come from the bundle's description.

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lv2host
{
class UridMap
{
public:
    UridMap();
    LV2_URID map (const std::string& uri);
    std::string unmap (LV2_URID urid);
    LV2_URID_Map& feature() { return mapFeature; }

private:
    static LV2_URID mapCallback (LV2_URID_Map_Handle, const char* uri);

    std::mutex lock;
    std::map<std::string, LV2_URID> urids;
    std::vector<std::string> uris; // by URID - 1
    LV2_URID_Map mapFeature {};
};

// The plug-in's binary and what its description says about its ports.
class Bundle
{
public:
    explicit Bundle (const std::string& bundleFolder);
    ~Bundle();

    const std::string& error() const { return problem; }
    const LV2_Descriptor* descriptor() const { return plugin; }
    // Index of the port with this symbol, -1 when the description has none.
    int portIndex (const std::string& symbol) const;
    int numPorts() const { return portCount; }
    const std::string& folder() const { return path; }

private:
    std::string path;
    void* library = nullptr;
    const LV2_Descriptor* plugin = nullptr;
    std::map<std::string, int> ports;
    int portCount = 0;
    std::string problem;
};

// A value the plug-in reported on its control output: a patch:Set of one parameter.
struct Report
{
    std::string property; // the parameter's URI
    LV2_URID type = 0;    // atom type of the value
    float value = 0.0f;
};

// One saved property of the plug-in's state.
struct StateEntry
{
    std::vector<char> value;
    uint32_t type = 0;
    uint32_t flags = 0;

    bool operator== (const StateEntry& other) const
    {
        return value == other.value && type == other.type && flags == other.flags;
    }
};
using State = std::map<std::string, StateEntry>;

class Instance
{
public:
    Instance (Bundle& bundle, UridMap& urids, double sampleRate, int maxBlock);
    ~Instance();

    bool ok() const { return handle != nullptr; }

    void activate();
    void deactivate();

    // What the host sends with the next block: a patch:Set of a parameter, its value as the atom
    // type given (atom:Float, or atom:Bool with the value as its int32 body: a whole number).
    void hostSets (const std::string& property, LV2_URID type, float value);
    // Runs blocks of a quiet tone; returns what the plug-in reported on its control output.
    std::vector<Report> run (int blocks = 1);
    // The host's bypass: the port designated lv2:enabled (1 runs the plug-in, 0 bypasses it).
    void setEnabled (bool on) { enabled = on ? 1.0f : 0.0f; }
    // What the plug-in wrote to its latency port in the last run.
    float reportedLatency() const { return latency; }
    // What both input channels carry from now on, by sample index counted over every block run
    // since construction; without it, the quiet tone.
    void feed (std::function<float (long)> signal) { inputSignal = std::move (signal); }
    long samplesRun() const { return position; }
    // Both output channels of the last run call, block after block.
    const std::vector<std::vector<float>>& rendered() const { return renderedOutput; }

    State save();
    LV2_State_Status restore (const State& state);

private:
    struct Message
    {
        LV2_URID property;
        LV2_URID type;
        float value;
    };

    static LV2_State_Status store (LV2_State_Handle, uint32_t key, const void* value, size_t size, uint32_t type,
                                   uint32_t flags);
    static const void* retrieve (LV2_State_Handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags);

    Bundle& bundle;
    UridMap& urids;
    State* stateInTransfer = nullptr;
    int blockSize;
    LV2_Handle handle = nullptr;
    bool active = false;

    std::vector<std::vector<float>> audioIn, audioOut;
    std::vector<uint64_t> controlIn, controlOut; // 64-bit words keep the atoms aligned
    float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
    std::vector<Message> pending;
    std::function<float (long)> inputSignal;
    long position = 0;
    std::vector<std::vector<float>> renderedOutput;

    int32_t maxBlockOption;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature, optionsFeature, boundedFeature;
    std::vector<const LV2_Feature*> features;
};
} // namespace lv2host
