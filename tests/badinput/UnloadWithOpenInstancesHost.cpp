// A host that unloads the plug-in while an instance is still alive, processing:
//   badinput_unload_host vst MODULE       VSTPluginMain, effOpen, resume, blocks, dlclose
//   badinput_unload_host lv2 DSP_BINARY   instantiate, activate, run, dlclose
// It then stays a while (the plug-in's timers would have fired several times),
// loads the binary again and makes, runs and closes an instance properly, and
// exits 0. A thread the plug-in left behind crashes it on its way.
// Calls go straight through dlopen and the entry symbols, so nothing of a host
// library closes instances behind the test's back.
#include "vst2/VstAbi.h"
#include <lv2/core/lv2.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <thread>
#include <vector>

// The instance left open, kept where a leak checker sees it: the host
// forgets to close it, it does not lose it.
vst::AEffect* keptEffect = nullptr;
LV2_Handle keptHandle = nullptr;

namespace
{
constexpr int frames = 256;

intptr_t QV_VSTCALL hostCallback (vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == vst::audioMasterVersion ? 2400 : 0;
}

bool runVst (void* library, bool closeAtEnd)
{
    auto entry = reinterpret_cast<vst::EntryProc> (dlsym (library, "VSTPluginMain"));
    if (entry == nullptr)
        return false;

    vst::AEffect* effect = entry (hostCallback);
    if (effect == nullptr)
        return false;

    auto dispatch = [effect] (int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher (effect, opcode, index, value, ptr, opt);
    };

    dispatch (vst::effOpen);
    dispatch (vst::effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch (vst::effSetBlockSize, 0, frames);
    dispatch (vst::effMainsChanged, 0, 1);

    std::vector<float> l (frames, 0.25f), r (frames, -0.25f), outL (frames), outR (frames);
    float* in[2] = { l.data(), r.data() };
    float* out[2] = { outL.data(), outR.data() };

    for (int block = 0; block < 50; ++block)
        effect->processReplacing (effect, in, out, frames);

    if (closeAtEnd)
    {
        dispatch (vst::effMainsChanged, 0, 0);
        dispatch (vst::effClose);
    }
    else
    {
        keptEffect = effect;
    }
    return true;
}

bool runLv2 (void* library, const std::string& bundle, bool closeAtEnd)
{
    using DescriptorFunction = const LV2_Descriptor* (*) (uint32_t);
    auto getDescriptor = reinterpret_cast<DescriptorFunction> (dlsym (library, "lv2_descriptor"));
    const LV2_Descriptor* descriptor = getDescriptor != nullptr ? getDescriptor (0) : nullptr;
    if (descriptor == nullptr)
        return false;

    const LV2_Feature* const noFeatures[] = { nullptr };
    LV2_Handle instance = descriptor->instantiate (descriptor, 48000.0, bundle.c_str(), noFeatures);
    if (instance == nullptr)
        return false;

    // Kept for the life of the process: the instance may still point at them.
    static std::vector<float> audio[4];
    static float controls[36];
    for (auto& a : audio)
        a.assign (frames, 0.25f);
    for (uint32_t port = 0; port < 4; ++port)
        descriptor->connect_port (instance, port, audio[port].data());
    for (uint32_t port = 5; port < 41; ++port)
        descriptor->connect_port (instance, port, &controls[port - 5]);

    if (descriptor->activate != nullptr)
        descriptor->activate (instance);
    for (int block = 0; block < 50; ++block)
        descriptor->run (instance, frames);

    if (closeAtEnd)
    {
        if (descriptor->deactivate != nullptr)
            descriptor->deactivate (instance);
        descriptor->cleanup (instance);
    }
    else
    {
        keptHandle = instance;
    }
    return true;
}

bool runOnce (const std::string& kind, const std::string& path, bool closeAtEnd)
{
    void* library = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        std::fprintf (stderr, "dlopen: %s\n", dlerror());
        return false;
    }

    const std::string bundle = path.substr (0, path.find_last_of ('/') + 1);
    const bool ran = kind == "vst" ? runVst (library, closeAtEnd) : runLv2 (library, bundle, closeAtEnd);

    // The instance of the first round is still alive here.
    if (dlclose (library) != 0)
        return false;
    return ran;
}
}

int main (int argc, char** argv)
{
    if (argc != 3 || (std::strcmp (argv[1], "vst") != 0 && std::strcmp (argv[1], "lv2") != 0))
    {
        std::fprintf (stderr, "usage: badinput_unload_host vst|lv2 BINARY\n");
        return 2;
    }

    if (! runOnce (argv[1], argv[2], false))
        return 3;
    std::puts ("unloaded with an instance open");

    // Long enough for the plug-in's timers to have come round several times.
    std::this_thread::sleep_for (std::chrono::milliseconds (1500));

    if (! runOnce (argv[1], argv[2], true))
        return 4;
    std::puts ("loaded, used and unloaded again");

    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    return 0;
}
