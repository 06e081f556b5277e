#include "Lv2TestHost.h"

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/patch/patch.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

namespace lv2host
{
namespace
{
std::string readFile (const std::string& path)
{
    std::ifstream in (path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

constexpr size_t controlBytes = 65536;
} // namespace

//==============================================================================
UridMap::UridMap()
{
    mapFeature.handle = this;
    mapFeature.map = mapCallback;
}

LV2_URID UridMap::map (const std::string& uri)
{
    const std::lock_guard<std::mutex> guard (lock);
    if (const auto found = urids.find (uri); found != urids.end())
        return found->second;
    uris.push_back (uri);
    return urids[uri] = (LV2_URID) uris.size();
}

std::string UridMap::unmap (LV2_URID urid)
{
    const std::lock_guard<std::mutex> guard (lock);
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1] : std::string();
}

LV2_URID UridMap::mapCallback (LV2_URID_Map_Handle handle, const char* uri)
{
    return static_cast<UridMap*> (handle)->map (uri);
}

//==============================================================================
Bundle::Bundle (const std::string& bundleFolder)
    : path (bundleFolder + "/")
{
    const auto manifest = readFile (bundleFolder + "/manifest.ttl");
    std::smatch binary;
    if (! std::regex_search (manifest, binary, std::regex ("lv2:binary <([^>]+)>")))
    {
        problem = "no binary in " + bundleFolder + "/manifest.ttl";
        return;
    }

    library = dlopen ((bundleFolder + "/" + binary[1].str()).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        problem = dlerror();
        return;
    }
    const auto entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor"));
    plugin = entry != nullptr ? entry (0) : nullptr;
    if (plugin == nullptr)
    {
        problem = "no lv2_descriptor";
        return;
    }

    // Each port of the description is one bracketed block with its index and symbol.
    const auto description = readFile (bundleFolder + "/dsp.ttl");
    const std::regex index ("lv2:index ([0-9]+) ;"), symbol ("lv2:symbol \"([A-Za-z0-9_]+)\" ;");
    size_t start = description.find ("lv2:port [");
    while (start != std::string::npos)
    {
        const auto end = description.find ("\t]", start + 1);
        const auto block = description.substr (start, end - start);
        std::smatch i, s;
        if (std::regex_search (block, i, index) && std::regex_search (block, s, symbol))
        {
            ports[s[1].str()] = std::stoi (i[1].str());
            portCount = std::max (portCount, std::stoi (i[1].str()) + 1);
        }
        start = end == std::string::npos ? end : description.find ("[", end + 2);
    }
    if (ports.empty())
        problem = "no ports in " + bundleFolder + "/dsp.ttl";
}

Bundle::~Bundle()
{
    if (library != nullptr)
        dlclose (library);
}

int Bundle::portIndex (const std::string& symbol) const
{
    const auto found = ports.find (symbol);
    return found == ports.end() ? -1 : found->second;
}

//==============================================================================
Instance::Instance (Bundle& b, UridMap& u, double sampleRate, int maxBlock)
    : bundle (b),
      urids (u),
      blockSize (maxBlock),
      audioIn (2, std::vector<float> ((size_t) maxBlock)),
      audioOut (2, std::vector<float> ((size_t) maxBlock)),
      controlIn (controlBytes / sizeof (uint64_t)),
      controlOut (controlBytes / sizeof (uint64_t)),
      maxBlockOption (maxBlock)
{
    options = {
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), urids.map (LV2_ATOM__Int),
          &maxBlockOption },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    mapFeature = { LV2_URID__map, &urids.feature() };
    optionsFeature = { LV2_OPTIONS__options, options.data() };
    boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    features = { &mapFeature, &optionsFeature, &boundedFeature, nullptr };

    const auto* plugin = bundle.descriptor();
    if (plugin == nullptr)
        return;
    handle = plugin->instantiate (plugin, sampleRate, bundle.folder().c_str(), features.data());
    if (handle == nullptr)
        return;

