// The processor's time mode: carried in both state chunks only when it is
// not jump (a jump chunk is the one the plug-in always wrote; a chunk
// without the attribute brings jump), and in fade and glide the mix and
// output steps reach the output over a few milliseconds.

#include <gtest/gtest.h>
#include "core/TimeModeText.h"
#include "processor/DemoJuceFilter.h"
#include "tests/dsp/ClickMeasure.h"
#include <string>
#include <vector>

using namespace ParameterTable;

namespace
{
std::vector<uint8_t> bytesOf (const juce::MemoryBlock& block)
{
    const auto* b = static_cast<const uint8_t*> (block.getData());
    return { b, b + block.getSize() };
}

std::string documentOf (const std::vector<uint8_t>& chunk)
{
    const uint32_t n = (uint32_t) chunk[4] | ((uint32_t) chunk[5] << 8) | ((uint32_t) chunk[6] << 16) | ((uint32_t) chunk[7] << 24);
    return std::string (reinterpret_cast<const char*> (chunk.data() + 8), n);
}

std::vector<uint8_t> withDocument (const std::string& text)
{
    std::vector<uint8_t> b { 0x56, 0x43, 0x32, 0x21 };
    const auto n = (uint32_t) text.size();
    for (int i = 0; i < 4; ++i)
        b.push_back ((uint8_t) (n >> (8 * i)));
    b.insert (b.end(), text.begin(), text.end());
    b.push_back (0);
    b.push_back (0);
    return b;
}

std::vector<uint8_t> programChunk (DemoJuceFilter& f) { juce::MemoryBlock b; f.getProgramState (b); return bytesOf (b); }
std::vector<uint8_t> bankChunk (DemoJuceFilter& f)    { juce::MemoryBlock b; f.getState (b); return bytesOf (b); }

bool endsWith (const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare (s.size() - tail.size(), tail.size(), tail) == 0;
}

class TimeModeState : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
};
}

TEST_F (TimeModeState, JumpChunksAreByteIdenticalAndOtherModesAddOneAttribute)
{
    DemoJuceFilter fresh, f;
    const auto program = programChunk (fresh), bank = bankChunk (fresh);

    f.setTimeMode (1);
    EXPECT_TRUE (endsWith (documentOf (programChunk (f)), " programName=\"Default\" timeMode=\"fade\"/>"));
    f.setTimeMode (2);
    EXPECT_TRUE (endsWith (documentOf (programChunk (f)), " programName=\"Default\" timeMode=\"glide\"/>"));
    EXPECT_TRUE (endsWith (documentOf (bankChunk (f)), " ProgramName127=\"Default\" timeMode=\"glide\"/>"));

    // Back to jump: exactly what an instance that never left it writes.
    f.setTimeMode (0);
    EXPECT_EQ (programChunk (f), program);
    EXPECT_EQ (bankChunk (f), bank);

    // Out of range counts as jump.
    f.setTimeMode (7);
    EXPECT_EQ (f.getTimeMode(), 0);
    EXPECT_EQ (programChunk (f), program);
}

TEST_F (TimeModeState, EachModeComesBackFromEitherChunkAndAChunkWithoutOneBringsJump)
{
    for (int mode = 0; mode < TimeModeText::count; ++mode)
    {
        SCOPED_TRACE (TimeModeText::stored[mode]);
        DemoJuceFilter saved;
        saved.setTimeMode (mode);
        const auto program = programChunk (saved), bank = bankChunk (saved);

        for (bool useBank : { false, true })
        {
            DemoJuceFilter restored;
            restored.setTimeMode ((mode + 1) % TimeModeText::count);
            if (useBank)
                restored.setState (bank.data(), (int) bank.size());
            else
                restored.setProgramState (program.data(), (int) program.size());
            EXPECT_EQ (restored.getTimeMode(), mode) << (useBank ? "bank" : "program");
        }
    }

    // An older chunk (no attribute), a name in other case, an unknown name.
    struct Case { const char* tail; int expected; };
    const Case cases[] = { { "", 0 }, { " TIMEMODE=\"Glide\"", 2 }, { " timeMode=\" fade \"", 1 }, { " timeMode=\"wobble\"", 0 } };
    for (const Case& c : cases)
    {
        DemoJuceFilter f;
        f.setTimeMode (1);
        const auto chunk = withDocument (std::string ("<QV-DELAY_TX_PRESET fDelayLeft=\"0.25\"") + c.tail + "/>");
        f.setProgramState (chunk.data(), (int) chunk.size());
        EXPECT_EQ (f.getTimeMode(), c.expected) << c.tail;
    }

    // A chunk that is refused leaves the mode too.
    DemoJuceFilter f;
    f.setTimeMode (2);
    const auto wrongTag = withDocument ("<SOMETHING timeMode=\"fade\"/>");
    f.setProgramState (wrongTag.data(), (int) wrongTag.size());
    EXPECT_EQ (f.getTimeMode(), 2);
}

