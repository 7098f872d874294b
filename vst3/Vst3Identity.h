#pragma once
#include "core/PluginIdentity.h"
#include <array>
#include <cstdint>

/** What identifies the VST3 plug-in to hosts.

    The processor component's class ID follows Steinberg's guideline for a VST3
    plug-in that replaces a VST 2 plug-in, so that hosts holding projects with
    the VST 2.4 module find this one in its place. Its 16 bytes, in the order
    the ID is written as text, are: the three characters "VST" (the 24-bit
    value 'V'<<16 | 'S'<<8 | 'T'), the four bytes of the VST 2 unique ID 'qT02',
    and the first nine bytes of the plug-in's name in lower case ("qv-delay "),
    zero-padded had the name been shorter. For "QV-Delay TX" and 'qT02' that is
    56535471-54303271-762D6465-6C617920. */
namespace Vst3Identity
{
    constexpr char lowerAscii (char c) noexcept { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; }

    constexpr size_t nameLength (const char* s) noexcept
    {
        size_t n = 0;
        while (s[n] != 0)
            ++n;
        return n;
    }

    /** The 16 bytes of the replacement class ID, in text order. */
    constexpr std::array<uint8_t, 16> replacementIdBytes() noexcept
    {
        std::array<uint8_t, 16> b {};
        b[0] = 'V';
        b[1] = 'S';
        b[2] = 'T';

        for (int i = 0; i < 4; ++i)
            b[(size_t) (3 + i)] = (uint8_t) PluginIdentity::uniqueIdCharacters[i];

        const size_t length = nameLength (PluginIdentity::name);

        for (size_t i = 0; i < 9; ++i)
            b[7 + i] = i < length ? (uint8_t) lowerAscii (PluginIdentity::name[i]) : 0;

        return b;
    }

    /** The same ID as the four 32-bit words INLINE_UID takes. */
    constexpr uint32_t replacementIdWord (int word) noexcept
    {
        const auto b = replacementIdBytes();
        const size_t i = (size_t) word * 4;
        return ((uint32_t) b[i] << 24) | ((uint32_t) b[i + 1] << 16) | ((uint32_t) b[i + 2] << 8) | (uint32_t) b[i + 3];
    }

    static_assert (replacementIdWord (0) == 0x56535471u && replacementIdWord (1) == 0x54303271u
                       && replacementIdWord (2) == 0x762D6465u && replacementIdWord (3) == 0x6C617920u,
                   "the processor class ID hosts know from the VST 2.4 module's unique ID and name");

    /** The class ID as hosts print it. */
    inline constexpr const char* processorClassIdText = "56535471543032717" "62D64656C617920";

    /** The parameter that selects a program from the program list. The 36
        others have the VST 2.4 module's parameter indices as their IDs. */
    constexpr uint32_t programParameterId = 1000;
    constexpr int32_t programListId = 1;

    inline constexpr const char* category = "Fx|Delay";
    inline constexpr const char* vendorUrl = "";
    inline constexpr const char* sdkVersion = "VST 3.7.2";
}
