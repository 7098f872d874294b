/*
 * Converts text between UTF-8 and the host's UTF-16 through juce::String, with the output bounded
 * by buffer capacity and the input bounded by a unit count.
 */
#include "vst3/Vst3Base.h"
#include <juce_core/juce_core.h>

void vst3::copyToUtf16 (const char* utf8, char16* destination, size_t capacity) noexcept
{
    if (destination == nullptr || capacity == 0)
        return;

    size_t n = 0;

    if (utf8 != nullptr)
    {
        const auto text = juce::String::fromUTF8 (utf8);
        const auto units = text.toUTF16();

        // The test n + 1 < capacity keeps one unit for the terminator.
        for (auto p = units.getAddress(); *p != 0 && n + 1 < capacity; ++p)
        {
            // A surrogate pair is kept whole or left out.
            const auto unit = (uint16_t) *p;
            const bool isLead = unit >= 0xd800 && unit < 0xdc00;

            // With capacity 4 and n at 2, a lead unit makes n + 2 equal 4, so the copy stops with
            // two units instead of writing half a pair.
            if (isLead && n + 2 >= capacity)
                break;

            destination[n++] = (char16) unit;
        }
    }

    destination[n] = 0;
}

std::string vst3::utf16ToUtf8 (const char16* text, size_t maxUnits)
{
    if (text == nullptr)
        return {};

    size_t length = 0;

    // Without a terminator, the scan stops at maxUnits.
    while (length < maxUnits && text[length] != 0)
        ++length;

    std::vector<juce::CharPointer_UTF16::CharType> units (text, text + length);
    units.push_back (0);
    return juce::String (juce::CharPointer_UTF16 (units.data())).toStdString();
}
