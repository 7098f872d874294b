/*
 * Runs `qvhost render`: processes an audio file offline through one plug-in and writes the result.
 * parseOptions checks every option into RenderOptions. runRender passes CLAP modules to
 * renderThroughClap after refusing the VST-only options. For VST modules it reads the input, chunk
 * files and preset before opening the module, then checks channel counts and chunk support, all
 * before any output exists. Next it applies state in a fixed order, resolves the --at settings to
 * frames and sets the timeline. Last, feedBlocks drives processBlock, which applies due settings,
 * processes, interleaves and writes each block into an AtomicOutputFile that is committed at the
 * end.
 */
#include "host/tool/AtomicOutputFile.h"
#include "host/tool/ClapCommands.h"
#include "host/tool/CommandLine.h"
#include "host/tool/Commands.h"
#include "host/tool/ModuleReport.h"
#include "host/tool/ParameterSettings.h"
#include "host/tool/ProgressBar.h"
#include "host/tool/SoundFile.h"
#include "host/tool/TimeModeOption.h"
#include "host/ClapHost.h"
#include "host/HostError.h"
#include "host/ParameterResolver.h"
#include "host/PluginInstance.h"
#include "host/PresetFile.h"
#include "host/PresetTransfer.h"

#include <sndfile.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>

namespace qvhost
{

namespace
{
    // The parsed and range-checked options; fields left unset mean the command's default.
    struct RenderOptions
    {
        std::string modulePath, inputPath, outputPath;
        int outputMajor = 0;
        std::optional<int> sampleBits;   // 16 or 24; none: float (24 for FLAC)
        int32_t blockSize = 512;
        std::vector<ParameterSetting> parameters;
        std::optional<int32_t> program;
        // Each path is present only when its option was given; the files are read later in
        // runRender.
        std::optional<std::string> chunkPath, bankChunkPath, presetPath;
        double tempo = 120.0;
        int32_t timeSigNumerator = 4, timeSigDenominator = 4;
        bool playing = false;
        double tailSeconds = 0.0;
        std::optional<int> timeMode;
        std::vector<std::pair<double, ParameterSetting>> timed;   // --at, in time order
    };

