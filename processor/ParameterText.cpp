/*
 * Turns a parameter's 0 ... 1 value into the text a host shows, and turns such text back into a
 * value. shownAs sorts each index into one display kind, and toText and fromText both switch on
 * that kind, so they read and write the same units. A delay time shows as a note when the sync
 * switch is on, which toText learns through valueOf. fromText instead tells a note from
 * milliseconds by whether the text begins with "1/". Every parsed text goes through leadingNumber
 * and the inverse of its kind's mapping, then is held to 0 ... 1.
 */
#include "processor/ParameterText.h"
#include "dsp/EngineMath.h"
#include "processor/ParameterTable.h"
#include "processor/ValueText.h"
#include <cmath>

using namespace ParameterTable;

namespace ParameterText
{
namespace
{
    // The display kinds; both directions of conversion must treat each kind alike.
    enum class Shown { onOff, percent, output, milliseconds, delay, plain };

    Shown shownAs (int index) noexcept
    {
        switch (index)
        {
            case fDelayLeft: case fDelayRight:
                return Shown::delay;
            case fOutputLeft: case fOutputRight:
                return Shown::output;
            case fPreDelayLeft: case fPreDelayRight:
                return Shown::milliseconds;
            case fFeedbackLeft: case fFeedbackRight: case fPanLeft: case fPanRight:
            case fFilterFreqLeft: case fFilterFreqRight: case fFilterResLeft: case fFilterResRight:
            case fMixLeft: case fMixRight:
                return Shown::percent;
            case fVolDb: case fMix:
                return Shown::plain;
            default:
                // Indexes not named above fall to the isSwitch table: switches read On/Off, the
                // rest show two decimals.
                return isSwitch[index] ? Shown::onOff : Shown::plain;
        }
    }

    // Only exactly 1.0 counts as on, so 0.99 shows "Off".
    bool isOn (float v) noexcept { return v == 1.0f; }

    /** The leading number of a text (after spaces), an exponent included;
        false when there is none or it is beyond every finite double
        ("1e400"), which is no value and not the 1 before its exponent. */
    bool leadingNumber (const juce::String& text, double& number)
    {
        const auto t = text.trimStart();
        auto p = t.getCharPointer();
        const auto start = p;

        // The scan finds only the end of the number; conversion happens once on the slice below.
        if (*p == '-' || *p == '+')
            ++p;

        bool digits = false;
        while (p.isDigit()) { ++p; digits = true; }
        if (*p == '.')
        {
            ++p;
            while (p.isDigit()) { ++p; digits = true; }
        }

        // A lone sign or "." has no digits, so "-ms" reads as no value.
        if (! digits)
            return false;

        // The exponent is taken only when digits follow it, so "5em" reads as 5 while "2.5e3ms"
        // reads as 2500.
        if (*p == 'e' || *p == 'E')
        {
            auto exponent = p;
            ++exponent;

            if (*exponent == '-' || *exponent == '+')
                ++exponent;

            if (exponent.isDigit())
            {
                while (exponent.isDigit())
                    ++exponent;

                p = exponent;
            }
        }

        number = juce::String (start, p).getDoubleValue();
        return std::isfinite (number);
    }

    /** The middle of the control range that shows as 1/divisor (straight). */
    bool valueForDivisor (int divisor, double& value)
    {
        static constexpr int divisors[] = { 64, 32, 16, 8, 4, 2 };

        for (int step = 0; step < 6; ++step)
            if (divisors[step] == divisor)
            {
                // Six equal steps from 1/64 up to 1/2, each at its middle: divisor 8 is step 3,
                // giving 3.5 / 6 ≈ 0.583.
                value = (step + 0.5) / 6.0;
                return true;
            }

        if (divisor == 1)
        {
            // 1/1 is the top of the range, not the middle of a seventh step.
            value = 1.0;
            return true;
        }

        return false;
    }
}

juce::String percentText (double value, bool spaced)
{
    return ValueText::fixed (value * 100.0, 1) + (spaced ? " %" : "%");
}

juce::String outputText (double value)
{
    // The range spans -12 ... +12: 0.375 gives 9 - 12 = "-3.0db".
    return ValueText::fixed (value * 24.0 - 12.0, 1) + "db";
}

juce::String millisecondsText (double value)
{
    return ValueText::fixed (value * 1000.0, 1) + "ms";
}

juce::String noteText (double value, bool triplet, bool dotted)
{
    juce::String text ("1/");
    text << syncDivisor ((float) value);

    if (triplet)
        text << "T";
    if (dotted)
        text << ".";

    return text;
}

juce::String toText (int index, double value, const ValueOf& valueOf)
{
    // No text stands for a value that is not finite.
    if (! isValidIndex (index) || ! std::isfinite (value))
        return {};

    switch (shownAs (index))
    {
        case Shown::onOff:        return isOn ((float) value) ? "On" : "Off";
        case Shown::percent:      return percentText (value, true);
        case Shown::output:       return outputText (value);
        case Shown::milliseconds: return millisecondsText (value);
        case Shown::delay:
            // The three buttons are read as they stand now, so the same delay value reads
            // differently once sync changes.
            if (isOn (valueOf (fDelaySyncButton)))
                return noteText (value, isOn (valueOf (fDelayTripletButton)), isOn (valueOf (fDelayDotButton)));
            return millisecondsText (value);
        case Shown::plain:        break;
    }

    return ValueText::fixed (value, 2);
}

bool fromText (int index, const juce::String& text, const ValueOf&, double& value)
{
    if (! isValidIndex (index))
        return false;

    const auto t = text.trim();
    double number = 0.0;
    bool found = false;

    switch (shownAs (index))
    {
        case Shown::onOff:
            if (t.equalsIgnoreCase ("on"))       { number = 1.0; found = true; }
            else if (t.equalsIgnoreCase ("off")) { number = 0.0; found = true; }
            else if (leadingNumber (t, number))  { number = number >= 0.5 ? 1.0 : 0.0; found = true; }
            break;

        case Shown::percent:
            found = leadingNumber (t, number);
            // "25", "25%" and "25.0 %" all read as 0.25, because only the leading number is read.
            number /= 100.0;
            break;

        case Shown::output:
            found = leadingNumber (t, number);
            // The inverse of outputText: "-3db" gives (-3 + 12) / 24 = 0.375.
            number = (number + 12.0) / 24.0;
            break;

        case Shown::milliseconds:
            found = leadingNumber (t, number);
            number /= 1000.0;
            break;

        case Shown::delay:
            // A note reads as the middle of its step; anything else as milliseconds.
            if (t.startsWith ("1/"))
            {
                double divisor = 0.0;
                // Only the divisor is read back, so "1/8T" and "1/8." give the same value as
                // "1/8". The double is truncated to int, so "1/8.5" is taken as 8. A divisor
                // outside the list gives no value.
                found = leadingNumber (t.substring (2), divisor) && valueForDivisor ((int) divisor, number);
            }
            else
            {
                found = leadingNumber (t, number);
                number /= 1000.0;
            }
            break;

        case Shown::plain:
            found = leadingNumber (t, number);
            break;
    }

    if (! found)
        return false;

    // Out-of-range text is held to the ends: "150 %" gives 1.0.
    value = juce::jlimit (0.0, 1.0, number);
    return true;
}
}
