#include "vst3/Vst3State.h"

#include <algorithm>
#include <string>

using namespace Steinberg;

bool Vst3State::readAll (IBStream& stream, std::vector<uint8_t>& bytes)
{
    // The host's counts are checked, never believed: a read that reports
    // more than it was asked for, a negative count, or bytes together with
    // a failure is a stream that cannot be trusted, and the state is refused.
    bytes.clear();
    uint8_t block[4096];

    for (;;)
    {
        int32 got = 0;
        const tresult result = stream.read (block, (int32) sizeof block, &got);

        if (got < 0 || got > (int32) sizeof block)
            return false;

        if (result != kResultOk)
        {
            // A stream that says "no more" with an error at its end (and
            // nothing read) has given all it holds.
            return got == 0 && ! bytes.empty();
        }

        if (got == 0)
            return true;

        if (bytes.size() + (size_t) got > maximumSize)
            return false;

        bytes.insert (bytes.end(), block, block + got);
    }
}

bool Vst3State::writeAll (IBStream& stream, const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*> (data);

    while (size > 0)
    {
        const int32 part = (int32) std::min<size_t> (size, 1u << 20);
        int32 written = 0;

        // A count beyond what was given would move past the data.
        if (stream.write (const_cast<uint8_t*> (p), part, &written) != kResultOk || written <= 0 || written > part)
            return false;

        p += written;
        size -= (size_t) written;
    }

    return true;
}
