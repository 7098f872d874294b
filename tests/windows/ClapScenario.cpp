// One fixed session through a CLAP module, written as a transcript: the
// descriptor, every parameter's value text, the saved state and every output
// sample's bytes. Built for Linux and for Windows from this one file, so the
// Windows DLL's transcript (under Wine) can be compared with the Linux
// module's byte for byte.
//   qv-clap-scenario MODULE OUT
#include "clap/ClapAbi.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(_WIN32)
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

namespace
{
    std::string transcript;

    // Every entry ends in a newline; the raw samples follow all of this text in the output file.
    void line (const std::string& text) { transcript += text + "\n"; }

    // The plug-in is offered no host extensions and its requests are ignored, so nothing the host
    // does depends on the plug-in's timing.
    const void* QV_CLAPCALL noExtension (const clap::Host*, const char*) { return nullptr; }
    void QV_CLAPCALL nothing (const clap::Host*) {}

    // The list's ctx points back at this object, so an Events must stay where it was constructed;
    // a copy would still read the original's vector.
    struct Events
    {
        std::vector<clap::EventParamValue> values;
        clap::InputEvents list {};

        Events()
        {
            list.ctx = this;
            // Captureless lambdas convert to plain function pointers and find their Events through
            // ctx.
            list.size = [] (const clap::InputEvents* l) { return (uint32_t) static_cast<Events*> (l->ctx)->values.size(); };
            // There is no bounds check; the plug-in must ask only for indexes below size.
            list.get = [] (const clap::InputEvents* l, uint32_t i) -> const clap::EventHeader*
            { return &static_cast<Events*> (l->ctx)->values[i].header; };
        }

        void add (uint32_t time, uint32_t param, double value)
        {
            clap::EventParamValue e {};
            // The header's size is that of the whole event, and its time is the frame offset
            // within the block.
            e.header = { (uint32_t) sizeof e, time, clap::coreEventSpace, clap::eventParamValue, 0 };
            e.param_id = param;
            e.note_id = -1;
            // -1 in each of these, which CLAP treats as matching any port, channel and key.
            e.port_index = e.channel = e.key = -1;
            e.value = value;
            values.push_back (e);
        }
    };

    // Every event the plug-in tries to send back is refused, so none of its output events enter
    // the transcript.
    bool QV_CLAPCALL refuseEvent (const clap::OutputEvents*, const clap::EventHeader*) { return false; }

    int fail (const char* why)
    {
        // Returns 1 so main can return its result directly.
        std::fprintf (stderr, "qv-clap-scenario: %s\n", why);
        return 1;
    }
}

