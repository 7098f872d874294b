#pragma once
#include <juce_core/juce_core.h>
#include <cstddef>
#include <cstdint>

/** The envelope every state chunk travels in, whatever the front door: a
    magic number and the document text's length (both 32-bit little-endian),
    the text, and two zero bytes. */
namespace StateEnvelope
{
    /** Bytes before the text. */
    constexpr size_t headerSize = 8;

    /** The most bytes a host may hand back as a state, in any door: a bank
        of every program is about 150 kB, so a larger count is a host's
        mistake, refused before a byte is read. */
    constexpr size_t maxStateBytes = 16u << 20;

    /** Replaces destination's content with the envelope around the text. */
    void wrap (const void* text, size_t length, juce::MemoryBlock& destination);

    /** The text inside an envelope: up to the declared length, the bytes
        there are or the first zero byte, whichever comes first (the length
        field is never trusted beyond the bytes handed over). False when the
        bytes are no envelope: too short, another magic, an empty text. */
    bool unwrap (const void* data, size_t size, const uint8_t*& text, size_t& length) noexcept;
}
