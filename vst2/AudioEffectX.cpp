/*
 * Turns each host opcode into one virtual call, guarding the arguments the host can get wrong: a
 * null text or properties pointer, a program number out of range, or a chunk size out of bounds.
 * ptr doubles as a text buffer for the name and string opcodes, and value or index carries the
 * integer argument, depending on the opcode. Any opcode not listed answers 0. copyText is the
 * helper that fills the host's fixed-size text buffers.
 */
#include "vst2/AudioEffectX.h"
#include "core/StateEnvelope.h"
#include "core/Utf8Cut.h"
#include <algorithm>
#include <cstdint>
#include <cstring>

using namespace vst;

intptr_t AudioEffectX::dispatcher (int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // May be null. Only some cases check it, and the default text getters check it themselves.
    auto* text = static_cast<char*> (ptr);

    switch (opcode)
    {
        case effOpen:                   open(); return 0;
        case effClose:                  close(); return 0;
        // Out-of-range numbers are ignored: with numPrograms 4, a value of 4 or -1 calls nothing.
        // The answer is 0 either way.
        case effSetProgram:             if (value >= 0 && value < numPrograms) setProgram ((int32_t) value); return 0;
        case effGetProgram:             return getProgram();
        case effSetProgramName:         if (text != nullptr) setProgramName (text); return 0;
        case effGetProgramName:         getProgramName (text); return 0;
        case effGetParamLabel:          getParameterLabel (index, text); return 0;
        case effGetParamDisplay:        getParameterDisplay (index, text); return 0;
        case effGetParamName:           getParameterName (index, text); return 0;
        case effSetSampleRate:          setSampleRate (opt); return 0;
        case effSetBlockSize:           setBlockSize ((int32_t) value); return 0;
        // A nonzero value means the host switched the effect on.
        case effMainsChanged:           if (value != 0) resume(); else suspend(); return 0;
        case effEditGetRect:            return editGetRect (static_cast<void**> (ptr));
        case effEditOpen:               return editOpen (ptr, value);
        case effEditClose:              editClose(); return 0;
        case effEditIdle:               editIdle(); return 0;
        case effIdentify:               return fourCC ('N', 'v', 'E', 'f');
        // A nonzero index asks for a single preset rather than the whole bank. ptr is passed on as
        // the place for the data pointer, and the returned count goes back to the host.
        case effGetChunk:               return getChunk (static_cast<void**> (ptr), index != 0);
        // A byte count of 0 or less, or beyond any state's, is refused whole
        // (never cut down to a count the host did not give).
        case effSetChunk:               return value > 0 && (uintptr_t) value <= StateEnvelope::maxStateBytes
                                                   ? setChunk (ptr, (int32_t) value, index != 0) : 0;
        case effCanBeAutomated:         return canParameterBeAutomated (index) ? 1 : 0;
        // The null check comes first, so the properties are never dereferenced without a buffer.
        case effGetParameterProperties: return ptr != nullptr
                                                   && getParameterProperties (index, *static_cast<VstParameterProperties*> (ptr)) ? 1 : 0;
        case effGetProgramNameIndexed:  return getProgramNameIndexed ((int32_t) value, index, text) ? 1 : 0;
        case effGetPlugCategory:        return getPlugCategory();
        case effGetEffectName:          return getEffectName (text) ? 1 : 0;
        case effGetVendorString:        return getVendorString (text) ? 1 : 0;
        case effGetProductString:       return getProductString (text) ? 1 : 0;
        case effGetVendorVersion:       return getVendorVersion();
        case effCanDo:                  return text != nullptr ? canDo (text) : 0;
        case effVendorSpecific:         return vendorSpecific (index, value, ptr, opt);
        case effGetVstVersion:          return getVstVersion();
        case effGetCurrentMidiProgram:  return getCurrentMidiProgram();
        // value carries the input out-pointer and ptr the output one.
        case effGetSpeakerArrangement:  getSpeakerArrangement (reinterpret_cast<void**> (value), static_cast<void**> (ptr)); return 0;
        // The default hands back the host's value unchanged.
        case effSetTotalSampleSizeToProcess: return setTotalSampleToProcess (value);

        // Declined: events, bypass, offline processing, speaker set-up, MIDI
        // programs, key handling, process precision and everything unknown.
        default:                        return 0;
    }
}

void AudioEffectX::getSpeakerArrangement (void** input, void** output)
{
    if (input != nullptr)
        *input = nullptr;
    if (output != nullptr)
        *output = nullptr;
}

void AudioEffectX::copyText (char* destination, const char* text, int maxChars) noexcept
{
    if (destination == nullptr)
        return;

    // A null text counts as empty, so only the terminator is written.
    size_t n = text != nullptr ? std::strlen (text) : 0;

    // Half of a UTF-8 sequence is not left at the end.
    if (n > (size_t) maxChars)
        n = utf8CompletePrefix (text, (size_t) maxChars);

    if (n > 0)
        std::memcpy (destination, text, n);

    // The buffer needs maxChars + 1 bytes. With maxChars 8 and a 12-byte text, at most 8 bytes are
    // copied, and the zero lands at destination[8] or earlier.
    destination[n] = 0;
}
