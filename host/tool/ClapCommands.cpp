/*
 * Renders an audio file through a CLAP plug-in and prints a CLAP module's description for `qvhost
 * info`. renderThroughClap works in a fixed order: it opens the input and reads the optional state
 * file before loading the module. It then loads the state, flushes the parameter settings and, if
 * asked, rewrites the saved state with the time mode. Next it activates at the input's sample rate
 * and streams blocks from feedBlocks through processBlock into an AtomicOutputFile, committed only
 * after the last block. printClapInfo queries one instance for its descriptor, extensions, ports,
 * latency and parameters.
 */
#include "host/tool/ClapCommands.h"
#include "host/tool/AtomicOutputFile.h"
#include "host/tool/Commands.h"
#include "host/tool/ProgressBar.h"
#include "host/tool/SoundFile.h"
#include "host/tool/TimeModeOption.h"
#include "host/ClapHost.h"
#include "host/HostError.h"

#include <sndfile.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace qvhost
{

int renderThroughClap (const ClapRenderRequest& o)
{
    // Opened before the module is loaded, so a missing or unreadable input fails without touching
    // the plug-in.
    SoundFile input = SoundFile::openForReading (o.inputPath);
    std::vector<uint8_t> state;
    if (o.statePath)
        state = readChunkFile (*o.statePath);

    ClapHostInstance instance (ClapModule::load (o.modulePath));
    // Only 1 or 2 channels are taken; the plug-in is driven with exactly two input and two output
    // buffers whatever the file holds.
    if (input.channels() != 1 && input.channels() != 2)
        throw HostError ("'" + o.inputPath + "' has " + std::to_string (input.channels())
                         + " channels but the plug-in takes 2: give a mono or a stereo file");

    // With no state path the vector stays empty and loadState is never called.
    if (! state.empty() && ! instance.loadState (state))
        throw HostError ("the plug-in refused the state in '" + *o.statePath + "'");

    std::vector<ClapParamChange> settings;
    for (const auto& p : o.parameters)
        settings.push_back ({ 0, instance.resolveParameter (p.name), (double) p.value });
    instance.flush (settings);

    // Applied after the parameters: the current state, parameter changes included, is saved,
    // rewritten by withTimeMode and loaded back. A failed save or a refused load both stop the
    // render.
    if (o.timeMode)
    {
        const auto current = instance.saveState();
        if (! current || ! instance.loadState (withTimeMode (*current, *o.timeMode)))
            throw HostError ("the plug-in did not take a state with the time mode");
    }

    const int sampleRate = input.sampleRate();
    if (! instance.activate (sampleRate, (uint32_t) o.blockSize))
        throw HostError ("the plug-in did not activate at " + std::to_string (sampleRate) + " Hz");

    // An explicit 16 gives PCM_16 and any other explicit value (24 after parsing) PCM_24. Without
    // one the output is float, except FLAC, which cannot hold float samples and gets 24-bit.
    int subtype = SF_FORMAT_FLOAT;
    if (o.sampleBits)
        subtype = *o.sampleBits == 16 ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_24;
    else if (o.outputMajor == SF_FORMAT_FLAC)
        subtype = SF_FORMAT_PCM_24;

    // Created only after every check above, so a refusal leaves no output file.
    AtomicOutputFile outputFile (o.outputPath);
    SoundFile output = SoundFile::openForWriting (outputFile.descriptor(), o.outputPath, o.outputMajor | subtype, 2, sampleRate);

    // The same transport goes with every block. Its sample position starts from the struct's
    // default and moves only while playing.
    ClapTransportState transport;
    transport.tempo = o.tempo;
    transport.timeSigNumerator = (uint16_t) o.timeSigNumerator;
    transport.timeSigDenominator = (uint16_t) o.timeSigDenominator;
    transport.playing = o.playing;
    transport.sampleRate = sampleRate;

    const int32_t block = o.blockSize;
    const int inChannels = input.channels();
    // Buffers are sized once for a full block; shorter blocks use only their first frames.
    std::vector<float> interleavedIn ((size_t) block * (size_t) inChannels), interleavedOut ((size_t) block * 2);
    std::vector<std::vector<float>> in (2, std::vector<float> ((size_t) block)), out (2, std::vector<float> ((size_t) block));
    float* inPointers[2] = { in[0].data(), in[1].data() };
    float* outPointers[2] = { out[0].data(), out[1].data() };

    // The tail is rounded to whole frames: 1.5 s at 48000 Hz gives 72000 frames.
    const auto tailFrames = (int64_t) std::llround (o.tailSeconds * sampleRate);
    // A negative frame count from the input counts as 0. The bar is enabled only for 20 s or more
    // of output, e.g. 960000 frames at 48000 Hz.
    const int64_t expected = std::max<int64_t> (input.frames(), 0) + tailFrames;
    ProgressBar progress (expected, expected >= 20 * (int64_t) sampleRate);

    // Runs one block with no events. The position advances only while playing, so a stopped
    // transport reports the same position every block. The block is then interleaved as frame f,
    // channel c at index f*2+c (frame 3 right lands at 7) and written.
    const auto processBlock = [&] (int32_t frames)
    {
        instance.process (inPointers, outPointers, (uint32_t) frames, {}, transport);
        if (o.playing)
            transport.samplePosition += frames;
        for (int32_t f = 0; f < frames; ++f)
            for (int c = 0; c < 2; ++c)
                interleavedOut[(size_t) f * 2 + (size_t) c] = out[(size_t) c][(size_t) f];
        output.write (interleavedOut.data(), frames);
        progress.update (output.frames());
    };

    // feedBlocks returns how many frames came from the input; deactivation follows the last block,
    // tail included.
    const int64_t inputFrames = feedBlocks (input, interleavedIn, in, block, tailFrames, processBlock);
    instance.deactivate();

    // The sound file is closed, so its header and data are complete, before the output is
    // committed under its real name.
    output.close();
    outputFile.commit();
    progress.finish();

    // The reported total adds the tail frames to the input frames actually read.
    const int64_t total = inputFrames + tailFrames;
    std::printf ("rendered %lld frames (%.3f s) at %d Hz, 2 channels through CLAP plug-in %s: %s\n", (long long) total,
                 (double) total / sampleRate, sampleRate, instance.descriptor().id, o.outputPath.c_str());
    return exitOk;
}

void printClapInfo (const std::string& modulePath, std::ostream& out)
{
    auto module = ClapModule::load (modulePath);
    // The module's CLAP version comes from its entry and is printed as major.minor.revision next
    // to the plug-in count.
    const auto& entryVersion = module->entry().clap_version;
    out << "Module:          " << modulePath << " (CLAP " << entryVersion.major << "." << entryVersion.minor << "."
        << entryVersion.revision << ", " << module->pluginCount() << " plug-in" << (module->pluginCount() == 1 ? "" : "s") << ")\n";

    ClapHostInstance instance (module);
    const auto& d = instance.descriptor();
    // Descriptor strings may be null; they print as empty text instead.
    const auto text = [] (const char* s) { return std::string (s != nullptr ? s : ""); };
    out << "Plug-in id:      " << text (d.id) << "\n"
        << "Name:            " << text (d.name) << "\n"
        << "Vendor:          " << text (d.vendor) << "\n"
        << "Version:         " << text (d.version) << "\n"
        << "Description:     " << text (d.description) << "\n"
        << "Features:       ";
    // features is a null-terminated list, and a null list prints nothing.
    for (auto f = d.features; f != nullptr && *f != nullptr; ++f)
        out << " " << *f;
    out << "\n";

    out << "Extensions:     ";
    // Only the listed extensions are probed; those the plug-in returns nothing for are left out.
    for (const char* id : { clap::extAudioPorts, clap::extParams, clap::extState, clap::extLatency, clap::extTail,
                            clap::extRender, clap::extGui, clap::extTimerSupport, clap::extPosixFdSupport })
        if (instance.extension (id) != nullptr)
            out << " " << id;
    out << "\n";

    // Ports are listed only when the plug-in offers the audio-ports extension, inputs first, then
    // outputs; a port whose info cannot be read is skipped.
    if (const auto* ports = static_cast<const clap::PluginAudioPorts*> (instance.extension (clap::extAudioPorts)))
        for (const bool isInput : { true, false })
            for (uint32_t i = 0; i < ports->count (&instance.plugin(), isInput); ++i)
            {
                clap::AudioPortInfo info {};
                if (ports->get (&instance.plugin(), i, isInput, &info))
                    out << (isInput ? "Input port:      " : "Output port:     ") << info.name << " (" << info.channel_count
                        << " channels, " << text (info.port_type) << ")\n";
            }

    // Printed only when the plug-in reports a latency.
    if (auto latency = instance.latency())
        out << "Latency:         " << *latency << " frames\n";

    const uint32_t count = instance.parameterCount();
    out << "Parameters:      " << count << "\n";
    // Parameters whose info is unavailable are skipped but still counted in the total above. An
    // unreadable value shows as 0 and a missing value text as empty. Lines longer than the
    // 512-byte buffer are cut by snprintf.
    for (uint32_t i = 0; i < count; ++i)
    {
        const auto info = instance.parameterInfo (i);
        if (! info)
            continue;
        const double value = instance.parameterValue (info->id).value_or (0.0);
        char line[512];
        std::snprintf (line, sizeof line, "  %2u  %-24s %g..%g default %-5g %s value %-5g %s\n", info->id, info->name,
                       info->min_value, info->max_value, info->default_value,
                       (info->flags & clap::paramIsStepped) != 0 ? "stepped   " : "continuous",
                       value, instance.valueToText (info->id, value).value_or ("").c_str());
        out << line;
    }
}

} // namespace qvhost
