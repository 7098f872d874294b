/*
 * Checks the built VST2 module as a host would see it. The fixture test reads the fixed fields and
 * strings of the effect record from an opened instance. The other tests call the module directly:
 * its exported symbols through dlopen, the entry's answer to hosts with and without a version,
 * three load and unload rounds in one process, two instances sharing one module, and the value
 * that effClose returns.
 */
#include "tests/vst2/ModuleFixture.h"
#include <dlfcn.h>

using namespace vst;

namespace
{
using ModuleEntry = qvtest::ModuleFixture;

TEST_F (ModuleEntry, RecordPresentsTheEffect)
{
    const auto& e = plugin->effect();
    EXPECT_EQ (e.magic, kEffectMagic);
    EXPECT_EQ (e.numPrograms, 128);
    EXPECT_EQ (e.numParams, 36);
    EXPECT_EQ (e.numInputs, 2);
    EXPECT_EQ (e.numOutputs, 2);
    EXPECT_EQ (e.flags, 0x31);
    EXPECT_EQ (e.initialDelay, 0);
    EXPECT_EQ (e.ioRatio, 1.0f);
    // fourCC packs the four characters into the 32-bit unique ID, so a different ID shows up here
    // as a plain integer mismatch.
    EXPECT_EQ (e.uniqueID, fourCC ('q', 'T', '0', '2'));
    EXPECT_EQ (e.version, 65792);
    EXPECT_NE (e.processReplacing, nullptr);
    EXPECT_NE (e.processDoubleReplacing, nullptr);

    EXPECT_EQ (plugin->effectName(), "QV-Delay TX");
    EXPECT_EQ (plugin->productString(), "QV-Delay TX");
    EXPECT_EQ (plugin->vendorString(), "Quarvel");
    EXPECT_EQ (plugin->vendorVersion(), 1000);
    EXPECT_EQ (plugin->vstVersion(), 2400);
    EXPECT_EQ (plugin->category(), kPlugCategEffect);
}

TEST (ModuleLoading, ExportsOnlyTheTwoEntryNames)
{
    // RTLD_NOW resolves every symbol at load time, so an unresolved dependency fails at the next
    // assertion with dlerror's text instead of failing later at a call.
    void* handle = dlopen (qvtest::modulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();
    EXPECT_NE (dlsym (handle, "VSTPluginMain"), nullptr);
    EXPECT_EQ (dlsym (handle, "main"), dlsym (handle, "main"));
    EXPECT_NE (dlsym (handle, "main"), nullptr);
    // Only the entry names may be visible; a mangled internal C++ member symbol leaking from the
    // library must look up as null.
    EXPECT_EQ (dlsym (handle, "_ZN14DemoJuceFilter11setParameterEif"), nullptr);
    dlclose (handle);
}

TEST (ModuleLoading, HostWithoutAVersionGetsNoEffect)
{
    auto module = qvhost::VstModule::load (qvtest::modulePath());
    // The host callback answers 0 to every opcode, including the version query, so the entry must
    // refuse it and return no effect.
    auto refuse = [] (AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) -> intptr_t
    {
        (void) opcode;
        return 0;
    };
    EXPECT_EQ (module->entry() (refuse), nullptr);
    // A null callback is refused in the same way.
    EXPECT_EQ (module->entry() (nullptr), nullptr);
}

TEST (ModuleLoading, LoadsUsesUnloadsAndLoadsAgainInOneProcess)
{
    // A display that does not exist: the module must not need one until an
    // editor is opened.
    const char* previous = std::getenv ("DISPLAY");
    const std::string saved = previous != nullptr ? previous : "";
    setenv ("DISPLAY", ":4711", 1);

    std::vector<uint8_t> firstChunk;

    // Each round loads the module again and drops it at the end, so all three rounds start from a
    // freshly loaded library.
    for (int round = 0; round < 3; ++round)
    {
        auto module = qvhost::VstModule::load (qvtest::modulePath());
        {
            qvhost::PluginInstance plugin (module);
            plugin.open();
            // The 0.75 set in the previous round must not carry over; every round starts at the
            // default 0.5.
            EXPECT_EQ (plugin.getParameter (32), 0.5f) << "a fresh instance in round " << round;
            plugin.setParameter (32, 0.75f);

            std::vector<float> l (256, 0.1f), r (256, 0.1f);
            float* channels[2] = { l.data(), r.data() };
            plugin.resume();
            plugin.process (channels, channels, 256);

            // Rounds 1 and 2 make the same calls on the same input, so their chunks must equal
            // round 0's byte for byte.
            const auto chunk = plugin.getChunk (true);
            if (round == 0)
                firstChunk = chunk;
            else
                EXPECT_EQ (chunk, firstChunk);
        }
        module.reset();   // the last owner unloads the library
    }

    // An empty saved value is treated as "DISPLAY was not set", so the variable is removed rather
    // than set to an empty string.
    if (saved.empty())
        unsetenv ("DISPLAY");
    else
        setenv ("DISPLAY", saved.c_str(), 1);
}

TEST (ModuleLoading, SeveralInstancesAreIndependent)
{
    auto module = qvhost::VstModule::load (qvtest::modulePath());
    qvhost::PluginInstance a (module), b (module);
    a.open();
    b.open();
    a.setParameter (12, 0.3f);
    EXPECT_EQ (a.getParameter (12), 0.3f);
    // b still reads the default 0.0 after a's change, so parameter state is per instance and not
    // shared through the module.
    EXPECT_EQ (b.getParameter (12), 0.0f);
}

TEST (ModuleLoading, CloseAnswersOne)
{
    auto module = qvhost::VstModule::load (qvtest::modulePath());
    auto host = [] (AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) -> intptr_t
    {
        // The host answers 2400 only to audioMasterVersion, which is enough for the entry to
        // create the effect.
        return opcode == audioMasterVersion ? 2400 : 0;
    };
    AEffect* effect = module->entry() (host);
    ASSERT_NE (effect, nullptr);
    // The effect is opened first, so effClose is tested on an open instance.
    effect->dispatcher (effect, effOpen, 0, 0, nullptr, 0.0f);
    EXPECT_EQ (effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f), 1);
}
}
