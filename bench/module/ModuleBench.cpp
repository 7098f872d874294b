// Cost per stereo frame of the whole plug-in as a host sees it: the module
// loaded from its file, created through its entry point and driven through
// processReplacing, at host block sizes from 1 to 4096 frames. In the same run
// the engine alone processes blocks of 512 frames with the same settings, and
// the end of the output sets the module against it: the module's own cost
// beyond the engine is the ratio, and the small blocks are set against block
// 512.
//
// Two hosts drive the module. "Module" is a lean host whose callback answers
// the module's once-per-block position query from a record it keeps, as a
// host's audio thread does: what is measured is the module. "ModuleViaHostLib"
// is the project's host library (qvhost's), whose callback also records every
// call under two mutexes; the difference is the host's share.
//
// QV_BENCH_MODULE=path measures another build of the module with the same
// cases (for example one built from an older commit). On a shared machine run
// with --benchmark_repetitions=N (the ratios use the medians) and
// --benchmark_enable_random_interleaving=true, so every case sees the same
// disturbances.
#include <benchmark/benchmark.h>
#include "dsp/qDelaySyncCS.h"
#include "host/PluginInstance.h"
#include "host/VstModule.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int referenceBlock = 512;
const int moduleBlocks[] = { 1, 32, 64, 128, 512, 4096 };

// The settings of both cases: delay 0.3 s, feedback 0.5, filter frequency 0.6
// and resonance 0.3 in both lines; (b) switches both chains on with LP, HP
// and BP, (a) leaves every filter off.
namespace setting
{
    constexpr float delay = 0.3f, feedback = 0.5f, frequency = 0.6f, resonance = 0.3f;
}

std::vector<float> noise (int frames, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-0.5f, 0.5f);
    std::vector<float> v ((size_t) frames);
    for (auto& s : v)
        s = d (rng);
    return v;
}

const char* modulePath()
{
    const char* path = std::getenv ("QV_BENCH_MODULE");
    return path != nullptr && *path != 0 ? path : QV_BENCH_MODULE;
}

void applySettings (vst::AEffect* effect, bool filters)
{
    const auto set = [effect] (int index, float v) { effect->setParameter (effect, index, v); };
    set (12, setting::delay);      // fDelayLeft
    set (13, setting::delay);      // fDelayRight
    set (14, setting::feedback);   // fFeedbackLeft
    set (15, setting::feedback);   // fFeedbackRight
    const float on = filters ? 1.0f : 0.0f;
    for (int index : { 18, 19, 20, 21, 22, 23, 24, 25 })   // filter sections with LP, HP and BP
        set (index, on);
    set (26, setting::frequency);
    set (28, setting::frequency);
    set (27, setting::resonance);
    set (29, setting::resonance);
}

// The lean host: its callback answers from fixed records and keeps no books.
// The transport stands still at 120 BPM in 4/4, as with the host library.
namespace lean
{
    vst::VstTimeInfo timeInfo = []
    {
        vst::VstTimeInfo t {};
        t.sampleRate = sampleRate;
        t.tempo = 120.0;
        t.timeSigNumerator = 4;
        t.timeSigDenominator = 4;
        t.flags = vst::kVstTempoValid | vst::kVstPpqPosValid | vst::kVstTimeSigValid | vst::kVstBarsValid;
        return t;
    }();
    int32_t blockSize = 512;

    intptr_t QV_VSTCALL callback (vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
    {
        switch (opcode)
        {
            case vst::audioMasterVersion:                return vst::kVstVersion;
            case vst::audioMasterGetTime:                return (intptr_t) &timeInfo;
            case vst::audioMasterGetSampleRate:          return (intptr_t) sampleRate;
            case vst::audioMasterGetBlockSize:           return blockSize;
            case vst::audioMasterGetCurrentProcessLevel: return 2;   // real time
            default:                                     return 0;
        }
    }
}

struct Rig
{
    Rig (bool filters, int blockSize, bool hostLibrary) : block (blockSize)
    {
        module = qvhost::VstModule::load (modulePath());

        if (hostLibrary)
        {
            plugin = std::make_unique<qvhost::PluginInstance> (module, sampleRate, blockSize);
            plugin->open();
            effect = const_cast<vst::AEffect*> (&plugin->effect());
            applySettings (effect, filters);
            plugin->resume();
        }
        else
        {
            lean::blockSize = blockSize;
            effect = module->entry() (&lean::callback);
            dispatch (vst::effOpen);
            dispatch (vst::effSetSampleRate, 0, nullptr, (float) sampleRate);
            dispatch (vst::effSetBlockSize, blockSize);
            applySettings (effect, filters);
            dispatch (vst::effMainsChanged, 1);
            dispatch (vst::effStartProcess);
        }

        inL = noise (blockSize, 7);
        inR = noise (blockSize, 8);
        outL.resize ((size_t) blockSize);
        outR.resize ((size_t) blockSize);
    }