int main (int argc, char** argv)
{
    if (argc != 3)
        return fail ("usage: qv-clap-scenario MODULE OUT");

#if defined(_WIN32)
    HMODULE library = LoadLibraryA (argv[1]);
    const auto* entry = library != nullptr ? reinterpret_cast<const clap::PluginEntry*> (GetProcAddress (library, "clap_entry")) : nullptr;
#else
    void* library = dlopen (argv[1], RTLD_NOW | RTLD_LOCAL);
    const auto* entry = library != nullptr ? static_cast<const clap::PluginEntry*> (dlsym (library, "clap_entry")) : nullptr;
#endif
    // A missing entry and a refused init give the same message.
    if (entry == nullptr || ! entry->init (argv[1]))
        return fail ("no clap_entry");

    const auto* factory = static_cast<const clap::PluginFactory*> (entry->get_factory (clap::pluginFactoryId));
    // The scenario takes plug-in 0, so a factory with more than one plug-in is refused.
    if (factory == nullptr || factory->get_plugin_count (factory) != 1)
        return fail ("no plug-in factory with one plug-in");

    const auto* d = factory->get_plugin_descriptor (factory, 0);
    line (std::string ("id ") + d->id + " name " + d->name + " vendor " + d->vendor + " version " + d->version);
    // The features list ends at a null pointer.
    for (auto f = d->features; *f != nullptr; ++f)
        line (std::string ("feature ") + *f);

    clap::Host host {};
    host.clap_version = clap::interfaceVersion;
    host.name = host.vendor = host.url = host.version = "qv-clap-scenario";
    host.get_extension = noExtension;
    host.request_restart = host.request_process = host.request_callback = nothing;

    const clap::Plugin* plugin = factory->create_plugin (factory, &host, d->id);
    if (plugin == nullptr || ! plugin->init (plugin))
        return fail ("the plug-in was not made");

    const auto* params = static_cast<const clap::PluginParams*> (plugin->get_extension (plugin, clap::extParams));
    const auto* state = static_cast<const clap::PluginState*> (plugin->get_extension (plugin, clap::extState));
    if (params == nullptr || state == nullptr)
        return fail ("no params or state");

    // Values before activation, through params.flush.
    Events before;
    before.add (0, 9, 1.0);     // tempo sync
    before.add (0, 11, 1.0);    // dotted
    before.add (0, 12, 0.5);
    before.add (0, 13, 0.3);
    before.add (0, 14, 0.55);
    before.add (0, 15, 0.4);
    before.add (0, 26, 0.3);
    before.add (0, 6, 1.0);     // ping-pong
    // Used both by flush and by every process call; ctx stays null because refuseEvent never reads
    // it.
    clap::OutputEvents out { nullptr, refuseEvent };
    params->flush (plugin, &before.list, &out);

    for (uint32_t i = 0; i < params->count (plugin); ++i)
    {
        clap::ParamInfo info {};
        double value = 0.0;
        // Zeroed so that a value_to_text that writes nothing leaves an empty text.
        char text[256] = {};
        params->get_info (plugin, i, &info);
        // Read after the flush, so each line shows the flushed value rather than the default.
        params->get_value (plugin, info.id, &value);
        params->value_to_text (plugin, info.id, value, text, sizeof text);
        line (std::to_string (i) + " " + info.name + " " + text);
    }

    // 60 blocks of 512 frames make 30720 frames, about 0.7 s at 44100 Hz.
    constexpr uint32_t block = 512, blocks = 60;
    if (! plugin->activate (plugin, 44100.0, 1, block) || ! plugin->start_processing (plugin))
        return fail ("no activation");

    std::vector<float> inL (block), inR (block), outL (block), outR (block);
    float* ins[2] = { inL.data(), inR.data() };
    float* outs[2] = { outL.data(), outR.data() };
    clap::AudioBuffer inBuffer { ins, nullptr, 2, 0, 0 }, outBuffer { outs, nullptr, 2, 0, 0 };
    uint32_t noise = 12345;
    std::string samples;

    for (uint32_t b = 0; b < blocks; ++b)
    {
        for (uint32_t i = 0; i < block; ++i)
        {
            const uint32_t n = b * block + i;
            // The envelope repeats every 9000 samples and falls from 1 to 0 over the first 2000: n
            // = 9500 gives 500 and 0.75, n = 3000 gives 0.
            const float envelope = n % 9000 < 2000 ? 1.0f - (float) (n % 9000) / 2000.0f : 0.0f;
            // Unsigned arithmetic wraps modulo 2^32 identically on every platform.
            noise = noise * 1664525u + 1013904223u;
            // noise >> 8 is 0 to 16777215; dividing by 8388608 and subtracting 1 gives [-1, 1),
            // halved to [-0.5, 0.5).
            inL[i] = envelope * ((float) (noise >> 8) / 8388608.0f - 1.0f) * 0.5f;
            noise = noise * 1664525u + 1013904223u;
            inR[i] = envelope * ((float) (noise >> 8) / 8388608.0f - 1.0f) * 0.5f;
        }

        Events changes;
        if (b == 10) changes.add (100, 14, 0.8);
        if (b == 20) { changes.add (0, 12, 0.2); changes.add (300, 30, 0.9); }
        // Offset 511 is the last frame of a block.
        if (b == 30) changes.add (511, 9, 0.0);

        // Tempo and time signature are the same for every block and no position fields are set.
        clap::EventTransport transport {};
        transport.header = { (uint32_t) sizeof transport, 0, clap::coreEventSpace, clap::eventTransport, 0 };
        transport.flags = clap::transportHasTempo | clap::transportHasTimeSignature | clap::transportIsPlaying;
        transport.tempo = 133.0;
        transport.tsig_num = 4;
        transport.tsig_denom = 4;

        clap::Process p {};
        p.frames_count = block;
        p.transport = &transport;
        p.audio_inputs = &inBuffer;
        p.audio_outputs = &outBuffer;
        p.audio_inputs_count = p.audio_outputs_count = 1;
        p.in_events = &changes.list;
        p.out_events = &out;
        plugin->process (plugin, &p);

        // Each block adds 512 left floats then 512 right floats in native byte order, 245760 bytes
        // in all.
        samples.append (reinterpret_cast<const char*> (outL.data()), block * sizeof (float));
        samples.append (reinterpret_cast<const char*> (outR.data()), block * sizeof (float));
    }

    plugin->stop_processing (plugin);
    plugin->deactivate (plugin);

    std::string saved;
    // Appends every byte into saved and reports the whole size as written.
    clap::OStream stream { &saved, [] (const clap::OStream* s, const void* data, uint64_t size) -> int64_t
    {
        static_cast<std::string*> (s->ctx)->append (static_cast<const char*> (data), (size_t) size);
        return (int64_t) size;
    } };
    if (! state->save (plugin, &stream))
        return fail ("no state");
    // Saved after deactivation, so the state reflects the whole run including the automation.
    line ("state " + saved);

    plugin->destroy (plugin);
    entry->deinit();

    FILE* f = std::fopen (argv[2], "wb");
    if (f == nullptr)
        return fail ("cannot write the transcript");
    std::fwrite (transcript.data(), 1, transcript.size(), f);
    // Raw samples follow the text with no separator.
    std::fwrite (samples.data(), 1, samples.size(), f);
    std::fclose (f);
    std::printf ("%zu bytes of text, %zu bytes of samples\n", transcript.size(), samples.size());
    return 0;
}
