// The product as every front door sets it up: stereo, the door as the way
// back to the host while it lives, an editor to open, a block driver.
#include <gtest/gtest.h>
#include "core/AudioFilterEditor.h"
#include "editor/ProductInstance.h"
#include "tests/support/MessagePump.h"
#include <vector>

namespace
{
    struct RecordingDoor : FilterNativeCallbacks
    {
        std::vector<std::pair<int, float>> reported;
        int positionsAsked = 0;

        bool queryHostPosition (HostPosition&) override { ++positionsAsked; return false; }
        void reportParameterChange (int index, float value) override { reported.emplace_back (index, value); }
    };
}

TEST (ProductInstance, IsTheProcessorInStereoWithTheDoorAsItsWayBackAndAnEditor)
{
    juce::ScopedJuceInitialiser_GUI juce;
    RecordingDoor door;

    {
        ProductInstance product (door);
        auto& processor = product.processor();
        EXPECT_EQ (processor.numInputChannels, 2);
        EXPECT_EQ (processor.numOutputChannels, 2);

        // The editor's changes reach the door.
        processor.setParameterAndNotifyHost (ParameterTable::fFeedbackLeft, 0.25f);
        ASSERT_EQ (door.reported.size(), 1u);
        EXPECT_EQ (door.reported[0], std::make_pair ((int) ParameterTable::fFeedbackLeft, 0.25f));

        // A block through the driver asks the door for the host's position.
        product.driver().start (48000.0, 64, BlockDriver::History::forget);
        std::vector<float> l (64), r (64);
        float* channels[2] = { l.data(), r.data() };
        product.driver().process (channels, channels, 64, 48000.0, 64);
        EXPECT_GT (door.positionsAsked, 0);
        product.driver().stop();

        // The processor has an editor to open.
        auto* editor = processor.createEditor();
        ASSERT_NE (editor, nullptr);
        delete editor;
    }

    qvtest::pumpMessages();
}