namespace
{
struct StillHost : FilterNativeCallbacks
{
    bool queryHostPosition (HostPosition& p) override { p = HostPosition::defaults(); return true; }
    void reportParameterChange (int, float) override {}
};

// The processor's output (left, then right) for a 440 Hz sine, with a mix
// and an output step at 1 s when `change`.
std::vector<float> renderThrough (int mode, bool change, bool after)
{
    StillHost host;
    DemoJuceFilter f;
    f.numInputChannels = f.numOutputChannels = 2;
    f.attachHost (&host);
    f.prepareToProcess (44100.0, 512);
    f.setTimeMode (mode);
    f.setParameter (fDelayLeft, 0.3f);
    f.setParameter (fDelayRight, 0.3f);
    f.setParameter (fFeedbackLeft, 0.3f);

    const auto apply = [&f] { f.setParameter (fMixLeft, 0.95f); f.setParameter (fOutputLeft, 0.9f); f.setParameter (fMixRight, 0.0f); };
    if (after)
        apply();

    const size_t frames = (size_t) (2.0 * 44100);
    const auto sine = clicks::sine (440.0, 44100.0, frames);
    std::vector<float> left (frames), right (frames);
    for (size_t at = 0; at < frames; at += 256)
    {
        if (change && at == 44032)
            apply();
        const int n = (int) std::min<size_t> (256, frames - at);
        std::vector<float> l (sine.begin() + (long) at, sine.begin() + (long) at + n), r = l;
        float* channels[2] = { l.data(), r.data() };
        juce::AudioBuffer<float> buffer (channels, 2, n);
        juce::MidiBuffer midi;
        f.processBlock (buffer, buffer, false, midi);
        std::copy (l.begin(), l.end(), left.begin() + (long) at);
        std::copy (r.begin(), r.end(), right.begin() + (long) at);
    }
    left.insert (left.end(), right.begin(), right.end());
    return left;
}
}

// The user's choice from the editor's menu: the processor takes it, then the
// front door hears of it once (the doors that show the mode as a parameter
// pass it to their host); a door that does not listen (VST 2.4) still has it
// set, and a value no mode has arrives as jump.
TEST_F (TimeModeState, AChoiceFromTheEditorIsSetThenReportedToTheDoorOnce)
{
    struct Listening final : FilterNativeCallbacks
    {
        DemoJuceFilter* filter = nullptr;
        std::vector<std::pair<int, int>> reports;   // the mode reported, the processor's mode then
        bool queryHostPosition (HostPosition&) override { return false; }
        void reportParameterChange (int, float) override {}
        void reportTimeModeChoice (int mode) override { reports.emplace_back (mode, filter->getTimeMode()); }
    };
    struct Silent final : FilterNativeCallbacks
    {
        bool queryHostPosition (HostPosition&) override { return false; }
        void reportParameterChange (int, float) override {}
    };

    DemoJuceFilter f;
    Listening listening;
    listening.filter = &f;
    f.attachHost (&listening);
    EditorLink& editorSide = f;

    editorSide.chooseTimeMode (2);
    editorSide.chooseTimeMode (7);
    EXPECT_EQ (listening.reports, (std::vector<std::pair<int, int>> { { 2, 2 }, { 0, 0 } }));

    Silent silent;
    f.attachHost (&silent);
    editorSide.chooseTimeMode (1);
    EXPECT_EQ (f.getTimeMode(), 1);
    f.attachHost (nullptr);
}

TEST_F (TimeModeState, MixAndOutputStepsAreSmoothedInFadeAndGlideOnly)
{
    for (int mode = 0; mode < TimeModeText::count; ++mode)
    {
        const auto before = renderThrough (mode, false, false), after = renderThrough (mode, false, true);
        const auto changed = renderThrough (mode, true, false);
        const size_t side = changed.size() / 2;

        double reference = 0.0, around = 0.0;
        for (size_t o : { (size_t) 0, side })
        {
            reference = std::max ({ reference, clicks::largestStep (before, o + 22050, o + side),
                                    clicks::largestStep (after, o + 22050, o + side) });
            around = std::max (around, clicks::largestStep (changed, o + 42000, o + 48000));
        }
        std::printf ("mix and output step, %-5s: largest step %.2f x without the change\n",
                     TimeModeText::stored[mode], around / reference);
        if (mode == 0)
            EXPECT_GT (around / reference, 1.5) << "jump steps at the block";
        else
            EXPECT_LE (around / reference, 1.5) << TimeModeText::stored[mode];
    }
}
