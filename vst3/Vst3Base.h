#pragma once
// The VST3 interface declarations this front door is written on, and the few
// helpers every part of it shares: interface-id comparison, reference
// counting, UTF-16 text for the host's fixed-size string buffers.
#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <atomic>
#include <cstring>
#include <string>

namespace vst3
{
    using namespace Steinberg;

    /** True when the id a caller asked for is this interface's. */
    inline bool isIid (const TUID asked, const TUID interfaceId) noexcept
    {
        return asked != nullptr && std::memcmp (asked, interfaceId, sizeof (TUID)) == 0;
    }

    /** Copies UTF-8 text into a host buffer of `capacity` UTF-16 units,
        zero-terminated, cut at a character boundary when it does not fit. */
    void copyToUtf16 (const char* utf8, char16* destination, size_t capacity) noexcept;

    /** Reads a zero-terminated UTF-16 text the host passed (at most maxUnits). */
    std::string utf16ToUtf8 (const char16* text, size_t maxUnits = 4096);

    /** A reference count starting at one (the creator's reference). */
    class RefCount
    {
    public:
        uint32 add() noexcept { return ++count; }
        uint32 remove() noexcept { return --count; }

    private:
        std::atomic<uint32> count { 1 };
    };
}
