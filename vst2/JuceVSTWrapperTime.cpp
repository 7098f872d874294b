// Time information: the host's VstTimeInfo as the processor's HostPosition.
#include "vst2/JuceVSTWrapper.h"

using namespace vst;

void JuceVSTWrapper::askForTimeInfo()
{
    // Every block passes here: a plain read first, the exchange only once.
    if (! timeInfoAsked.load (std::memory_order_relaxed) && ! timeInfoAsked.exchange (true))
        callHost (audioMasterCanDo, 0, 0, const_cast<char*> ("sendVstTimeInfo"));
}

bool JuceVSTWrapper::queryHostPosition (HostPosition& position)
{
    askForTimeInfo();

    constexpr intptr_t requested = kVstPpqPosValid | kVstTempoValid | kVstBarsValid
                                 | kVstTimeSigValid | kVstSmpteValid | kVstClockValid;
    static_assert (requested == 0xEE00, "time-info request mask");

    const auto* info = reinterpret_cast<const VstTimeInfo*> (callHost (audioMasterGetTime, 0, requested));
    return convertTimeInfo (info, position);
}

bool JuceVSTWrapper::convertTimeInfo (const VstTimeInfo* info, HostPosition& position) noexcept
{
    if (info == nullptr || ! (info->sampleRate > 0.0))
        return false;

    const int32_t flags = info->flags;
    position.tempoBpm = (flags & kVstTempoValid) != 0 ? info->tempo : 0.0;

    if ((flags & kVstTimeSigValid) != 0)
    {
        position.timeSigNumerator = info->timeSigNumerator;
        position.timeSigDenominator = info->timeSigDenominator;
    }
    else
    {
        position.timeSigNumerator = 4;
        position.timeSigDenominator = 4;
    }

    position.timeSeconds = info->samplePos / info->sampleRate;
    position.ppqPosition = (flags & kVstPpqPosValid) != 0 ? info->ppqPos : 0.0;
    position.barStartPpq = (flags & kVstBarsValid) != 0 ? info->barStartPos : 0.0;

    // Frames per second for the SMPTE codes 0..6; the film and high-rate codes
    // above 6 have no entry, and their SMPTE information is treated as absent.
    static constexpr double framesPerSecond[] = { 24.0, 25.0, 30.0, 30.0, 30.0, 30.0, 1.0 };
    const int32_t code = info->smpteFrameRate;

    if ((flags & kVstSmpteValid) != 0 && code >= 0 && code <= 6)
    {
        position.smpteFrameRate = code;
        position.smpteStartSeconds = info->smpteOffset / (80.0 * framesPerSecond[code]);
    }
    else
    {
        position.smpteFrameRate = 99;
        position.smpteStartSeconds = 0.0;
    }

    position.recording = (flags & kVstTransportRecording) != 0;
    position.playing = (flags & kVstTransportPlaying) != 0 || position.recording;
    return true;
}
