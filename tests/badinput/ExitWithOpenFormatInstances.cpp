// A CLAP or VST3 host that ends its process with instances still open: loads
// the plug-in, makes two instances, runs audio through one, and returns from
// main without destroying them or unloading anything.
//   badinput_exit_format_host clap QV-DelayTX.clap
//   badinput_exit_format_host vst3 QV-DelayTX.vst3/Contents/x86_64-linux/QV-DelayTX.so
// The VST3 side goes straight through dlopen and the module's exports, as a
// host without a hosting library does.
#include "host/ClapHost.h"
#if ! QV_NO_VST3
 #include "pluginterfaces/base/ipluginbase.h"
 #include "pluginterfaces/vst/ivstaudioprocessor.h"
 #include "pluginterfaces/vst/ivstcomponent.h"
#endif

#include "tests/badinput/ExitThreadCheck.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

// What the host forgets to close, kept where a leak checker sees it.
std::vector<qvhost::ClapHostInstance*> keptClap;

namespace
{
constexpr int frames = 256;

// Makes two CLAP instances but activates and processes audio only through the first. Neither is
// ever destroyed, and both stay reachable through keptClap. It returns false only when activation
// fails.
bool runClap (const std::string& path)
{
    auto module = qvhost::ClapModule::load (path);

    for (int i = 0; i < 2; ++i)
        keptClap.push_back (new qvhost::ClapHostInstance (module));

    if (! keptClap[0]->activate (48000.0, frames))
        return false;

    std::vector<float> l (frames, 0.1f), r (frames, 0.1f);
    // The same channel array is passed as input and output, so each block is processed in place
    // and reads the previous block's output.
    float* channels[2] = { l.data(), r.data() };

    // Twenty blocks, each with one entry whose last value rises by 0.01 per block: 0.05 on the
    // first block, 0.24 on the last.
    for (int block = 0; block < 20; ++block)
        keptClap[0]->process (channels, channels, frames, { { 0, 12, 0.05 + 0.01 * block } });

    return true;
}

#if QV_NO_VST3
// In a build without VST3 the vst3 mode always fails, so main returns 3.
bool runVst3 (const std::string&)
{
    return false;
}
#else
using namespace Steinberg;
// Holds two components and one processor interface. None is released, so both instances are still
// open at exit.
std::vector<FUnknown*> keptVst3;

bool runVst3 (const std::string& path)
{
    // RTLD_NOW resolves every symbol at load time, and RTLD_LOCAL keeps the plug-in's symbols out
    // of the global namespace.
    void* library = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
    {
        std::fprintf (stderr, "dlopen: %s\n", dlerror());
        return false;
    }

    using ModuleEntry = bool (*) (void*);
    using GetFactory = IPluginFactory* (PLUGIN_API*) ();
    auto entry = reinterpret_cast<ModuleEntry> (dlsym (library, "ModuleEntry"));
    auto getFactory = reinterpret_cast<GetFactory> (dlsym (library, "GetPluginFactory"));

    // ModuleEntry must succeed with the library handle before the factory is used.
    if (entry == nullptr || getFactory == nullptr || ! entry (library))
        return false;

    IPluginFactory* factory = getFactory();

    if (factory == nullptr)
        return false;

    PClassInfo info {};
    bool found = false;

    // Stops at the first class in the audio-effect category, leaving its cid in info.
    for (int32 i = 0; i < factory->countClasses() && ! found; ++i)
        found = factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0;

    if (! found)
        return false;

    for (int i = 0; i < 2; ++i)
    {
        Vst::IComponent* component = nullptr;

        if (factory->createInstance (info.cid, Vst::IComponent_iid, (void**) &component) != kResultOk || component == nullptr)
            return false;

        // No host context is passed, so the plug-in gets no host callbacks.
        component->initialize (nullptr);
        keptVst3.push_back (component);
    }

    Vst::IAudioProcessor* processor = nullptr;

    // Only the first component is asked for its processor, so only that instance runs audio.
    if (keptVst3[0]->queryInterface (Vst::IAudioProcessor_iid, (void**) &processor) != kResultOk || processor == nullptr)
        return false;

    keptVst3.push_back (processor);
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, frames, 48000.0 };
    processor->setupProcessing (setup);
    // setupProcessing, then setActive, then setProcessing: the processor is set up and active
    // before the first process call.
    static_cast<Vst::IComponent*> (keptVst3[0])->setActive (true);
    processor->setProcessing (true);

    std::vector<float> l (frames, 0.1f), r (frames, 0.1f);
    float* channels[2] = { l.data(), r.data() };
    Vst::AudioBusBuffers in {}, out {};
    in.numChannels = out.numChannels = 2;
    in.channelBuffers32 = out.channelBuffers32 = channels;

    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = frames;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;

    for (int block = 0; block < 20; ++block)
        processor->process (data);

    return true;
}
#endif
}

int main (int argc, char** argv)
{
    // Exit status 2 means bad usage and 3 means a failed or throwing run. Otherwise main returns
    // 0, though the exit check can still end the process with 4.
    if (argc != 3 || (std::strcmp (argv[1], "clap") != 0 && std::strcmp (argv[1], "vst3") != 0))
    {
        std::fprintf (stderr, "usage: badinput_exit_format_host clap|vst3 BINARY\n");
        return 2;
    }

    // This must run before any plug-in code is loaded, or the plug-in's own threads would be
    // counted in the baseline.
    exitcheck::checkAtExit();

    try
    {
        if (! (std::strcmp (argv[1], "clap") == 0 ? runClap (argv[2]) : runVst3 (argv[2])))
            return 3;
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "%s\n", e.what());
        return 3;
    }

    std::puts ("leaving with two instances open");
    return 0;   // nothing is closed, the module stays loaded
}
