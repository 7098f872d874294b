#pragma once
#include "fuzz/ByteReader.h"
#include "host/PluginInstance.h"
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/** Drives a fresh instance with a script read from fuzzed bytes: dispatcher
    calls with opcodes -10 ... 300 and any index, value and float, with
    pointers that are null or point to valid memory (a 1 KiB buffer, or a
    pointer slot where the opcode hands back a pointer), interleaved with
    processReplacing (any frame count, in-place and crossed buffers, missing
    channel arrays, awkward samples), parameter sets and gets, chunk round
    trips, and a host's life cycle between blocks: resume and suspend,
    sample-rate and block-size changes in either order (also while
    processing), program changes, chunks set between blocks, and closing the
    instance and opening a new one.

    The pointers the plug-in hands out are given back to it, as careless
    hosts do: the chunk data from effGetChunk goes straight into effSetChunk
    (whole or cut short, as either kind) or into opcodes that read a text,
    and the rectangle from effEditGetRect goes into effSetChunk. A pointer is
    given back only while the plug-in must keep it: the chunk until the next
    chunk call, the rectangle until the instance closes.

    Besides the sanitizers' own checks, every step checks what a host can
    see: the effect record stays intact; a text opcode writes no more than
    its standard size and ends its text with a zero byte; opcodes that write
    nothing leave the buffer alone; a block of 0 or fewer frames touches no
    sample; the current program stays 0 ... 127; getParameter answers 0 for
    indices that do not exist; every program chunk handed out has the exact
    form. A script moves at most one whole bank (out or in): a bank costs as
    much as all the rest of a script.

    The editor opcodes that open, close or idle a window (14, 15, 19) are
    left out; effEditGetRect only makes the editor component (no window, no
    display needed). */
class DispatcherFuzzHarness
{
public:
    DispatcherFuzzHarness();
    ~DispatcherFuzzHarness();

    /** Empty when every step kept the rules; otherwise what broke. */
    std::string run (const uint8_t* data, size_t size);

    /** Whether a script may move a bank: one in 256, picked by a hash of all
        its bytes. Not by a byte of the script: libFuzzer's mutations (runs of
        0xff inserted, bytes taken from comparisons) had made a first byte of
        0xff, the earlier mark, come up in a fifth of all scripts. */
    static bool isBankScript (const uint8_t* data, size_t size) noexcept;

    static constexpr int maxSteps = 64;
    static constexpr size_t bufferSize = 1024;
    static constexpr int maxFrames = 4096;
    /** Most blocks are at most this long (a host's usual sizes). */
    static constexpr int usualFrames = 256;

    /** Bytes the opcode may write into the host's buffer (texts with their
        zero byte; a pointer for the opcodes that hand one back). */
    static size_t writeLimit (int32_t opcode) noexcept;

private:
    std::string dispatchStep (ByteReader& in);
    std::string lifecycleStep (ByteReader& in);
    std::string ownPointerStep (ByteReader& in);
    std::string takeChunkPointer (int32_t index, intptr_t size, void* address);
    void reopen (ByteReader& in);
    std::string processStep (ByteReader& in);
    std::string parameterStep (ByteReader& in);
    std::string chunkStep (ByteReader& in);
    std::string checkRecord() const;
    vst::AEffect* record() const;

    std::unique_ptr<qvhost::PluginInstance> plugin;
    std::array<uint8_t, bufferSize> buffer {};
    std::array<uint8_t, bufferSize> before {};
    void* pointerSlot = nullptr;
    void* valueSlot = nullptr;
    std::vector<uint8_t> lastChunk;
    bool lastChunkIsBank = false;
    int banksLeft = 0;   // a whole bank costs as much as a script: at most one, in few scripts

    // What the plug-in handed out and must still keep.
    void* chunkPointer = nullptr;
    intptr_t chunkPointerSize = 0;
    void* rectPointer = nullptr;
    uint32_t noiseState = 1;

    /** A block's channel, kept from block to block: a fresh allocation per
        block (up to half a megabyte) cost a page fault per page under the
        sanitizer. The block takes the end of the storage, so a read or write
        past its last sample still runs off the allocation, where
        AddressSanitizer reports it. */
    struct Channel
    {
        std::vector<float> storage;

        float* last (size_t n, float fill)
        {
            if (storage.size() < n)
                storage.assign (n, 0.0f);
            float* start = storage.data() + (storage.size() - n);
            std::fill (start, start + n, fill);
            return start;
        }
    };

    Channel inLeft, inRight, outLeft, outRight;
    std::vector<float> inLeftBefore, inRightBefore;
};
