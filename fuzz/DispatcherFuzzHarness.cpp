#include "fuzz/DispatcherFuzzHarness.h"
#include "fuzz/ChunkDocument.h"
#include "fuzz/FuzzModule.h"
#include "host/FpuGuard.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace vst;

namespace
{
    bool isWindowOpcode (int32_t opcode) noexcept
    {
        return opcode == effEditOpen || opcode == effEditClose || opcode == effEditIdle;
    }

    /** Opcodes that only read what ptr points to (a chunk, or a text up to
        its zero byte or the standard's length). */
    bool readsPointer (int32_t opcode) noexcept
    {
        return opcode == effSetChunk || opcode == effSetProgramName || opcode == effCanDo || opcode == effString2Parameter;
    }

    const double usualRates[] = { 44100.0, 48000.0, 96000.0, 22050.0, 88200.0, 192000.0, 8000.0, 32000.0 };
    const int32_t usualBlocks[] = { 64, 128, 256, 512, 1024, 2048, 4096, 1, 0, -1, 32, 441 };

    constexpr uint8_t canary = 0xa5;
    constexpr int32_t nonPositive[] = { -1, -4096, std::numeric_limits<int32_t>::min(), 0 };
}

// Kept out of libFuzzer's comparison tracing (and never inlined into traced
// code), so that the mutator is not steered towards the bank scripts either.
#if defined(__clang__)
__attribute__ ((noinline, no_sanitize ("coverage")))
#endif
bool DispatcherFuzzHarness::isBankScript (const uint8_t* data, size_t size) noexcept
{
    uint32_t h = 2166136261u;   // FNV-1a
    for (size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 16777619u;
    return (h >> 24) == 0;
}

DispatcherFuzzHarness::DispatcherFuzzHarness()
{
    FuzzModule::get();
}

DispatcherFuzzHarness::~DispatcherFuzzHarness() = default;

vst::AEffect* DispatcherFuzzHarness::record() const
{
    return const_cast<AEffect*> (&plugin->effect());
}

size_t DispatcherFuzzHarness::writeLimit (int32_t opcode) noexcept
{
    switch (opcode)
    {
        case effGetProgramName:
        case effGetProgramNameIndexed:  return kVstMaxProgNameLen + 1;
        case effGetParamLabel:
        case effGetParamDisplay:
        case effGetParamName:           return kVstMaxParamStrLen + 1;
        case effGetEffectName:          return kVstMaxEffectNameLen + 1;
        case effGetVendorString:        return kVstMaxVendorStrLen + 1;
        case effGetProductString:       return kVstMaxProductStrLen + 1;
        case effGetParameterProperties: return sizeof (VstParameterProperties);
        case effGetChunk:
        case effEditGetRect:
        case effGetSpeakerArrangement:  return sizeof (void*);
        default:                        return 0;
    }
}

std::string DispatcherFuzzHarness::run (const uint8_t* data, size_t size)
{
    ByteReader in (data, size);
    const double rates[] = { 44100.0, 48000.0, 96000.0, 22050.0 };
    const uint8_t first = in.u8();
    const double rate = rates[first % 4];
    const auto hostBlockSize = (int32_t) in.below (maxFrames + 1);
    plugin = FuzzModule::openInstance (rate, hostBlockSize);
    lastChunk.clear();
    lastChunkIsBank = false;
    // Reading or writing a whole bank costs as much as a hundred other steps,
    // and the chunk fuzzers cover banks in depth: only one script in 256 may
    // move one.
    banksLeft = isBankScript (data, size) ? 1 : 0;
    chunkPointer = rectPointer = nullptr;
    chunkPointerSize = 0;
    noiseState = 1;

    std::string problem;

    for (int step = 0; step < maxSteps && ! in.empty() && problem.empty(); ++step)
    {
        // Chunk round trips are rare: a whole bank costs as much as a
        // hundred other steps.
        const uint8_t kind = in.u8() % 32;
        if (kind < 8 || kind == 15 || kind >= 28) problem = dispatchStep (in);
        else if (kind < 12 || kind >= 23)         problem = processStep (in);
        else if (kind < 14)                       problem = parameterStep (in);
        else if (kind == 14)                      problem = chunkStep (in);
        else if (kind < 20)                       problem = lifecycleStep (in);
        else                                      problem = ownPointerStep (in);

        if (problem.empty())
            problem = checkRecord();
        if (! problem.empty())
            problem = "step " + std::to_string (step) + ": " + problem;
    }

    plugin.reset();
    return problem;
}

std::string DispatcherFuzzHarness::checkRecord() const
{
    const AEffect& e = plugin->effect();

    if (e.magic != kEffectMagic || e.numPrograms != 128 || e.numParams != 36 || e.numInputs != 2
        || e.numOutputs != 2 || e.flags != 0x31 || e.uniqueID != fourCC ('q', 'T', '0', '2')
        || e.version != 65792 || e.initialDelay != 0 || e.object == nullptr)
        return "the effect record changed";

    const auto program = plugin->dispatch (effGetProgram);
    if (program < 0 || program > 127)
        return "current program " + std::to_string (program);

    return {};
}

std::string DispatcherFuzzHarness::dispatchStep (ByteReader& in)
{
    const int32_t opcode = (int32_t) in.below (311) - 10;
    int32_t index = in.interestingInt();
    intptr_t value = in.u8() < 160 ? (intptr_t) in.interestingInt() : (intptr_t) in.u64();
    const float opt = in.interestingFloat();
    const uint8_t pointerChoice = in.u8() % 6;

    if (isWindowOpcode (opcode))
        return {};

    // A bank asked for by opcode counts against the script's banks; past
    // them the program is asked for.
    if (opcode == effGetChunk && index == 0)
    {
        if (banksLeft == 0)
            index = 1;
        else
            --banksLeft;
    }

    if (opcode == effClose)
    {
        reopen (in);
        return {};
    }

    // The buffer: canary bytes, sometimes a fuzzed text at the front, always
    // a zero byte at the end so text readers find an end within it.
    buffer.fill (canary);
    if (pointerChoice == 1)
    {
        const size_t n = in.bytes (buffer.data(), in.u8());
        if (n < buffer.size())
            buffer[n] = 0;
    }
    buffer.back() = 0;
    before = buffer;
    pointerSlot = nullptr;
    valueSlot = nullptr;

    // Opcodes that hand back a pointer get a pointer slot or the buffer;
    // every other opcode gets the buffer (or null).
    const bool handsBackPointer = opcode == effGetChunk || opcode == effGetSpeakerArrangement || opcode == effEditGetRect;
    void* ptr = nullptr;
    if (pointerChoice == 2 && handsBackPointer)
        ptr = &pointerSlot;
    else if (pointerChoice >= 4 && chunkPointer != nullptr && readsPointer (opcode))
        ptr = chunkPointer;   // the plug-in's own chunk, handed back
    else if (pointerChoice != 0)
        ptr = buffer.data();

    // Where the standard makes value a pointer too, it is null or valid.
    if (opcode == effGetSpeakerArrangement || opcode == effSetSpeakerArrangement)
        value = (value & 1) != 0 ? (intptr_t) &valueSlot : 0;

    // A chunk's size is the host's promise about the buffer.
    if (opcode == effSetChunk && ptr == chunkPointer && ptr != nullptr)
        value = (intptr_t) ((uint64_t) value % (uint64_t) (chunkPointerSize + 1));
    else if (opcode == effSetChunk && ptr != nullptr)
        value = (intptr_t) ((uint64_t) value % (bufferSize + 1));

    // Chunk calls end the life of the chunk handed out before.
    if (opcode == effGetChunk || opcode == effSetChunk)
    {
        chunkPointer = nullptr;
        chunkPointerSize = 0;
    }

    intptr_t result;
    {
        qvhost::FpuGuard guard;
        result = record()->dispatcher (record(), opcode, index, value, ptr, opt);
    }

    if (opcode == effGetChunk && ptr != nullptr && result > 0)
    {
        void* address;
        std::memcpy (&address, ptr, sizeof (address));
        if (const auto bad = takeChunkPointer (index, result, address); ! bad.empty())
            return bad;
    }

    if (opcode == effEditGetRect && ptr == &pointerSlot && result != 0 && pointerSlot != nullptr)
        rectPointer = pointerSlot;

    if (ptr == buffer.data())
    {
        const size_t limit = writeLimit (opcode);

        for (size_t i = limit; i < buffer.size(); ++i)
            if (buffer[i] != before[i])
                return "opcode " + std::to_string (opcode) + " wrote byte " + std::to_string (i) + " of the host's buffer";

        const bool wrote = std::memcmp (buffer.data(), before.data(), limit) != 0;
        if (wrote && limit > sizeof (void*) && std::memchr (buffer.data(), 0, limit) == nullptr)
            return "opcode " + std::to_string (opcode) + " left a text without its zero byte";
    }

    // Parameters that do not exist have no name and no display text.
    if ((opcode == effGetParamName || opcode == effGetParamDisplay) && ptr == buffer.data()
        && (index < 0 || index > 35) && buffer[0] != 0 && buffer[0] != before[0])
        return "opcode " + std::to_string (opcode) + " wrote a text for parameter " + std::to_string (index);

    return {};
}

std::string DispatcherFuzzHarness::processStep (ByteReader& in)
{
    const uint8_t sizeChoice = in.u8();
    int32_t frames;
    if (sizeChoice < 200)      frames = (int32_t) in.below (usualFrames + 1);
    else if (sizeChoice < 225) frames = (int32_t) (in.u8() % 65);
    else if (sizeChoice < 250) frames = nonPositive[in.u8() % 4];
    else if (sizeChoice < 255) frames = (int32_t) in.below (maxFrames + 1);
    // A very large block, one in 65,536: at one in 256 such blocks had been
    // three quarters of all frames processed.
    else if (in.u8() == 255)   frames = 65536 + (int32_t) in.below (65536);
    else                       frames = (int32_t) in.below (maxFrames + 1);

    // At least one sample each, so a block of no frames has samples it must not touch.
    const size_t n = frames > 0 ? (size_t) frames : 0;
    const size_t length = std::max<size_t> (n, 1);
    float* const inL = inLeft.last (length, 0.0f);
    float* const inR = inRight.last (length, 0.0f);
    float* const outL = outLeft.last (length, 7.0f);
    float* const outR = outRight.last (length, 7.0f);

    const uint8_t content = in.u8() % 6;
    for (size_t i = 0; i < n; ++i)
    {
        noiseState = noiseState * 1664525u + 1013904223u;
        const float noise = (float) (int32_t) noiseState / 2147483648.0f;
        float l = 0.0f, r = 0.0f;
        switch (content)
        {
            case 1: l = noise; r = -noise; break;
            case 2: l = r = (i & 1) != 0 ? 1.0f : -1.0f; break;
            case 3: l = noise * 1e-40f; r = 1e-38f; break;                           // subnormal and near it
            case 4: l = (i % 97 == 0) ? std::numeric_limits<float>::quiet_NaN() : noise;
                    r = (i % 89 == 0) ? std::numeric_limits<float>::infinity() : noise; break;
            case 5: l = noise * 1e30f; r = std::numeric_limits<float>::max(); break;
            default: break;
        }
        inL[i] = l;
        inR[i] = r;
    }

    float* inputs[2] = { inL, inR };
    float* outputs[2] = { outL, outR };
    float** ins = inputs;
    float** outs = outputs;

    switch (in.u8() % 8)
    {
        case 1: outs = ins; break;                                   // in place
        case 2: outputs[0] = inR; outputs[1] = inL; break;   // crossed in place
        case 3: ins = nullptr; break;
        case 4: outs = nullptr; break;
        case 5: inputs[1] = nullptr; break;
        case 6: outputs[0] = nullptr; break;
        default: break;
    }

    const bool separate = ins == inputs && outs == outputs && inputs[1] != nullptr
                          && outputs[0] == outL && outputs[1] == outR;
    inLeftBefore.assign (inL, inL + length);
    inRightBefore.assign (inR, inR + length);

    {
        qvhost::FpuGuard guard;
        record()->processReplacing (record(), ins, outs, frames);
    }

    if (frames <= 0)
        return (outL[0] == 7.0f && outR[0] == 7.0f && inL[0] == 0.0f && inR[0] == 0.0f)
                   ? std::string() : "a block of " + std::to_string (frames) + " frames changed samples";

    // Separate buffers: the input is the host's and must stay as it was
    // (compared bit for bit: NaN never equals itself).
    if (separate && (std::memcmp (inL, inLeftBefore.data(), n * sizeof (float)) != 0
                     || std::memcmp (inR, inRightBefore.data(), n * sizeof (float)) != 0))
        return "processReplacing wrote into its input";

    return {};
}

std::string DispatcherFuzzHarness::parameterStep (ByteReader& in)
{
    const int32_t index = in.interestingInt();
    const float v = in.interestingFloat();
    qvhost::FpuGuard guard;

    if ((in.u8() & 1) != 0)
    {
        record()->setParameter (record(), index, v);
        return {};
    }

    const float got = record()->getParameter (record(), index);
    if ((index < 0 || index > 35) && got != 0.0f)
        return "getParameter (" + std::to_string (index) + ") answered " + std::to_string (got);
    return {};
}

std::string DispatcherFuzzHarness::chunkStep (ByteReader& in)
{
    // Bit 0 or anything but all of bits 5, 6 and 7: one program; else the bank.
    const uint8_t choice = in.u8();
    const bool programOnly = (choice & 1) != 0 || (choice & 0xe0) != 0xe0 || banksLeft == 0;
    if (! programOnly)
        --banksLeft;
    chunkPointer = nullptr;
    chunkPointerSize = 0;

    // A bank held from an earlier step is set again only as rarely as a
    // fresh one is fetched.
    const bool heldBankTooCostly = lastChunkIsBank && programOnly;
    if ((choice & 2) != 0 || lastChunk.empty() || heldBankTooCostly)
    {
        void* address = nullptr;
        const intptr_t size = plugin->dispatch (effGetChunk, programOnly ? 1 : 0, 0, &address);
        if (size <= 0 || address == nullptr)
            return "effGetChunk handed out nothing";
        lastChunk.assign (static_cast<const uint8_t*> (address), static_cast<const uint8_t*> (address) + size);
        lastChunkIsBank = ! programOnly;
        ChunkDocument doc;
        if (const auto bad = doc.parse (lastChunk); ! bad.empty())
            return "effGetChunk handed out a chunk with " + bad;
    }

    // Back in, possibly as the other kind, possibly with one byte changed or cut short.
    std::vector<uint8_t> chunk (lastChunk);
    if ((choice & 4) != 0 && ! chunk.empty())
    {
        const size_t position = in.u16() % chunk.size();
        chunk[position] = in.u8();
    }
    if ((choice & 8) != 0 && ! chunk.empty())
        chunk.resize (in.u16() % chunk.size());

    plugin->dispatch (effSetChunk, (choice & 16) != 0 ? 1 : 0, (intptr_t) chunk.size(), chunk.empty() ? nullptr : chunk.data());
    return {};
}

std::string DispatcherFuzzHarness::takeChunkPointer (int32_t index, intptr_t size, void* address)
{
    if (address == nullptr)
        return "effGetChunk answered " + std::to_string (size) + " bytes at a null address";

    lastChunk.assign (static_cast<const uint8_t*> (address), static_cast<const uint8_t*> (address) + size);
    lastChunkIsBank = index == 0;

    // A bank's form is left to the chunk fuzzers: reading one here cost as
    // much as the rest of a script.
    ChunkDocument doc;
    if (index != 0)
        if (const auto bad = doc.parse (lastChunk); ! bad.empty())
            return "effGetChunk (" + std::to_string (index) + ") handed out a chunk with " + bad;

    chunkPointer = address;
    chunkPointerSize = size;
    return {};
}

void DispatcherFuzzHarness::reopen (ByteReader& in)
{
    // The host forgets the record after effClose (the destructor sends it,
    // suspending first when resumed); a new instance takes its place, at a
    // rate and block size of its own, sometimes resumed at once.
    const double rate = usualRates[in.u8() % 8];
    const int32_t blockSize = usualBlocks[in.u8() % 12];
    plugin.reset();
    chunkPointer = rectPointer = nullptr;
    chunkPointerSize = 0;
    plugin = FuzzModule::openInstance (rate, blockSize);
    if ((in.u8() & 1) != 0)
        plugin->resume();
}

std::string DispatcherFuzzHarness::lifecycleStep (ByteReader& in)
{
    const uint8_t choice = in.u8();
    const auto rate = [&in]
    {
        const uint8_t c = in.u8();
        return c < 224 ? (float) usualRates[c % 8] : in.interestingFloat();
    };
    const auto blockSize = [&in]
    {
        const uint8_t c = in.u8();
        return c < 224 ? (intptr_t) usualBlocks[c % 12] : (intptr_t) in.interestingInt();
    };

    switch (choice % 10)
    {
        case 0:  plugin->dispatch (effMainsChanged, 0, (in.u8() & 1) != 0 ? 1 : 0); break;
        case 1:  plugin->dispatch (effSetSampleRate, 0, 0, nullptr, rate()); break;
        case 2:  plugin->dispatch (effSetBlockSize, 0, blockSize()); break;
        case 3:
        {
            const uint8_t c = in.u8();
            plugin->dispatch (effSetProgram, 0, c < 240 ? (intptr_t) (c % 128) : (intptr_t) in.interestingInt());
            break;
        }
        case 4:  plugin->dispatch ((in.u8() & 1) != 0 ? effStartProcess : effStopProcess); break;
        case 5:  reopen (in); break;
        case 6:
            // A rate set after processing started, without another resume.
            plugin->dispatch (effSetSampleRate, 0, 0, nullptr, rate());
            plugin->dispatch (effMainsChanged, 0, 1);
            plugin->dispatch (effStartProcess);
            plugin->dispatch (effSetSampleRate, 0, 0, nullptr, rate());
            plugin->dispatch (effSetBlockSize, 0, blockSize());
            break;
        case 7:
            // The usual order: suspend, rate and block size, resume.
            plugin->dispatch (effStopProcess);
            plugin->dispatch (effMainsChanged, 0, 0);
            plugin->dispatch (effSetSampleRate, 0, 0, nullptr, rate());
            plugin->dispatch (effSetBlockSize, 0, blockSize());
            plugin->dispatch (effMainsChanged, 0, 1);
            plugin->dispatch (effStartProcess);
            break;
        case 8:
        {
            // A chunk between blocks: one the plug-in wrote earlier in this
            // script (as either kind), else a fresh program chunk.
            const uint8_t c = in.u8();
            const bool programOnly = (c & 1) != 0;
            const bool fresh = lastChunk.empty() || (lastChunkIsBank && ((c & 0xe0) != 0xe0 || banksLeft == 0));
            if (! fresh && lastChunkIsBank)
                --banksLeft;
            std::vector<uint8_t> chunk = fresh ? plugin->getChunk (true) : lastChunk;
            chunkPointer = nullptr;
            chunkPointerSize = 0;
            plugin->dispatch (effSetChunk, programOnly ? 1 : 0, (intptr_t) chunk.size(), chunk.data());
            break;
        }
        default:
            plugin->dispatch (effSetProgram, 0, (intptr_t) (in.u8() % 128));
            plugin->dispatch (effMainsChanged, 0, (in.u8() & 1) != 0 ? 1 : 0);
            break;
    }

    return {};
}

std::string DispatcherFuzzHarness::ownPointerStep (ByteReader& in)
{
    const uint8_t choice = in.u8();

    // The rectangle from effEditGetRect as the data of a chunk (at most its
    // own size). Making the editor costs as much as many other steps.
    if ((choice & 0x0f) == 0x0f)
    {
        if (rectPointer == nullptr)
        {
            void* slot = nullptr;
            if (plugin->dispatch (effEditGetRect, 0, 0, &slot) != 0)
                rectPointer = slot;
            if (rectPointer == nullptr)
                return {};
        }
        chunkPointer = nullptr;
        chunkPointerSize = 0;
        plugin->dispatch (effSetChunk, (choice & 0x10) != 0 ? 1 : 0, (intptr_t) (in.u8() % (sizeof (ERect) + 1)), rectPointer);
        return {};
    }

    // A chunk fetched now (rarely the whole bank), or the one still held.
    if (chunkPointer == nullptr || (choice & 1) != 0)
    {
        const int32_t index = (choice & 0xe0) == 0xe0 && banksLeft > 0 ? 0 : 1;
        if (index == 0)
            --banksLeft;
        void* address = nullptr;
        const intptr_t size = plugin->dispatch (effGetChunk, index, 0, &address);
        if (size <= 0)
            return "effGetChunk (" + std::to_string (index) + ") handed out nothing";
        if (const auto bad = takeChunkPointer (index, size, address); ! bad.empty())
            return bad;
    }

    // Straight back in: whole (mostly), cut short, or as the other kind; or
    // as the text of an opcode that reads one.
    const uint8_t how = in.u8();
    void* const data = chunkPointer;
    const intptr_t size = chunkPointerSize;
    if (how < 192)
    {
        const intptr_t n = how < 128 ? size : (intptr_t) (in.u32() % (uint32_t) (size + 1));
        const int32_t kind = (how & 1) != 0 ? 0 : 1;
        chunkPointer = nullptr;
        chunkPointerSize = 0;
        plugin->dispatch (effSetChunk, kind, n, data);
    }
    else
    {
        static constexpr int32_t textReaders[] = { effSetProgramName, effCanDo, effString2Parameter };
        plugin->dispatch (textReaders[how % 3], in.interestingInt(), 0, data);
    }

    return {};
}
