#pragma once
#include <juce_core/juce_core.h>
#include <vector>
#include "core/ChunkText.h"
#include "processor/ParameterTable.h"

/** The texts a bank document gives for each program's values and name,
    found in one pass over the element's attributes. A bank names its
    attributes by identifier and program number ("fDelayLeft12",
    "ProgramName12"), in any case; reading each of the 4,736 possible names
    back from the element would build and search for every one of them, even
    when the document holds a few. Here each attribute's name is taken apart
    once instead. */
class BankAttributes
{
public:
    /** When several names differ only in case, the first one in the document
        counts; names that are not a program's value or name are ignored. */
    explicit BankAttributes (const ChunkElement& element);

    /** The text for one parameter of one program, or null when the document has none. */
    const juce::String* value (int program, int parameter) const noexcept { return find (program, parameter); }

    /** The text of one program's name, or null when the document has none. */
    const juce::String* programName (int program) const noexcept
    {
        return find (program, ParameterTable::numParameters);
    }

private:
    static constexpr int slotsPerProgram = ParameterTable::numParameters + 1;

    const juce::String* find (int program, int slot) const noexcept
    {
        const auto i = (size_t) (program * slotsPerProgram + slot);
        return present[i] ? &texts[i] : nullptr;
    }

    /** The slot a name stands for (parameters 0 ... 35, 36 for the program
        name) and its program number; false when it stands for none. */
    static bool slotFor (const char* name, size_t length, int& program, int& slot) noexcept;

    std::vector<juce::String> texts;
    std::vector<bool> present;
};
