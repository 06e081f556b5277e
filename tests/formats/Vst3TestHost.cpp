#include "Vst3TestHost.h"

#include <public.sdk/source/common/memorystream.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>

namespace vst3host
{
using namespace Steinberg;

tresult ParamQueue::getPoint (int32 index, int32& offset, ParamValue& value)
{
    if (index < 0 || index >= getPointCount())
        return kInvalidArgument;
    offset = points[(size_t) index].first;
    value = points[(size_t) index].second;
    return kResultOk;
}

tresult ParamQueue::addPoint (int32 offset, ParamValue value, int32& index)
{
    index = getPointCount();
    points.emplace_back (offset, value);
    return kResultOk;
}

void ParamChanges::add (ParamID id, ParamValue value)
{
    int32 queueIndex = 0, pointIndex = 0;
    if (auto* queue = addParameterData (id, queueIndex))
        queue->addPoint (0, value, pointIndex);
}

Vst::IParamValueQueue* ParamChanges::getParameterData (int32 index)
{
    return index >= 0 && index < getParameterCount() ? queues[(size_t) index].asInterface() : nullptr;
}

Vst::IParamValueQueue* ParamChanges::addParameterData (const ParamID& id, int32& index)
{
    for (size_t i = 0; i < queues.size(); ++i)
        if (queues[i].id == id)
        {
            index = (int32) i;
            return queues[i].asInterface();
        }

    // The queues are reserved up front: a growing vector would move queues the plug-in holds.
    if (queues.size() == queues.capacity())
        return nullptr;
    index = getParameterCount();
    queues.emplace_back();
    queues.back().id = id;
    return queues.back().asInterface();
}

tresult ComponentHandler::performEdit (ParamID id, ParamValue value)
{
    const std::lock_guard<std::mutex> guard (lock);
    edits.emplace_back (id, value);
    return kResultOk;
}

std::vector<std::pair<ParamID, ParamValue>> ComponentHandler::editsSoFar()
{
    const std::lock_guard<std::mutex> guard (lock);
    return edits;
}

tresult HostApplication::getName (Vst::String128 name)
{
    const char16_t hostName[] = u"Tallowfen test host";
    std::memcpy (name, hostName, sizeof (hostName));
    return kResultOk;
}

//==============================================================================
Module::Module (const std::string& bundlePath)
{
    const auto library = bundlePath + "/Contents/x86_64-linux/Tallowfen.so";
    handle = dlopen (library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        failure = std::string ("cannot load ") + library + ": " + dlerror();
        return;
    }

    using EntryFunction = bool (*) (void*);
    using FactoryFunction = IPluginFactory* (*) ();
    auto entry = reinterpret_cast<EntryFunction> (dlsym (handle, "ModuleEntry"));
    auto getFactory = reinterpret_cast<FactoryFunction> (dlsym (handle, "GetPluginFactory"));

    if (entry == nullptr || getFactory == nullptr || ! entry (handle))
    {
        failure = "the bundle has no usable entry points";
        return;
    }

    pluginFactory = getFactory();
    if (pluginFactory == nullptr)
        failure = "the bundle gave no factory";
}

Module::~Module()
{
    if (pluginFactory != nullptr)
        pluginFactory->release();

    if (handle != nullptr)
    {
        if (auto exit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")))
            exit();
        dlclose (handle);
    }
}

//==============================================================================
namespace
{
template <typename Interface>
Interface* queryFrom (FUnknown* object)
{
    void* result = nullptr;
    if (object == nullptr || object->queryInterface (Interface::iid, &result) != kResultOk)
        return nullptr;
    return static_cast<Interface*> (result);
}

template <typename Interface>
void releaseAndClear (Interface*& object)
{
    if (object != nullptr)
        object->release();
    object = nullptr;
}

std::string toUtf8 (const Vst::String128 text)
{
    std::string result;
    for (size_t i = 0; i < 128 && text[i] != 0; ++i)
        result += text[i] < 0x80 ? (char) text[i] : '?';
    return result;
}
} // namespace

Instance::Instance (Module& module)
{
    auto* factory = module.factory();
    if (factory == nullptr)
    {
        failure = module.error();
        return;
    }

    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo info;
        if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
            break;
        }
    }

    if (component == nullptr || component->initialize (hostApplication.asInterface()) != kResultOk)
    {
        failure = "no audio component";
        return;
    }

    TUID controllerId;
    if (component->getControllerClassId (controllerId) != kResultOk
        || factory->createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&controller))
            != kResultOk
        || controller == nullptr || controller->initialize (hostApplication.asInterface()) != kResultOk)
    {
        failure = "no edit controller";
        return;
    }

    processor = queryFrom<Vst::IAudioProcessor> (component);
    componentPoint = queryFrom<Vst::IConnectionPoint> (component);
    controllerPoint = queryFrom<Vst::IConnectionPoint> (controller);
    if (processor == nullptr || componentPoint == nullptr || controllerPoint == nullptr)
    {
        failure = "missing interfaces";
        return;
    }

    controller->setComponentHandler (handler.asInterface());
    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);

    // The controller starts from the component's state, as hosts synchronise them.
    MemoryStream stream;
    if (component->getState (&stream) == kResultOk)
    {
        stream.seek (0, IBStream::kIBSeekSet, nullptr);
        controller->setComponentState (&stream);
    }

    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        if (controller->getParameterInfo (i, info) != kResultOk)
            continue;
        if ((info.flags & Vst::ParameterInfo::kIsBypass) == 0)
            parameterIds[toUtf8 (info.title)] = info.id;
        else
        {
            bypassId = info.id;
            hasBypass = true;
        }
    }

    Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
    processor->setBusArrangements (&stereo, 1, &stereo, 1);
    component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
}

