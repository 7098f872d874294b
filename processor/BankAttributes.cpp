/*
 * Splits each attribute name of a bank element into a program number and a slot, one per parameter
 * identifier plus one for the program name, and keeps the text in a flat table of numPrograms ×
 * slotsPerProgram entries. The constructor reads the attributes once, and slotFor does the
 * parsing, matching the name's prefix without regard to ASCII case against names measured once.
 */
#include "processor/BankAttributes.h"
#include <array>
#include <cstring>

namespace
{
    constexpr const char* programNamePrefix = "ProgramName";

    inline char lowerAscii (char c) noexcept
    {
        return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c;
    }

    bool equalsIgnoringAsciiCase (const char* a, const char* b, size_t length) noexcept
    {
        for (size_t i = 0; i < length; ++i)
            if (lowerAscii (a[i]) != lowerAscii (b[i]))
                return false;

        return true;
    }
}

BankAttributes::BankAttributes (const ChunkElement& element)
    : texts ((size_t) (ParameterTable::numPrograms * slotsPerProgram)),
      present ((size_t) (ParameterTable::numPrograms * slotsPerProgram), false)
{
    for (const auto& [name, value] : element.attributes)
    {
        int program = 0, slot = 0;

        if (slotFor (name.data(), name.size(), program, slot))
        {
            // Row-major index; if numParameters is 36, "ProgramName12" lands at 12 * 37 + 36 =
            // 480.
            const auto i = (size_t) (program * slotsPerProgram + slot);

            // Among names differing only in case, the first one met wins.
            if (! present[i])
            {
                texts[i] = value;
                present[i] = true;
            }
        }
    }
}

bool BankAttributes::slotFor (const char* name, size_t length, int& program, int& slot) noexcept
{
    // The program number is the run of digits at the end, written as
    // std::to_string writes it: no sign, no leading zero (except "0" itself),
    // below 128. No identifier ends in a digit, so the split is unique.
    size_t digits = 0;

    while (digits < length && name[length - 1 - digits] >= '0' && name[length - 1 - digits] <= '9')
        ++digits;

    // More than three digits can never be a valid program and would only grow p; an all-digit name
    // has no prefix to match.
    if (digits == 0 || digits > 3 || digits == length)
        return false;

    const char* number = name + (length - digits);

    // Rejecting "012" keeps one spelling per program, so "fDelayLeft012" is not taken as program
    // 12.
    if (digits > 1 && number[0] == '0')
        return false;

    int p = 0;

    for (size_t i = 0; i < digits; ++i)
        p = p * 10 + (number[i] - '0');

    // Example: "fDelayLeft12" gives two digits and p = 12, leaving the prefix "fDelayLeft" of
    // length 10.
    if (p >= ParameterTable::numPrograms)
        return false;

    const size_t prefixLength = length - digits;

    // The slots' names and lengths, measured once.
    struct Prefix
    {
        const char* text;
        size_t length;
    };

    // A function-local static, built once on first use; C++ makes that initialisation thread-safe.
    static const auto prefixes = []
    {
        std::array<Prefix, (size_t) slotsPerProgram> all {};

        for (int s = 0; s < slotsPerProgram; ++s)
        {
            // The slot after the last parameter stands for the program name.
            const char* text = s < ParameterTable::numParameters ? ParameterTable::identifiers[s] : programNamePrefix;
            all[(size_t) s] = { text, std::strlen (text) };
        }

        return all;
    }();

    for (int s = 0; s < slotsPerProgram; ++s)
    {
        const auto& prefix = prefixes[(size_t) s];

        // Lengths are compared first, so an identifier that merely begins another never matches.
        if (prefix.length == prefixLength && equalsIgnoringAsciiCase (name, prefix.text, prefixLength))
        {
            program = p;
            slot = s;
            return true;
        }
    }

    return false;
}