    RenderOptions parseOptions (const CommandLine& line)
    {
        line.expectPositionals ({ "MODULE", "IN", "OUT" });
        RenderOptions o;
        o.modulePath = line.positionals()[0];
        o.inputPath = line.positionals()[1];
        o.outputPath = line.positionals()[2];

        // The output's container comes from its name; 0 means the extension is not one the writer
        // knows.
        o.outputMajor = SoundFile::majorFormatForName (o.outputPath);
        if (o.outputMajor == 0)
            throw UsageError ("cannot tell the output format from '" + o.outputPath + "': name it .wav, .aif, .aiff or .flac");

        if (auto format = line.value ("format"))
        {
            // "16" and "24" set the bit depth. "float" leaves sampleBits unset (float is the
            // default) but is refused for FLAC. Without --format, FLAC gets 24-bit later. Any
            // other text is refused.
            if (*format == "16" || *format == "24")
                o.sampleBits = std::atoi (format->c_str());
            else if (*format != "float")
                throw UsageError ("bad --format '" + *format + "': use 16, 24 or float");
            else if (o.outputMajor == SF_FORMAT_FLAC)
                throw UsageError ("FLAC holds no float samples: use --format 16 or 24 for a .flac output");
        }

        if (auto block = line.value ("block"))
        {
            // 1 to 65536 frames per processing call.
            const auto n = parseWhole (*block, "--block");
            if (n < 1 || n > 65536)
                throw UsageError ("bad --block '" + *block + "': use 1 to 65536 frames");
            o.blockSize = (int32_t) n;
        }

        o.parameters = parseParameterSettings (line);

        if (auto program = line.value ("program"))
            o.program = (int32_t) parseWhole (*program, "--program");
        o.chunkPath = line.value ("chunk");
        o.bankChunkPath = line.value ("bank-chunk");
        o.presetPath = line.value ("preset");

        if (auto tempo = line.value ("tempo"))
        {
            // Must be above 0 and at most 999 BPM.
            o.tempo = parseNumber (*tempo, "--tempo");
            if (o.tempo <= 0.0 || o.tempo > 999.0)
                throw UsageError ("bad --tempo '" + *tempo + "': use more than 0 and at most 999 BPM");
        }

        if (auto signature = line.value ("timesig"))
        {
            // "3/4" splits at the slash into 3 and 4. The denominator must be a power of two from
            // 1 to 64: d & (d - 1) is 0 for 8 (8 & 7) but 4 for 6 (6 & 5), so 6 is refused.
            const auto slash = signature->find ('/');
            if (slash == std::string::npos)
                throw UsageError ("bad --timesig '" + *signature + "': use N/D, for example 3/4");
            const auto n = parseWhole (signature->substr (0, slash), "--timesig numerator");
            const auto d = parseWhole (signature->substr (slash + 1), "--timesig denominator");
            const bool powerOfTwo = d >= 1 && d <= 64 && (d & (d - 1)) == 0;
            if (n < 1 || n > 64 || ! powerOfTwo)
                throw UsageError ("bad --timesig '" + *signature + "': N is 1 to 64, D one of 1, 2, 4, 8, 16, 32, 64");
            o.timeSigNumerator = (int32_t) n;
            o.timeSigDenominator = (int32_t) d;
        }

        o.playing = line.has ("playing");

        for (const auto& at : line.all ("at"))
        {
            // The time runs up to the first colon and the value starts after the last '='. For
            // "1.5:Mix=0.3" the colon is at 3 and '=' at 7, giving the name substr(4, 3) = "Mix".
            // Requiring equals at colon + 2 or later keeps the name at least one character long.
            const auto colon = at.find (':');
            const auto equals = at.find_last_of ('=');
            if (colon == std::string::npos || equals == std::string::npos || equals < colon + 2)
                throw UsageError ("bad --at '" + at + "': use SECONDS:NAME=VALUE");
            const double seconds = parseNumber (at.substr (0, colon), "time in --at " + at);
            // Written as a negation so a NaN time is refused along with negative ones.
            if (! (seconds >= 0.0))
                throw UsageError ("bad --at '" + at + "': the time is 0 seconds or more");
            o.timed.push_back ({ seconds, { at.substr (colon + 1, equals - colon - 1),
                                            (float) parseNumber (at.substr (equals + 1), "value in --at " + at) } });
        }
        // Stable, so settings with equal times keep their command-line order; applied in that
        // order, the later one wins.
        std::stable_sort (o.timed.begin(), o.timed.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

        if (auto mode = line.value ("time-mode"))
            o.timeMode = parseTimeMode (*mode);

        if (auto tail = line.value ("tail"))
        {
            o.tailSeconds = parseNumber (*tail, "--tail");
            // 0 to 3600 seconds of appended silence.
            if (o.tailSeconds < 0.0 || o.tailSeconds > 3600.0)
                throw UsageError ("bad --tail '" + *tail + "': use 0 to 3600 seconds");
        }
        return o;
    }

    // Names the sample format for the final message from its subtype bits; any other subtype
    // prints as "?".
    const char* sampleFormatName (int format)
    {
        switch (format & SF_FORMAT_SUBMASK)
        {
            case SF_FORMAT_PCM_16: return "16-bit";
            case SF_FORMAT_PCM_24: return "24-bit";
            case SF_FORMAT_FLOAT:  return "32-bit float";
            default:               return "?";
        }
    }
}

// Returns exitOk; every refusal leaves as a UsageError or HostError exception.
static int runRender (const std::vector<std::string>& arguments)
{
    // The options given with just a name (here only "playing") are flags; the others carry a
    // value.
    CommandLine line (arguments, { { "format", true }, { "block", true }, { "param", true, true }, { "program", true },
                                   { "chunk", true }, { "bank-chunk", true }, { "preset", true }, { "tempo", true }, { "timesig", true },
                                   { "playing" }, { "tail", true }, { "time-mode", true },
                                   { "at", true, true } });
    // Checked before parsing, so --help needs no MODULE, IN or OUT.
    if (line.wantsHelp())
    {
        std::cout << renderCommand.help;
        return exitOk;
    }
    const RenderOptions o = parseOptions (line);

    // A CLAP module keeps no programs or banks; its state is the program chunk's.
    if (isClapModulePath (o.modulePath))
    {
        // Programs, bank chunks, presets and --at have no CLAP path and are refused rather than
        // ignored.
        if (o.program || o.bankChunkPath || o.presetPath)
            throw UsageError ("a CLAP plug-in has no programs: use --chunk (a program chunk) and --param");
        if (! o.timed.empty())
            throw UsageError ("--at is for VST 2.4 modules; a CLAP plug-in takes --param only");
        // Aggregate initialization fills ClapRenderRequest's fields in declaration order, so this
        // list must follow that struct's order: chunkPath lands in statePath, timeMode last.
        return renderThroughClap ({ o.modulePath, o.inputPath, o.outputPath, o.outputMajor, o.sampleBits, o.blockSize,
                                    o.parameters, o.chunkPath, o.tempo, o.timeSigNumerator, o.timeSigDenominator,
                                    o.playing, o.tailSeconds, o.timeMode });
    }

    // Everything that can be checked goes first, so a refusal never leaves an output behind.
    SoundFile input = SoundFile::openForReading (o.inputPath);
    std::vector<uint8_t> bankChunk, programChunk;
    if (o.bankChunkPath)
        bankChunk = readChunkFile (*o.bankChunkPath);
    if (o.chunkPath)
        programChunk = readChunkFile (*o.chunkPath);
    std::optional<PresetFile> preset;
    // A bank preset stands in for --bank-chunk and a program preset for --chunk, so giving both of
    // a kind is refused.
    if (o.presetPath)
    {
        preset = PresetFile::readFile (*o.presetPath);
        if (preset->isBank() && o.bankChunkPath)
            throw UsageError ("--preset '" + *o.presetPath + "' is a bank and so is --bank-chunk: give one of them");
        if (! preset->isBank() && o.chunkPath)
            throw UsageError ("--preset '" + *o.presetPath + "' is a program and so is --chunk: give one of them");
    }

    const int sampleRate = input.sampleRate();
    // The module is opened at the input's sample rate and the chosen block size.
    auto instance = openModule (o.modulePath, sampleRate, o.blockSize);
    const int32_t moduleInputs = instance->numInputs();
    const int32_t moduleOutputs = instance->numOutputs();
    if (moduleInputs < 1)
        throw HostError ("the module has no audio inputs; render processes a file through an effect");
    if (moduleOutputs < 1)
        throw HostError ("the module has no audio outputs");
    // A 1-channel input is accepted whatever the module takes; otherwise the counts must match. A
    // two-input module takes mono or stereo files and refuses a 6-channel one.
    if (input.channels() != 1 && input.channels() != moduleInputs)
        throw HostError ("'" + o.inputPath + "' has " + std::to_string (input.channels()) + " channels but the module takes "
                         + std::to_string (moduleInputs) + (moduleInputs == 1 ? " input" : " inputs")
                         + ": give a mono file" + (moduleInputs > 1 ? " or one with " + std::to_string (moduleInputs) + " channels" : ""));

    // Chunk files need the module's chunk support; this check comes before any state is touched.
    if ((! bankChunk.empty() || ! programChunk.empty()) && ! instance->hasFlag (vst::effFlagsProgramChunks))
        throw HostError ("the module keeps no state chunks (effFlagsProgramChunks is clear); --chunk and --bank-chunk need them");
    // The preset is checked against the module before any state is loaded.
    if (preset)
        checkPresetFits (*instance, *preset, *o.presetPath);
    // State goes in this order: bank chunk, bank preset, program, program chunk, program preset,
    // parameters. Program-level state lands in whichever program is selected by then, so --program
    // overrides the bank preset's current program. Parameters come last and override everything
    // before.
    if (! bankChunk.empty())
        instance->setChunk (bankChunk, false);
    if (preset && preset->isBank())
        loadPreset (*instance, *preset, *o.presetPath);
    if (o.program)
        instance->setProgram (*o.program);
    if (! programChunk.empty())
        instance->setChunk (programChunk, true);
    if (preset && ! preset->isBank())
        loadPreset (*instance, *preset, *o.presetPath);
    applyParameterSettings (*instance, o.parameters);
    // The chunk flag is checked here too, because the time mode needs a chunk even when no chunk
    // option was given. The program chunk is read after the parameters, rewritten and set back, so
    // it keeps their values.
    if (o.timeMode)
    {
        if (! instance->hasFlag (vst::effFlagsProgramChunks))
            throw HostError ("the module keeps no state chunks (effFlagsProgramChunks is clear); --time-mode goes into one");
        instance->setChunk (withTimeMode (instance->getChunk (true), *o.timeMode), true);
    }

    // --at settings: resolved now, so a bad name is refused before OUT is made.
    std::vector<std::pair<int64_t, std::pair<int32_t, float>>> timed;
    // Resolved after all state is loaded and before OUT exists. Times become frames by rounding:
    // 0.25 s at 44100 Hz gives frame 11025.
    if (! o.timed.empty())
    {
        const auto resolver = ParameterResolver::fromInstance (*instance);
        for (const auto& t : o.timed)
            timed.push_back ({ (int64_t) std::llround (t.first * sampleRate), { resolver.resolve (t.second.name), t.second.value } });
    }
    size_t nextTimed = 0;
    int64_t framesDone = 0;

    auto& timeline = instance->timeline();
    timeline.setTempo (o.tempo);
    timeline.setTimeSignature (o.timeSigNumerator, o.timeSigDenominator);
    timeline.setPlaying (o.playing);
    // The timeline and offline mode are set before the module is resumed, so the first block
    // already sees them.
    instance->setOfflineRendering (true);

    // Same choice as for CLAP: an explicit 16 gives PCM_16, an explicit 24 PCM_24; otherwise
    // float, or 24-bit for FLAC.
    int subtype = SF_FORMAT_FLOAT;
    if (o.sampleBits)
        subtype = *o.sampleBits == 16 ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_24;
    else if (o.outputMajor == SF_FORMAT_FLAC)
        subtype = SF_FORMAT_PCM_24;

    // Made only after every check and state load above has passed.
    AtomicOutputFile outputFile (o.outputPath);
    SoundFile output = SoundFile::openForWriting (outputFile.descriptor(), o.outputPath, o.outputMajor | subtype,
                                                  moduleOutputs, sampleRate);

    const int32_t block = o.blockSize;
    const int inChannels = input.channels();
    std::vector<float> interleavedIn ((size_t) block * (size_t) inChannels);
    std::vector<float> interleavedOut ((size_t) block * (size_t) moduleOutputs);
    // One block-sized buffer per module input and output; the pointer arrays hand them to process.
    std::vector<std::vector<float>> inBuffers ((size_t) moduleInputs, std::vector<float> ((size_t) block));
    std::vector<std::vector<float>> outBuffers ((size_t) moduleOutputs, std::vector<float> ((size_t) block));
    std::vector<float*> inPointers, outPointers;
    for (auto& b : inBuffers)
        inPointers.push_back (b.data());
    for (auto& b : outBuffers)
        outPointers.push_back (b.data());

    // The tail is rounded to whole frames; a negative input frame count counts as 0. The bar is
    // enabled only for 20 s or more of output.
    const auto tailFrames = (int64_t) std::llround (o.tailSeconds * sampleRate);
    const int64_t expected = std::max<int64_t> (input.frames(), 0) + tailFrames;
    ProgressBar progress (expected, expected >= 20 * (int64_t) sampleRate);

    // Settings due at or before this block's first frame are applied before it is processed. A
    // setting at frame 11025 with 512-frame blocks waits for the block at 11264, because the one
    // at 10752 starts earlier. The timeline advances after processing, so each block sees its own
    // start position.
    auto processBlock = [&] (int32_t frames)
    {
        for (; nextTimed < timed.size() && timed[nextTimed].first <= framesDone; ++nextTimed)
            instance->setParameter (timed[nextTimed].second.first, timed[nextTimed].second.second);
        framesDone += frames;
        instance->process (inPointers.data(), outPointers.data(), frames);
        timeline.advance (frames);
        // Channel c of frame f goes to f * outputs + c; with 2 outputs, frame 3 right lands at 7.
        for (int32_t f = 0; f < frames; ++f)
            for (int32_t c = 0; c < moduleOutputs; ++c)
                interleavedOut[(size_t) f * (size_t) moduleOutputs + (size_t) c] = outBuffers[(size_t) c][(size_t) f];
        output.write (interleavedOut.data(), frames);
        progress.update (output.frames());
    };

    // resume before the first block and close after the last, tail included.
    instance->resume();
    const int64_t inputFrames = feedBlocks (input, interleavedIn, inBuffers, block, tailFrames, processBlock);
    instance->close();

    // The sound file is complete before commit gives it its real name; the progress bar finishes
    // last.
    output.close();
    outputFile.commit();
    progress.finish();

    // The total adds the tail to the input frames actually read.
    const int64_t total = inputFrames + tailFrames;
    std::printf ("rendered %lld frames (%.3f s) at %d Hz, %d channel%s, %s: %s\n", (long long) total,
                 (double) total / sampleRate, sampleRate, moduleOutputs, moduleOutputs == 1 ? "" : "s",
                 sampleFormatName (subtype), o.outputPath.c_str());
    return exitOk;
}

// The registered command: its name, the one-line summary, the full help printed for --help, and
// the function that runs it.
const Command renderCommand {
    "render",
    "render MODULE IN OUT [options]       process an audio file through the module",
    "usage: qvhost render MODULE IN OUT [options]\n"
    "\n"
    "Processes IN through one effect of MODULE, offline, block by block, and writes OUT at\n"
    "IN's sample rate. OUT's name picks its format: .wav, .aif/.aiff or .flac. A mono IN\n"
    "feeds every input of the module; any other IN needs as many channels as the module has\n"
    "inputs. OUT gets one channel per module output. OUT appears only when the whole render\n"
    "succeeded (it is written under a temporary name in the same folder, then renamed).\n"
    "\n"
    "options:\n"
    "  --format 16|24|float  sample format of OUT (default float; FLAC has no float: 24)\n"
    "  --block N             frames per processing call, 1 to 65536 (default 512)\n"
    "  --param NAME=VALUE    set a parameter before processing; repeatable (see below)\n"
    "  --param INDEX=VALUE\n"
    "  --program N           select program N\n"
    "  --bank-chunk FILE     load a bank state chunk (as saved by 'qvhost chunk get')\n"
    "  --chunk FILE          load a program state chunk ('qvhost chunk get --program')\n"
    "  --preset FILE         load a VST preset file ('qvhost preset save'): an .fxp like\n"
    "                        --chunk; an .fxb like --bank-chunk, then its current program\n"
    "                        is selected (--program picks another)\n"
    "  --tempo BPM           host tempo, more than 0 up to 999 (default 120)\n"
    "  --timesig N/D         host time signature (default 4/4)\n"
    "  --playing             the host transport plays (default: stopped); the play\n"
    "                        position starts at 0 and moves on with each block only\n"
    "                        while playing\n"
    "  --tail SECONDS        silence appended after IN so echoes ring out (default 0)\n"
    "  --at SECONDS:NAME=VALUE  set a parameter at the block that starts at SECONDS or the\n"
    "                        first one after (VST 2.4 modules); repeatable, NAME as --param\n"
    "  --time-mode MODE      how the plug-in's delay-time changes sound: jump (its default),\n"
    "                        fade or glide; set in its program chunk after the parameters\n"
    "\n"
    "Before processing, the settings are applied in this order, whatever their order on the\n"
    "command line: bank chunk or bank preset, program, program chunk or program preset,\n"
    "parameters, time mode. A preset for another plug-in, or a damaged one, is refused before\n"
    "OUT is made.\n"
    "\n"
    "Parameter names, tried in this order (exact, case counts):\n"
    "  1. an index, 0 to count - 1;\n"
    "  2. the name the module reports for exactly one parameter ('qvhost info' lists them);\n"
    "  3. a full name: when the module's program chunk holds name=\"value\" pairs whose names\n"
    "     line up one to one, in parameter order, with the reported names as their\n"
    "     beginnings, those names are the full names (so fPreDelayLeft and fPreDelayRight\n"
    "     are told apart although both are reported as \"fPreDela\");\n"
    "  4. only for modules without full names: a name beginning with the reported name of\n"
    "     exactly one parameter, when that reported name is 8 characters long (the most a\n"
    "     VST 2.4 module may report, so it may have been cut).\n"
    "A reported name that several parameters share is refused as ambiguous.\n"
    "\n"
    "A MODULE named *.clap is loaded as a CLAP plug-in: --param and --chunk (its state)\n"
    "apply through its parameters and state, and the tempo, time signature and --playing\n"
    "travel as the transport of every process call.\n"
    "\n"
    "A progress bar appears on stderr when it is a terminal and the output is 20 s or longer.\n",
    runRender,
};

} // namespace qvhost
