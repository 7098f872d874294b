/*
 * Checks the operations AudioFilterBase gives every processor, using a stub that implements each
 * required member trivially, counts calls to createEditor and records the state it is given. The
 * editor checks cover caching: a second request returns the same editor, forgetEditor clears it
 * only when given that editor, and no editor is held when createEditor returns nullptr. With a
 * single program, program state is checked to pass through to the whole state. Parameter gestures
 * are checked to reach the processor directly with no host attached, and through
 * reportParameterChange once a host is attached.
 */
#include <gtest/gtest.h>
#include "core/AudioFilterBase.h"
#include "core/AudioFilterEditor.h"
#include <vector>

namespace
{
/** The smallest processor: records what the contract's base operations do with it. */
struct MinimalProcessor : AudioFilterBase
{
    void prepareToProcess (double, int) override {}
    void releaseProcessing() override {}
    void processBlock (const juce::AudioBuffer<float>&, juce::AudioBuffer<float>&, bool, juce::MidiBuffer&) override {}
    // Every call is counted, including calls that return nullptr; offerEditor decides whether an
    // editor is made at all.
    AudioFilterEditor* createEditor() override { ++editorsCreated; return offerEditor ? new AudioFilterEditor (this) : nullptr; }
    int getNumParameters() override { return 1; }
    juce::String getParameterName (int) override { return "p"; }
    float getParameter (int) override { return value; }
    juce::String getParameterText (int) override { return {}; }
    void setParameter (int, float v) override { value = v; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    juce::String getProgramName (int) override { return {}; }
    void renameProgram (int, const juce::String&) override {}
    // Writes the five bytes "whole" so the fallback can be seen in the program state.
    void getState (juce::MemoryBlock& dest) override { dest.replaceAll ("whole", 5); }
    // Copies exactly size bytes, so the test can compare the text it was handed.
    void setState (const void* data, int size) override { received.assign ((const char*) data, (const char*) data + size); }

    int editorsCreated = 0;
    bool offerEditor = true;
    float value = 0.0f;
    std::string received;
};

struct RecordingHost : FilterNativeCallbacks
{
    explicit RecordingHost (AudioFilterBase& p) : processor (p) {}
    bool queryHostPosition (HostPosition&) override { return false; }
    // The host sets the value itself and then records what the processor holds, so a recorded 0.75
    // shows the gesture reached the processor by way of the host.
    void reportParameterChange (int index, float v) override
    {
        processor.setParameter (index, v);
        reports.push_back ({ index, processor.getParameter (index) });
    }
    AudioFilterBase& processor;
    std::vector<std::pair<int, float>> reports;   // value as the processor held it when the host heard
};

class ProcessorContract : public ::testing::Test
{
protected:
    // Declared before the processor, so JUCE is set up before the processor and any editor it
    // makes, and is shut down after them.
    juce::ScopedJuceInitialiser_GUI juce;
    MinimalProcessor processor;
};

TEST_F (ProcessorContract, EditorIsCreatedOnceAndForgottenOnlyByItself)
{
    auto* first = processor.getOrCreateEditor();
    // A second request must return the cached editor and must not call createEditor again.
    EXPECT_EQ (processor.getOrCreateEditor(), first);
    EXPECT_EQ (processor.editorsCreated, 1);

    // A different editor for the same processor; forgetting it must leave the active editor in
    // place.
    AudioFilterEditor stranger (&processor);
    processor.forgetEditor (&stranger);
    EXPECT_EQ (processor.getActiveEditor(), first);

    processor.forgetEditor (first);
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
    // Once the processor has forgotten it, the test deletes the editor itself.
    delete first;

    processor.offerEditor = false;
    // When createEditor returns nullptr, the request returns nullptr and no editor is left active.
    EXPECT_EQ (processor.getOrCreateEditor(), nullptr);
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}

TEST_F (ProcessorContract, SingleProgramStateFallsBackToTheWholeState)
{
    juce::MemoryBlock block;
    // With one program, getProgramState writes what getState writes, and setProgramState passes
    // its bytes to setState.
    processor.getProgramState (block);
    EXPECT_EQ (block.toString(), "whole");

    processor.setProgramState ("abc", 3);
    EXPECT_EQ (processor.received, "abc");
}

TEST_F (ProcessorContract, GesturesGoThroughTheHostWhenOneIsAttached)
{
    // With no host attached, the value still reaches setParameter.
    processor.setParameterAndNotifyHost (0, 0.25f);
    EXPECT_EQ (processor.value, 0.25f);

    HostPosition position;
    // With no host attached, no position is available.
    EXPECT_FALSE (processor.getHostPosition (position));

    RecordingHost host (processor);
    processor.attachHost (&host);
    processor.setParameterAndNotifyHost (0, 0.75f);
    // Exactly one report is expected, so the value must go through the host once and not be set a
    // second time around it.
    ASSERT_EQ (host.reports.size(), 1u);
    EXPECT_EQ (host.reports[0], std::make_pair (0, 0.75f));
}
}
