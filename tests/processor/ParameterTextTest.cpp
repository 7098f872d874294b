// The parameter texts every format but VST 2.4 shows and reads: one table of
// what each kind of parameter reads as, and every parameter's texts reading
// back to themselves.
#include <gtest/gtest.h>
#include "processor/ParameterTable.h"
#include "processor/ParameterText.h"
#include <cmath>
#include <map>

using namespace ParameterTable;

namespace
{
    /** The other parameters' values: the defaults, with some switches set. */
    ParameterText::ValueOf valuesWith (std::map<int, float> set)
    {
        // The map is captured by copy, so the returned function stays valid after the argument is
        // gone; any index not in the map reads its value from defaults, so
        // valuesWith({{fDelaySyncButton, 1}}) gives 1 for the sync switch and the default for
        // every other parameter.
        return [set] (int index)
        {
            const auto it = set.find (index);
            return it != set.end() ? it->second : defaults[index];
        };
    }
}

TEST (ParameterText, EachKindOfParameterReadsAsTheEditorShowsIt)
{
    // The other parameters to set, the parameter to show, its normalised value and the exact text
    // expected for it.
    struct Case
    {
        std::map<int, float> switches;
        int index;
        double value;
        const char* text;
    };

    // Worked values: output 0.4375 is 0.4375 × 24 − 12 = −1.5db, with 0 and 1 at ∓12; delay 0.25
    // of one second is 250.0ms; resonance 0.0005 is 0.05 %, which rounds up to "0.1 %"; switches
    // read "On" only at exactly 1, so 0.999 is "Off"; fVolDb and fMix show two decimals, so 0.125
    // gives "0.13".
    const Case cases[] = {
        { {}, fFeedbackLeft, 0.25, "25.0 %" },
        { {}, fPanRight, 1.0, "100.0 %" },
        { {}, fFilterResLeft, 0.0005, "0.1 %" },
        { {}, fOutputLeft, 0.5, "0.0db" },
        { {}, fOutputRight, 0.0, "-12.0db" },
        { {}, fOutputRight, 0.4375, "-1.5db" },
        { {}, fDelayLeft, 0.25, "250.0ms" },
        { {}, fPreDelayRight, 0.125, "125.0ms" },
        { { { fDelaySyncButton, 1.0f } }, fDelayLeft, 0.5, "1/8" },
        { { { fDelaySyncButton, 1.0f }, { fDelayTripletButton, 1.0f } }, fDelayRight, 0.1, "1/64T" },
        { { { fDelaySyncButton, 1.0f }, { fDelayDotButton, 1.0f } }, fDelayLeft, 1.0, "1/1." },
        { { { fDelaySyncButton, 0.5f } }, fDelayLeft, 0.5, "500.0ms" },   // a switch is on only at 1
        { { { fDelaySyncButton, 1.0f } }, fPreDelayLeft, 0.5, "500.0ms" }, // pre-delays are never notes
        { {}, fOnButton, 1.0, "On" },
        { {}, fPingPongModeButton, 0.0, "Off" },
        { {}, fFilterLPButtonB, 0.999, "Off" },
        { {}, fVolDb, 0.5, "0.50" },
        { {}, fMix, 0.125, "0.13" },
    };

    for (const auto& c : cases)
    {
        // The expected text goes into every failure message, so a failure names its case.
        SCOPED_TRACE (c.text);
        EXPECT_EQ (ParameterText::toText (c.index, c.value, valuesWith (c.switches)), juce::String (c.text));
    }

    // An index past either end gives empty text, as does a NaN or infinite value; HUGE_VAL is
    // positive infinity.
    EXPECT_TRUE (ParameterText::toText (numParameters, 0.5, valuesWith ({})).isEmpty());
    EXPECT_TRUE (ParameterText::toText (-1, 0.5, valuesWith ({})).isEmpty());
    EXPECT_TRUE (ParameterText::toText (fFeedbackLeft, std::nan (""), valuesWith ({})).isEmpty()) << "not 'nan %'";
    EXPECT_TRUE (ParameterText::toText (fDelayLeft, HUGE_VAL, valuesWith ({})).isEmpty());
}

TEST (ParameterText, EveryParametersTextReadsBackAsAValueShowingTheSameText)
{
    // Both sync states are covered because a synced delay shows note names and an unsynced one
    // shows milliseconds.
    for (const bool synced : { false, true })
        for (int index = 0; index < numParameters; ++index)
            for (int step = 0; step <= 64; ++step)
            {
                const auto valueOf = valuesWith ({ { fDelaySyncButton, synced ? 1.0f : 0.0f } });
                // 65 evenly spaced values from 0 to 1 inclusive; for example, step 16 gives 0.25.
                const double value = step / 64.0;
                const auto text = ParameterText::toText (index, value, valueOf);
                double back = -1.0;

                // ASSERT ends the test at the first text that cannot be read, so back is never
                // checked while it is still −1.
                ASSERT_TRUE (ParameterText::fromText (index, text, valueOf, back)) << identifiers[index] << " " << text;
                // The texts are compared, not the values, because rounding and note steps let
                // several values show the same text.
                EXPECT_EQ (ParameterText::toText (index, back, valueOf), text) << identifiers[index] << " at " << value;
            }
}

TEST (ParameterText, ReadsPlainNumbersInTheUnitShownAndRefusesTextsWithoutAValue)
{
    struct Case
    {
        int index;
        const char* text;
        bool found;
        double value;
    };

    // Numbers are read in the shown unit and then kept to the range, so 250 % gives 1 and −5 gives
    // 0. "1/16" reads as a note even though sync is off. A switch reads any number, 0.7 included,
    // as 1. "1e" reads the 1 before it, giving 0.01, but "1e400" overflows a double and is
    // refused.
    const Case cases[] = {
        { fFeedbackLeft, "40", true, 0.4 },
        { fFeedbackLeft, " 40 % ", true, 0.4 },
        { fOutputLeft, "-12 dB", true, 0.0 },
        { fOutputLeft, "+12", true, 1.0 },
        { fDelayLeft, "125", true, 0.125 },
        { fDelayLeft, "1/16", true, 2.5 / 6.0 },
        { fDelayLeft, "1/3", false, 0.0 },         // no such note
        { fFeedbackLeft, "250 %", true, 1.0 },     // kept to the range
        { fFeedbackLeft, "-5", true, 0.0 },
        { fOnButton, "on", true, 1.0 },
        { fOnButton, "OFF", true, 0.0 },
        { fOnButton, "0.7", true, 1.0 },
        { fOnButton, "", false, 0.0 },
        { fFeedbackLeft, "loud", false, 0.0 },
        { fFeedbackLeft, ".", false, 0.0 },
        { fFeedbackLeft, "5e1", true, 0.5 },
        { fDelayLeft, "2.5E+2 ms", true, 0.25 },
        { fFeedbackLeft, "1e400", false, 0.0 },    // beyond every double, not the 1 before it
        { fFeedbackLeft, "1e", true, 0.01 },       // no exponent: the number before it
        { numParameters, "1", false, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        double value = -1.0;
        EXPECT_EQ (ParameterText::fromText (c.index, c.text, valuesWith ({}), value), c.found);
        if (c.found)
        {
            EXPECT_DOUBLE_EQ (value, c.value);
        }
        else
        {
            // A failed read must leave the output exactly as it was passed in.
            EXPECT_EQ (value, -1.0) << "left as it was";
        }
    }
}