Instance::~Instance()
{
    if (processor != nullptr)
        processor->setProcessing (false);
    if (component != nullptr)
        component->setActive (false);
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->disconnect (controllerPoint);
        controllerPoint->disconnect (componentPoint);
    }
    releaseAndClear (componentPoint);
    releaseAndClear (controllerPoint);
    releaseAndClear (processor);
    if (controller != nullptr)
        controller->terminate();
    releaseAndClear (controller);
    if (component != nullptr)
        component->terminate();
    releaseAndClear (component);
}

void Instance::prepare (double sampleRate, int maxBlock)
{
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxBlock, sampleRate };
    processor->setupProcessing (setup);
    component->setActive (true);
    blockSize = maxBlock;
    audio.assign ((size_t) (4 * maxBlock), 0.0f);
}

void Instance::unprepare()
{
    component->setActive (false);
}

void Instance::setProcessing (bool on)
{
    processor->setProcessing (on);
}

bool Instance::setState (const std::vector<char>& state)
{
    MemoryStream forComponent (const_cast<char*> (state.data()), (TSize) state.size());
    MemoryStream forController (const_cast<char*> (state.data()), (TSize) state.size());
    if (component->setState (&forComponent) != kResultOk)
        return false;
    // The framework's controller answers "not implemented" after taking the values over.
    controller->setComponentState (&forController);
    return true;
}

std::vector<char> Instance::getState()
{
    MemoryStream stream;
    if (component->getState (&stream) != kResultOk)
        return {};
    return { stream.getData(), stream.getData() + stream.getSize() };
}

tresult Instance::requestBuses (Vst::SpeakerArrangement input, Vst::SpeakerArrangement output)
{
    return processor->setBusArrangements (&input, 1, &output, 1);
}

Vst::SpeakerArrangement Instance::busArrangement (Vst::BusDirection direction)
{
    Vst::SpeakerArrangement arrangement = 0;
    processor->getBusArrangement (direction, 0, arrangement);
    return arrangement;
}

void Instance::process (int numBlocks)
{
    float* inputChannels[] = { audio.data(), audio.data() + blockSize };
    float* outputChannels[] = { audio.data() + 2 * blockSize, audio.data() + 3 * blockSize };
    renderedOutput.assign ((size_t) hostChannels, {});

    for (int block = 0; block < numBlocks; ++block)
    {
        // A quiet tone, so the gate and the meters have something to do.
        for (int i = 0; i < blockSize; ++i)
            inputChannels[0][i] = inputChannels[1][i] =
                inputSignal ? inputSignal (position + i) : 0.1f * (float) ((block * blockSize + i) % 96 < 48 ? 1 : -1);
        position += blockSize;

        Vst::AudioBusBuffers inputs, outputs_;
        inputs.numChannels = hostChannels;
        inputs.channelBuffers32 = inputChannels;
        outputs_.numChannels = hostChannels;
        outputs_.channelBuffers32 = outputChannels;

        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockSize;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inputs;
        data.outputs = &outputs_;
        data.inputParameterChanges = inputChanges.asInterface();
        data.outputParameterChanges = outputChanges.asInterface();

        outputChanges.clear();
        processor->process (data);
        inputChanges.clear();

        for (size_t channel = 0; channel < renderedOutput.size(); ++channel)
            renderedOutput[channel].insert (renderedOutput[channel].end(), outputChannels[channel],
                                            outputChannels[channel] + blockSize);

        for (auto& queue : outputChanges.queues)
            for (auto& point : queue.points)
            {
                outputs.emplace_back (queue.id, point.second);
                // The host writes what the plug-in reported into its control, and a changed
                // control goes back to the plug-in.
                controller->setParamNormalized (queue.id, point.second);
                inputChanges.add (queue.id, point.second);
            }
    }
}

void Instance::hostSets (ParamID id, ParamValue value)
{
    controller->setParamNormalized (id, value);
    inputChanges.add (id, value);
}

void Instance::hostBypasses (bool bypassed)
{
    if (hasBypass)
        hostSets (bypassId, bypassed ? 1.0 : 0.0);
}

bool Instance::setParamFromText (ParamID id, const std::u16string& text)
{
    Vst::String128 buffer {};
    std::copy_n (text.begin(), std::min<size_t> (text.size(), 127), buffer);
    ParamValue value = 0;
    if (controller->getParamValueByString (id, buffer, value) != kResultOk)
        return false;
    hostSets (id, value);
    return true;
}
} // namespace vst3host