    ~Rig()
    {
        if (plugin == nullptr)
        {
            dispatch (vst::effStopProcess);
            dispatch (vst::effMainsChanged, 0);
            dispatch (vst::effClose);
        }
    }

    void dispatch (int32_t opcode, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        effect->dispatcher (effect, opcode, 0, value, ptr, opt);
    }

    // Straight through the record, as a host's audio thread calls it.
    void run()
    {
        float* in[2] = { inL.data(), inR.data() };
        float* out[2] = { outL.data(), outR.data() };
        effect->processReplacing (effect, in, out, block);
    }

    int block;
    std::shared_ptr<qvhost::VstModule> module;
    std::unique_ptr<qvhost::PluginInstance> plugin;
    vst::AEffect* effect = nullptr;
    std::vector<float> inL, inR, outL, outR;
};

void perFrame (benchmark::State& state, int framesPerIteration)
{
    state.SetItemsProcessed ((int64_t) state.iterations() * framesPerIteration);
    // Seconds per stereo frame of CPU time, shown with an SI prefix ("7.1n").
    state.counters["per_frame"] = benchmark::Counter (framesPerIteration, benchmark::Counter::kIsIterationInvariantRate
                                                                              | benchmark::Counter::kInvert);
}

void moduleCase (benchmark::State& state, bool filters, int blockSize, bool hostLibrary)
{
    Rig rig (filters, blockSize, hostLibrary);

    // A second of audio first, so the delay lines are full of signal.
    for (int done = 0; done < (int) sampleRate; done += blockSize)
        rig.run();

    for (auto _ : state)
    {
        rig.run();
        benchmark::DoNotOptimize (rig.outL.data());
        benchmark::ClobberMemory();
    }

    perFrame (state, blockSize);
}

// The engine as the module drives it, in blocks of 512 interleaved frames
// copied in fresh for each block (the engine works in place).
void engineCase (benchmark::State& state, bool filters)
{
    qDelaySyncCS e;
    const float on = filters ? 1.0f : 0.0f;
    e.setSampleRate ((float) sampleRate);
    EngineControls c;
    for (LineControls* line : { &c.left, &c.right })
    {
        line->preDelay = 0.0f;
        line->delay = setting::delay;
        line->feedback = setting::feedback;
        line->filterOn = line->lowPass = line->highPass = line->bandPass = on;
        line->frequency = setting::frequency;
        line->resonance = setting::resonance;
        line->pan = 0.0f;
    }
    c.tempo = 120.0f;
    e.update (c);

    const std::vector<float> left = noise (referenceBlock, 7), right = noise (referenceBlock, 8);
    std::vector<float> input (2 * (size_t) referenceBlock), frames (input.size());
    for (size_t i = 0; i < left.size(); ++i)
    {
        input[2 * i] = left[i];
        input[2 * i + 1] = right[i];
    }

    for (int done = 0; done < (int) sampleRate; done += referenceBlock)
    {
        std::copy (input.begin(), input.end(), frames.begin());
        e.processFrames (frames.data(), referenceBlock);
    }

    for (auto _ : state)
    {
        std::copy (input.begin(), input.end(), frames.begin());
        e.processFrames (frames.data(), referenceBlock);
        benchmark::DoNotOptimize (frames.data());
        benchmark::ClobberMemory();
    }

    perFrame (state, referenceBlock);
}

std::string caseName (bool filters)            { return filters ? "b" : "a"; }
std::string moduleName (bool filters, int n)   { return "Module/" + caseName (filters) + "/block:" + std::to_string (n); }
std::string hostLibName (bool filters, int n)  { return "ModuleViaHostLib/" + caseName (filters) + "/block:" + std::to_string (n); }
std::string engineName (bool filters)          { return "EngineBlocks/" + caseName (filters) + "/block:512"; }

// Reports as the console does, and keeps every repetition's CPU time per
// frame so the ratios can be taken from the medians at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        // Each repetition, or (when only aggregates are reported) the median.
        for (const auto& run : runs)
        {
            const auto counter = run.counters.find ("per_frame");
            if (run.error_occurred || counter == run.counters.end())
                continue;
            if (run.run_type == Run::RT_Iteration)
                perFrame[run.run_name.function_name].push_back (counter->second.value);
            else if (run.aggregate_name == "median")
                reportedMedian[run.run_name.function_name] = counter->second.value;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto& os = GetOutputStream();
        char line[200];

        const auto ratio = [&] (const std::string& label, const std::string& top, const std::string& bottom, const char* goal)
        {
            const double a = median (top), b = median (bottom);
            if (a <= 0.0 || b <= 0.0)
                return;
            std::snprintf (line, sizeof line, "  %-42s %6.2f ns / %6.2f ns = %5.2fx   %s\n",
                           label.c_str(), a * 1e9, b * 1e9, a / b, goal);
            os << line;
        };

        os << "\nMedian CPU time per stereo frame, as ratios:\n";
        ratio ("(b) module block 512 / engine blocks", moduleName (true, 512), engineName (true), "(goal <= 1.1)");
        ratio ("(a) module block 512 / engine blocks", moduleName (false, 512), engineName (false), "(goal <= 1.5)");
        for (bool filters : { true, false })
            for (int n : moduleBlocks)
                if (n != 512)
                    ratio ("(" + caseName (filters) + ") module block " + std::to_string (n) + " / module block 512",
                           moduleName (filters, n), moduleName (filters, 512),
                           filters && n == 32 ? "(goal <= 1.3)" : "");

        os << "  with the host library's callback:\n";
        ratio ("(b) module block 512 / engine blocks", hostLibName (true, 512), engineName (true), "");
        ratio ("(a) module block 512 / engine blocks", hostLibName (false, 512), engineName (false), "");
        ratio ("(b) module block 32 / module block 512", hostLibName (true, 32), hostLibName (true, 512), "");

        for (bool filters : { false, true })
        {
            const double call = median (moduleName (filters, 1));
            if (call > 0.0)
            {
                std::snprintf (line, sizeof line, "  (%s) one processReplacing call of 1 frame: %.0f ns\n",
                               caseName (filters).c_str(), call * 1e9);
                os << line;
            }
        }
    }

private:
    double median (const std::string& name) const
    {
        const auto found = perFrame.find (name);
        if (found == perFrame.end() || found->second.empty())
        {
            const auto reported = reportedMedian.find (name);
            return reported != reportedMedian.end() ? reported->second : 0.0;
        }
        std::vector<double> v = found->second;
        std::sort (v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
    }

    std::map<std::string, std::vector<double>> perFrame;
    std::map<std::string, double> reportedMedian;
};
}

int main (int argc, char** argv)
{
    for (bool filters : { false, true })
    {
        benchmark::RegisterBenchmark (engineName (filters).c_str(), [filters] (benchmark::State& s) { engineCase (s, filters); })
            ->Unit (benchmark::kMicrosecond);
        for (int n : moduleBlocks)
            benchmark::RegisterBenchmark (moduleName (filters, n).c_str(), [filters, n] (benchmark::State& s) { moduleCase (s, filters, n, false); })
                ->Unit (n < 128 ? benchmark::kNanosecond : benchmark::kMicrosecond);
        for (int n : { 32, 512 })
            benchmark::RegisterBenchmark (hostLibName (filters, n).c_str(), [filters, n] (benchmark::State& s) { moduleCase (s, filters, n, true); })
                ->Unit (n < 128 ? benchmark::kNanosecond : benchmark::kMicrosecond);
    }

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
