// Faults that real hosts found, each driven with the host's own calls in its own order
// through the module's entry point.
#include "tests/vst2/ModuleFixture.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace vst;

namespace
{
constexpr int32_t fDelayLeft = 12, fFeedbackLeft = 14, fPanLeft = 16, fMixLeft = 30;

class HostCallOrder : public qvtest::ModuleFixture
{
protected:
    AEffect* effect() { return const_cast<AEffect*> (&plugin->effect()); }

    /** One clean echo on the left: 0.25 s, no feedback, no filter, all wet. */
    void setUpEcho()
    {
        plugin->setParameter (fDelayLeft, 0.25f);
        plugin->setParameter (fFeedbackLeft, 0.0f);
        plugin->setParameter (18, 0.0f);   // fFilterOnButton
        plugin->setParameter (fMixLeft, 1.0f);
    }

    /** The frame where an impulse's first echo lands on the left. */
    int echoPosition (int frames = 24000)
    {
        std::vector<float> l ((size_t) frames, 0.0f), r ((size_t) frames, 0.0f), outL ((size_t) frames), outR ((size_t) frames);
        l[0] = 1.0f;
        float* in[2] = { l.data(), r.data() };
        float* out[2] = { outL.data(), outR.data() };

        // In host-sized blocks, as the host sends them.
        for (int start = 0; start < frames; start += 512)
        {
            float* blockIn[2] = { in[0] + start, in[1] + start };
            float* blockOut[2] = { out[0] + start, out[1] + start };
            effect()->processReplacing (effect(), blockIn, blockOut, std::min (512, frames - start));
        }

        const auto peak = std::max_element (outL.begin(), outL.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
        return std::abs (*peak) > 0.5f ? (int) (peak - outL.begin()) : -1;
    }

    std::vector<float> currentValues()
    {
        std::vector<float> values;
        for (int32_t i = 0; i < plugin->numParameters(); ++i)
            values.push_back (plugin->getParameter (i));
        return values;
    }
};

// Audacity 3.2: resume and start at 44.1 kHz, then the project's rate and block size,
// then audio without another resume.
TEST_F (HostCallOrder, AudacitysRateAfterResumeSetsTheEchoTime)
{
    plugin->dispatch (effSetSampleRate, 0, 0, nullptr, 44100.0f);
    plugin->dispatch (effMainsChanged, 0, 1);
    plugin->dispatch (effStartProcess);
    plugin->dispatch (effSetSampleRate, 0, 0, nullptr, 48000.0f);
    plugin->dispatch (effSetBlockSize, 0, 512);
    setUpEcho();
    EXPECT_EQ (echoPosition(), 12000);

    // The usual order (rate, then resume) as before.
    plugin->dispatch (effStopProcess);
    plugin->dispatch (effMainsChanged, 0, 0);
    plugin->dispatch (effSetSampleRate, 0, 0, nullptr, 44100.0f);
    plugin->dispatch (effMainsChanged, 0, 1);
    EXPECT_EQ (echoPosition(), 11025);
}

// Hosts that restore the state they have just read hand back the module's own pointer.
TEST_F (HostCallOrder, ChunkRestoredFromTheModulesOwnPointer)
{
    for (const bool program : { true, false })
    {
        plugin->setParameter (fPanLeft, 0.125f);
        void* data = nullptr;
        const auto size = plugin->dispatch (effGetChunk, program ? 1 : 0, 0, &data);
        ASSERT_GT (size, 8);
        ASSERT_NE (data, nullptr);

        plugin->setParameter (fPanLeft, 0.75f);
        plugin->dispatch (effSetChunk, program ? 1 : 0, size, data);
        EXPECT_EQ (plugin->getParameter (fPanLeft), 0.125f) << (program ? "program" : "bank");
    }
}

TEST_F (HostCallOrder, ProgramNameCutInsideACharacterKeepsTheWholeCharacters)
{
    struct Case
    {
        const char* sent;
        const char* kept;
    };
    const Case cases[] = {
        // 26 bytes: the second snowman starts at byte 24.
        { "D\xc3\xa9lai tr\xc3\xa8s long xx\xe2\x98\x83\xe2\x98\x83", "D\xc3\xa9lai tr\xc3\xa8s long xx\xe2\x98\x83" },
        // Two of its three bytes inside the 24.
        { "D\xc3\xa9lai tr\xc3\xa8s long x\xe2\x98\x83\xe2\x98\x83", "D\xc3\xa9lai tr\xc3\xa8s long x\xe2\x98\x83" },
        // A two-byte character cut after its first byte.
        { "aaaaaaaaaaaaaaaaaaaaaaa\xc3\xa9", "aaaaaaaaaaaaaaaaaaaaaaa" },
        // A four-byte character cut after three.
        { "aaaaaaaaaaaaaaaaaaaaa\xf0\x9f\x8e\xb8", "aaaaaaaaaaaaaaaaaaaaa" },
        // Exactly 24 bytes that end on a whole character: nothing dropped.
        { "aaaaaaaaaaaaaaaaaaaaa\xe2\x98\x83", "aaaaaaaaaaaaaaaaaaaaa\xe2\x98\x83" },
        // Latin-1 that is not a cut UTF-8 sequence stays Latin-1.
        { "D\xe9lai tr\xe8s long", "D\xc3\xa9lai tr\xc3\xa8s long" },
    };

    for (const auto& c : cases)
    {
        char buffer[64] = {};
        std::strncpy (buffer, c.sent, sizeof (buffer) - 1);
        plugin->dispatch (effSetProgramName, 0, 0, buffer);
        EXPECT_EQ (plugin->programName(), c.kept) << c.sent;

        // Saved chunks carry the same name.
        qvhost::PluginInstance other (module);
        other.open();
        other.setChunk (plugin->getChunk (true), true);
        EXPECT_EQ (other.programName(), c.kept) << c.sent;
    }
}

// Carla saves the bank and restores it with the bank alone, selecting no program.
TEST_F (HostCallOrder, BankRestoreBringsBackTheCurrentProgramsSound)
{
    plugin->setProgram (3);
    setUpEcho();
    plugin->setParameter (15, 0.3f);   // fFeedbackRight
    char name[32] = "Session sound";
    plugin->dispatch (effSetProgramName, 0, 0, name);
    const auto saved = currentValues();
    const auto bank = plugin->getChunk (false);

    auto reopened = std::make_unique<qvhost::PluginInstance> (module, 44100.0, 512);
    reopened->open();
    reopened->setProgram (3);
    reopened->setChunk (bank, false);

    std::vector<float> restored;
    for (int32_t i = 0; i < reopened->numParameters(); ++i)
        restored.push_back (reopened->getParameter (i));
    EXPECT_EQ (restored, saved);
    EXPECT_EQ (reopened->programName(), "Session sound");
    EXPECT_EQ (reopened->getChunk (true), plugin->getChunk (true));

    // Its sound, not only its values: the echo lands where the saved delay puts it.
    reopened.reset();
    plugin->setProgram (0);
    plugin->setProgram (3);
    plugin->setParameter (fDelayLeft, 0.5f);
    plugin->setChunk (bank, false);
    EXPECT_EQ (echoPosition(), 11025);

    // A program selected afterwards brings that program, as before.
    plugin->setProgram (4);
    EXPECT_EQ (plugin->getParameter (fDelayLeft), 0.0f);
}

// Carla's discovery warns about time information taken without asking first.
TEST_F (HostCallOrder, AsksWhetherTheHostSendsTimeInfoOnceBeforeTheFirstQuery)
{
    for (const bool opened : { true, false })
    {
        auto fresh = std::make_unique<qvhost::PluginInstance> (module, 44100.0, 512);
        if (opened)
            fresh->open();
        std::vector<float> l (64), r (64);
        float* ch[2] = { l.data(), r.data() };
        for (int i = 0; i < 3; ++i)
            fresh->process (ch, ch, 64);

        const auto calls = fresh->hostCalls();
        const auto firstQuery = std::find_if (calls.begin(), calls.end(), [] (const qvhost::HostCall& c) { return c.opcode == audioMasterGetTime; });
        ASSERT_NE (firstQuery, calls.end());
        const auto asks = std::count_if (calls.begin(), calls.end(), [] (const qvhost::HostCall& c)
                                         { return c.opcode == audioMasterCanDo && c.text == "sendVstTimeInfo"; });
        EXPECT_EQ (asks, 1) << (opened ? "opened" : "never opened");
        const auto firstAsk = std::find_if (calls.begin(), calls.end(), [] (const qvhost::HostCall& c)
                                            { return c.opcode == audioMasterCanDo && c.text == "sendVstTimeInfo"; });
        EXPECT_LT (firstAsk - calls.begin(), firstQuery - calls.begin());
    }
}
}
