// Saving and loading a processor's program document for the formats without
// chunks: the bytes read once, the processor's answer reported, nothing
// changed by what it refuses.
#include <gtest/gtest.h>
#include "core/AudioFilterBase.h"
#include "core/ProgramDocument.h"
#include "core/StateEnvelope.h"
#include <string>
#include <vector>

namespace
{
    /** A processor that takes documents tagged "P" as programs and "B" as
        whole states, and records what it was handed. */
    class DocumentProcessor : public AudioFilterBase
    {
    public:
        // One record per document the processor accepted: its tag and whether it came as a whole
        // state.
        struct Taken
        {
            std::string tag;
            bool wholeState;
        };

        std::vector<Taken> taken;
        // Saved through getProgramState inside an envelope. The save test expects this bare text
        // back, not the envelope.
        std::string programText = "<P v=\"0.5\"/>";

        // A whole state must be tagged "B" and a program "P". A refusal returns false and records
        // nothing, so the tests can see that nothing was applied.
        bool applyStateDocument (const ChunkElement& document, bool wholeState) override
        {
            if (document.tag != (wholeState ? "B" : "P"))
                return false;
            taken.push_back ({ document.tag, wholeState });
            return true;
        }

        void getProgramState (juce::MemoryBlock& destination) override
        {
            StateEnvelope::wrap (programText.data(), programText.size(), destination);
        }

        // The rest of the processor interface, with no behaviour these tests rely on.
        void prepareToProcess (double, int) override {}
        void releaseProcessing() override {}
        void processBlock (const juce::AudioBuffer<float>&, juce::AudioBuffer<float>&, bool, juce::MidiBuffer&) override {}
        AudioFilterEditor* createEditor() override { return nullptr; }
        int getNumParameters() override { return 0; }
        juce::String getParameterName (int) override { return {}; }
        float getParameter (int) override { return 0.0f; }
        juce::String getParameterText (int) override { return {}; }
        void setParameter (int, float) override {}
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        juce::String getProgramName (int) override { return {}; }
        void renameProgram (int, const juce::String&) override {}
        // The whole state is the same program document.
        void getState (juce::MemoryBlock& destination) override { getProgramState (destination); }
        void setState (const void*, int) override {}
    };

    // Bare text bytes, with no terminating zero.
    std::vector<uint8_t> bytesOf (const std::string& text) { return { text.begin(), text.end() }; }

    // The same text wrapped by StateEnvelope, as a chunk carries it.
    std::vector<uint8_t> inEnvelope (const std::string& text)
    {
        juce::MemoryBlock block;
        StateEnvelope::wrap (text.data(), text.size(), block);
        const auto* p = static_cast<const uint8_t*> (block.getData());
        return { p, p + block.getSize() };
    }
}

TEST (ProgramDocument, LoadsATextOrAChunkOnceAndReportsWhetherTheProcessorTookIt)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool taken;
    };

    // The document, a zero, then "x</", which would not parse. The load succeeds only if reading
    // stops at the first zero.
    std::vector<uint8_t> withZeroAndMore = bytesOf ("<P/>");
    withZeroAndMore.push_back (0);
    withZeroAndMore.insert (withZeroAndMore.end(), { 'x', '<', '/' });

    // A zero byte first leaves an empty text. "<B/>" is refused because loadProgram hands the
    // document over as a program, and the processor takes only "P" then.
    const Case cases[] = {
        { "the document text",                  bytesOf ("<P v=\"1\"/>"),       true },
        { "up to its first zero byte",          withZeroAndMore,                 true },
        { "a program chunk in its envelope",    inEnvelope ("<P v=\"1\"/>"),    true },
        { "another processor's tag",            bytesOf ("<Q/>"),                false },
        { "a whole state where a program goes", bytesOf ("<B/>"),                false },
        { "not well formed",                    bytesOf ("<P v=\"1\""),         false },
        { "a zero byte first",                  { 0, '<', 'P', '/', '>' },       false },
        { "nothing",                            {},                              false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DocumentProcessor processor;
        EXPECT_EQ (ProgramDocument::loadProgram (processor, c.bytes.data(), c.bytes.size()), c.taken);
        EXPECT_EQ (processor.taken.size(), c.taken ? 1u : 0u) << "handed over once, or not at all";
        if (c.taken)
        {
            // loadProgram always hands its document over as a program, never as a whole state.
            EXPECT_FALSE (processor.taken[0].wholeState);
        }
    }

    DocumentProcessor processor;
    // A null pointer is refused even with a non-zero size.
    EXPECT_FALSE (ProgramDocument::loadProgram (processor, nullptr, 4));
}

TEST (ProgramDocument, LoadsAChunkAsTheWholeStateOrAProgramAndOnlyInItsEnvelope)
{
    DocumentProcessor processor;
    const auto bank = inEnvelope ("<B/>");
    const auto program = inEnvelope ("<P/>");
    const auto bare = bytesOf ("<B/>");

    EXPECT_TRUE (ProgramDocument::loadChunk (processor, bank.data(), bank.size(), true));
    EXPECT_TRUE (ProgramDocument::loadChunk (processor, program.data(), program.size(), false));
    // The envelope is valid, but "<P/>" offered as a whole state fails the processor's "B" check.
    EXPECT_FALSE (ProgramDocument::loadChunk (processor, program.data(), program.size(), true)) << "a program is no whole state";
    EXPECT_FALSE (ProgramDocument::loadChunk (processor, bare.data(), bare.size(), true)) << "no envelope";
    // Only the two accepted chunks reached the processor.
    ASSERT_EQ (processor.taken.size(), 2u);
    EXPECT_TRUE (processor.taken[0].wholeState);
    EXPECT_FALSE (processor.taken[1].wholeState);
}

TEST (ProgramDocument, SavesTheProgramTextFollowedByAZeroAndNothingForAChunkThatIsNone)
{
    DocumentProcessor processor;
    const auto saved = ProgramDocument::save (processor);
    ASSERT_TRUE (saved.ok());
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (saved.data()), saved.size()), processor.programText);
    // The text `<P v="0.5"/>` is 12 bytes, so saved.size() is 12 and the zero sits at index 12,
    // just outside the counted size.
    EXPECT_EQ (saved.data()[saved.size()], 0) << "a terminated string for the formats that store one";

    // What was saved loads back.
    DocumentProcessor other;
    // Passing exactly the counted bytes is enough; the zero after them is not needed to load.
    EXPECT_TRUE (ProgramDocument::loadProgram (other, saved.data(), saved.size()));

    processor.programText.clear();
    EXPECT_FALSE (ProgramDocument::save (processor).ok()) << "an empty text is no document";
}
