#pragma once

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// A small VST3 host of our own that drives the built bundle through the format's interfaces
// only, in the order a DAW uses, and keeps what crossed them for the tests to look at.
namespace vst3host
{
using Steinberg::tresult;
using Steinberg::Vst::ParamID;
using Steinberg::Vst::ParamValue;

// Interfaces the host owns for the plug-in's whole life: counted, never deleted by a release.
// The interface is a private base (the SDK's interfaces have no virtual destructor); the plug-in
// gets it from asInterface().
template <typename Interface>
class HostObject : private Interface
{
public:
    virtual ~HostObject() = default;

    Interface* asInterface() { return this; }

    tresult PLUGIN_API queryInterface (const Steinberg::TUID wanted, void** object) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (wanted, Interface::iid)
            || Steinberg::FUnknownPrivate::iidEqual (wanted, Steinberg::FUnknown::iid))
        {
            *object = asInterface();
            return Steinberg::kResultOk;
        }
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

class ParamQueue final : public HostObject<Steinberg::Vst::IParamValueQueue>
{
public:
    ParamID id = 0;
    std::vector<std::pair<Steinberg::int32, ParamValue>> points;

    ParamID PLUGIN_API getParameterId() override { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return (Steinberg::int32) points.size(); }
    tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& offset, ParamValue& value) override;
    tresult PLUGIN_API addPoint (Steinberg::int32 offset, ParamValue value, Steinberg::int32& index) override;
};

class ParamChanges final : public HostObject<Steinberg::Vst::IParameterChanges>
{
public:
    ParamChanges() { queues.reserve (64); }
    void clear() { queues.clear(); }
    void add (ParamID id, ParamValue value);

    Steinberg::int32 PLUGIN_API getParameterCount() override { return (Steinberg::int32) queues.size(); }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const ParamID& id, Steinberg::int32& index) override;

    std::vector<ParamQueue> queues;
};

// What the plug-in's controller told the host on the message thread (performEdit). With no run
// loop of the host's, that thread is one the plug-in runs itself: read edits that may still come
// through editsSoFar().
class ComponentHandler final : public HostObject<Steinberg::Vst::IComponentHandler>
{
public:
    tresult PLUGIN_API beginEdit (ParamID) override { return Steinberg::kResultOk; }
    tresult PLUGIN_API performEdit (ParamID id, ParamValue value) override;
    tresult PLUGIN_API endEdit (ParamID) override { return Steinberg::kResultOk; }
    tresult PLUGIN_API restartComponent (Steinberg::int32) override { return Steinberg::kResultOk; }

    std::vector<std::pair<ParamID, ParamValue>> editsSoFar();

    std::vector<std::pair<ParamID, ParamValue>> edits;

private:
    std::mutex lock;
};

class HostApplication final : public HostObject<Steinberg::Vst::IHostApplication>
{
public:
    tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override;
    tresult PLUGIN_API createInstance (Steinberg::TUID, Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kNotImplemented;
    }
};

// The bundle's shared object, loaded once per process as a DAW does.
class Module
{
public:
    explicit Module (const std::string& bundlePath);
    ~Module();
    Steinberg::IPluginFactory* factory() const { return pluginFactory; }
    const std::string& error() const { return failure; }

private:
    void* handle = nullptr;
    Steinberg::IPluginFactory* pluginFactory = nullptr;
    std::string failure;
};

// One instance: the component, its controller, connected to each other, and the host's side of
// automation. Output parameter changes are echoed back as input changes of the next block, as
// Ardour does when it writes them into its controls.
class Instance
{
public:
    explicit Instance (Module& module);
    ~Instance();

    bool ok() const { return failure.empty(); }
    const std::string& error() const { return failure; }

    void prepare (double sampleRate, int maxBlock);
    void unprepare();
    void setProcessing (bool on);
    bool setState (const std::vector<char>& state);
    std::vector<char> getState();
    // The host's bus request; the answer is the plug-in's.
    tresult requestBuses (Steinberg::Vst::SpeakerArrangement input, Steinberg::Vst::SpeakerArrangement output);
    Steinberg::Vst::SpeakerArrangement busArrangement (Steinberg::Vst::BusDirection direction);
    // How many channels the host passes on each bus, whatever the plug-in agreed to.
    void passChannels (int channels) { hostChannels = channels; }
    void process (int numBlocks);
    // What the host reads as the plug-in's latency at this moment.
    Steinberg::uint32 latencySamples() { return processor->getLatencySamples(); }
    // Every output channel of the last process call, block after block.
    const std::vector<std::vector<float>>& rendered() const { return renderedOutput; }
    // A value set by the host: its controller value and an input change of the next block.
    void hostSets (ParamID id, ParamValue value);
    // The host's own bypass (the parameter the framework adds), from the next block on.
    bool hasBypassParameter() const { return hasBypass; }
    void hostBypasses (bool bypassed);
    // What every input channel carries from now on, by sample index counted over every block
    // processed since construction; without it, blocks carry a quiet square wave.
    void feed (std::function<float (long)> signal) { inputSignal = std::move (signal); }
    // Samples processed per channel since construction.
    long samplesProcessed() const { return position; }
    bool setParamFromText (ParamID id, const std::u16string& text);

    ParamValue controllerValue (ParamID id) const { return controller->getParamNormalized (id); }
    // The plug-in's parameters by title ("Dist"), without the framework's bypass.
    const std::map<std::string, ParamID>& parameters() const { return parameterIds; }

    // Every output change the plug-in reported, in order.
    std::vector<std::pair<ParamID, ParamValue>> outputs;
    ComponentHandler handler;

private:
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
    HostApplication hostApplication;
    ParamChanges inputChanges, outputChanges;
    std::map<std::string, ParamID> parameterIds;
    ParamID bypassId = 0;
    bool hasBypass = false;
    std::function<float (long)> inputSignal;
    long position = 0;
    int blockSize = 0;
    int hostChannels = 2;
    std::vector<float> audio;
    std::vector<std::vector<float>> renderedOutput;
    std::string failure;
};
} // namespace vst3host