    const auto connect = [this, plugin] (const char* symbol, void* data)
    {
        const auto index = bundle.portIndex (symbol);
        if (index >= 0)
            plugin->connect_port (handle, (uint32_t) index, data);
    };
    connect ("audio_in_1", audioIn[0].data());
    connect ("audio_in_2", audioIn[1].data());
    connect ("audio_out_1", audioOut[0].data());
    connect ("audio_out_2", audioOut[1].data());
    connect ("in", controlIn.data());
    connect ("out", controlOut.data());
    connect ("latency", &latency);
    connect ("freeWheeling", &freeWheeling);
    connect ("enabled", &enabled);
}

Instance::~Instance()
{
    if (handle == nullptr)
        return;
    if (active)
        deactivate();
    bundle.descriptor()->cleanup (handle);
}

void Instance::activate()
{
    if (bundle.descriptor()->activate != nullptr)
        bundle.descriptor()->activate (handle);
    active = true;
}

void Instance::deactivate()
{
    if (bundle.descriptor()->deactivate != nullptr)
        bundle.descriptor()->deactivate (handle);
    active = false;
}

void Instance::hostSets (const std::string& property, LV2_URID type, float value)
{
    pending.push_back ({ urids.map (property), type, value });
}

std::vector<Report> Instance::run (int blocks)
{
    const auto patchSet = urids.map (LV2_PATCH__Set);
    const auto patchProperty = urids.map (LV2_PATCH__property);
    const auto patchValue = urids.map (LV2_PATCH__value);
    const auto atomBool = urids.map (LV2_ATOM__Bool);
    const auto atomFloat = urids.map (LV2_ATOM__Float);

    std::vector<Report> reports;
    renderedOutput.assign (audioOut.size(), {});
    for (int b = 0; b < blocks; ++b)
    {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, &urids.feature());
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (controlIn.data()), controlBytes);
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        for (const auto& message : pending)
        {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, patchSet);
            lv2_atom_forge_key (&forge, patchProperty);
            lv2_atom_forge_urid (&forge, message.property);
            lv2_atom_forge_key (&forge, patchValue);
            if (message.type == atomBool)
            {
                // The body is an int32 that a host may fill with any number, not only 0 and 1.
                const auto body = static_cast<int32_t> (message.value);
                lv2_atom_forge_atom (&forge, sizeof (body), atomBool);
                lv2_atom_forge_write (&forge, &body, sizeof (body));
            }
            else
                lv2_atom_forge_float (&forge, message.value);
            lv2_atom_forge_pop (&forge, &object);
        }
        lv2_atom_forge_pop (&forge, &sequence);
        pending.clear();

        // The output's header tells the plug-in how much room it has.
        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (controlOut.data());
        out->atom.type = urids.map (LV2_ATOM__Chunk);
        out->atom.size = (uint32_t) (controlBytes - sizeof (LV2_Atom));

        for (int i = 0; i < blockSize; ++i)
        {
            const auto sample =
                inputSignal ? inputSignal (position + i) : 0.1f * std::sin (0.05f * (float) (b * blockSize + i));
            audioIn[0][(size_t) i] = sample;
            audioIn[1][(size_t) i] = sample;
        }
        bundle.descriptor()->run (handle, (uint32_t) blockSize);
        position += blockSize;
        for (size_t ch = 0; ch < audioOut.size(); ++ch)
            renderedOutput[ch].insert (renderedOutput[ch].end(), audioOut[ch].begin(), audioOut[ch].end());

        if (out->atom.type != urids.map (LV2_ATOM__Sequence))
            continue;
        for (auto* event = lv2_atom_sequence_begin (&out->body);
             ! lv2_atom_sequence_is_end (&out->body, out->atom.size, event); event = lv2_atom_sequence_next (event))
        {
            if (event->body.type != urids.map (LV2_ATOM__Object))
                continue;
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            if (object->body.otype != patchSet)
                continue;
            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (object, patchProperty, &property, patchValue, &value, 0);
            if (property == nullptr || value == nullptr || property->type != urids.map (LV2_ATOM__URID))
                continue;

            Report report;
            report.property = urids.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body);
            report.type = value->type;
            if (value->type == atomFloat)
                report.value = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
            else if (value->type == atomBool)
                report.value = reinterpret_cast<const LV2_Atom_Bool*> (value)->body != 0 ? 1.0f : 0.0f;
            else
                report.value = NAN;
            reports.push_back (report);
        }
    }
    return reports;
}

//==============================================================================
LV2_State_Status Instance::store (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type,
                                  uint32_t flags)
{
    auto& self = *static_cast<Instance*> (h);
    const auto* bytes = static_cast<const char*> (value);
    (*self.stateInTransfer)[self.urids.unmap (key)] = { std::vector<char> (bytes, bytes + size), type, flags };
    return LV2_STATE_SUCCESS;
}

const void* Instance::retrieve (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
{
    auto& self = *static_cast<Instance*> (h);
    const auto found = self.stateInTransfer->find (self.urids.unmap (key));
    if (found == self.stateInTransfer->end())
        return nullptr;
    *size = found->second.value.size();
    *type = found->second.type;
    *flags = found->second.flags;
    return found->second.value.data();
}

State Instance::save()
{
    State state;
    const auto* iface = static_cast<const LV2_State_Interface*> (bundle.descriptor()->extension_data (LV2_STATE__interface));
    if (iface == nullptr)
        return state;
    stateInTransfer = &state;
    iface->save (handle, store, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
    stateInTransfer = nullptr;
    return state;
}

LV2_State_Status Instance::restore (const State& state)
{
    const auto* iface = static_cast<const LV2_State_Interface*> (bundle.descriptor()->extension_data (LV2_STATE__interface));
    if (iface == nullptr)
        return LV2_STATE_ERR_UNKNOWN;
    auto copy = state;
    stateInTransfer = &copy;
    const auto status = iface->restore (handle, retrieve, this, 0, features.data());
    stateInTransfer = nullptr;
    return status;
}
} // namespace lv2host
