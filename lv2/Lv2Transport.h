#pragma once
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>
#include <cstdint>
#include "core/HostPosition.h"

/** The host's transport as the LV2 plug-in last heard of it: what the
    time:Position objects on the transport port said, carried forward by
    the frames run since. Hosts send a position when something changes
    (tempo, meter, a locate, start or stop), not on every block, and may
    send only the properties that changed; each property keeps its last
    value until a new one comes. Lives on the audio thread; nothing here
    allocates or blocks. */
class Lv2Transport
{
public:
    /** The URIDs the position objects are read with. */
    struct Urids
    {
        LV2_URID atomBlank = 0, atomObject = 0, atomFloat = 0, atomDouble = 0, atomInt = 0, atomLong = 0;
        LV2_URID timePosition = 0, timeFrame = 0, timeSpeed = 0, timeBar = 0, timeBarBeat = 0;
        LV2_URID timeBeatsPerBar = 0, timeBeatUnit = 0, timeBeatsPerMinute = 0;

        void map (const LV2_URID_Map& map) noexcept;
    };

    explicit Lv2Transport (const Urids& urids) noexcept : ids (urids) {}

    /** Takes in every time:Position object of an atom sequence, in order. */
    void readSequence (const LV2_Atom_Sequence* sequence) noexcept;

    /** Takes in one object; anything but a time:Position is passed over. */
    void readObject (const LV2_Atom_Object* object) noexcept;

    /** Moves the position on by a block that has been run. */
    void advance (uint32_t frames, double sampleRate) noexcept;

    /** The record the processor asks the host for: the last tempo the host
        gave (120 BPM until it gives one, as without any transport: a host
        with no tempo source sends positions without one), 4/4 without a
        meter, no SMPTE, playing while the speed is not 0. False until a
        position has arrived (the processor then assumes its defaults, as
        with a VST host that gives no time information). */
    bool toHostPosition (HostPosition& position, double sampleRate) const noexcept;

    bool hasPosition() const noexcept { return received; }

private:
    static bool readNumber (const LV2_Atom* atom, const Urids& ids, double& result) noexcept;

    const Urids& ids;
    bool received = false;

    static constexpr double tempoUntilGiven = 120.0;

    bool hasFrame = false, hasSpeed = false, hasMeter = false, hasBar = false;
    double frame = 0.0;
    double speed = 0.0;
    double beatsPerMinute = tempoUntilGiven;
    double beatsPerBar = 4.0;
    int32_t beatUnit = 4;
    int64_t bar = 0;
    double barBeat = 0.0;
};
