#include "lv2/Lv2Transport.h"
#include <lv2/atom/util.h>
#include <lv2/time/time.h>
#include <cmath>

void Lv2Transport::Urids::map (const LV2_URID_Map& m) noexcept
{
    const auto id = [&m] (const char* uri) { return m.map (m.handle, uri); };
    atomBlank = id (LV2_ATOM__Blank);
    atomObject = id (LV2_ATOM__Object);
    atomFloat = id (LV2_ATOM__Float);
    atomDouble = id (LV2_ATOM__Double);
    atomInt = id (LV2_ATOM__Int);
    atomLong = id (LV2_ATOM__Long);
    timePosition = id (LV2_TIME__Position);
    timeFrame = id (LV2_TIME__frame);
    timeSpeed = id (LV2_TIME__speed);
    timeBar = id (LV2_TIME__bar);
    timeBarBeat = id (LV2_TIME__barBeat);
    timeBeatsPerBar = id (LV2_TIME__beatsPerBar);
    timeBeatUnit = id (LV2_TIME__beatUnit);
    timeBeatsPerMinute = id (LV2_TIME__beatsPerMinute);
}

bool Lv2Transport::readNumber (const LV2_Atom* atom, const Urids& ids, double& result) noexcept
{
    // Hosts differ in the number types they send (a float tempo, a long
    // frame, an int or a float meter): any of the four is taken.
    if (atom == nullptr)
        return false;

    if (atom->type == ids.atomFloat && atom->size >= sizeof (float))
        result = (double) reinterpret_cast<const LV2_Atom_Float*> (atom)->body;
    else if (atom->type == ids.atomDouble && atom->size >= sizeof (double))
        result = reinterpret_cast<const LV2_Atom_Double*> (atom)->body;
    else if (atom->type == ids.atomInt && atom->size >= sizeof (int32_t))
        result = (double) reinterpret_cast<const LV2_Atom_Int*> (atom)->body;
    else if (atom->type == ids.atomLong && atom->size >= sizeof (int64_t))
        result = (double) reinterpret_cast<const LV2_Atom_Long*> (atom)->body;
    else
        return false;

    return std::isfinite (result);
}

void Lv2Transport::readSequence (const LV2_Atom_Sequence* sequence) noexcept
{
    if (sequence == nullptr || sequence->atom.size < sizeof (LV2_Atom_Sequence_Body))
        return;

    LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
    {
        const LV2_Atom& body = event->body;

        if ((body.type == ids.atomObject || body.type == ids.atomBlank) && body.size >= sizeof (LV2_Atom_Object_Body))
            readObject (reinterpret_cast<const LV2_Atom_Object*> (&body));
    }
}

void Lv2Transport::readObject (const LV2_Atom_Object* object) noexcept
{
    if (object == nullptr || object->body.otype != ids.timePosition)
        return;

    const LV2_Atom *frameAtom = nullptr, *speedAtom = nullptr, *barAtom = nullptr, *barBeatAtom = nullptr;
    const LV2_Atom *beatsPerBarAtom = nullptr, *beatUnitAtom = nullptr, *tempoAtom = nullptr;

    LV2_ATOM_OBJECT_FOREACH (object, property)
    {
        const auto key = property->key;

        if (key == ids.timeFrame)                 frameAtom = &property->value;
        else if (key == ids.timeSpeed)            speedAtom = &property->value;
        else if (key == ids.timeBar)              barAtom = &property->value;
        else if (key == ids.timeBarBeat)          barBeatAtom = &property->value;
        else if (key == ids.timeBeatsPerBar)      beatsPerBarAtom = &property->value;
        else if (key == ids.timeBeatUnit)         beatUnitAtom = &property->value;
        else if (key == ids.timeBeatsPerMinute)   tempoAtom = &property->value;
    }

    double v = 0.0;
    received = true;

    if (readNumber (frameAtom, ids, v))
    {
        frame = v;
        hasFrame = true;
    }

    if (readNumber (speedAtom, ids, v))
    {
        speed = v;
        hasSpeed = true;
    }

    // A position without a tempo (or with none that makes sense) keeps the
    // last one: the music has not stopped having one.
    if (readNumber (tempoAtom, ids, v) && v > 0.0)
        beatsPerMinute = v;

    // The meter counts only when it makes sense (at least one beat to the
    // bar, a beat unit that is a note value).
    double perBar = beatsPerBar, unit = (double) beatUnit;
    const bool gotPerBar = readNumber (beatsPerBarAtom, ids, perBar);
    const bool gotUnit = readNumber (beatUnitAtom, ids, unit);

    if ((gotPerBar || gotUnit) && perBar >= 1.0 && perBar <= 1024.0 && unit >= 1.0 && unit <= 1024.0)
    {
        beatsPerBar = perBar;
        beatUnit = (int32_t) unit;
        hasMeter = true;
    }

    if (readNumber (barAtom, ids, v) && std::fabs (v) < 1.0e15)
    {
        bar = (int64_t) v;
        hasBar = true;
    }

    if (readNumber (barBeatAtom, ids, v))
        barBeat = v;
}

void Lv2Transport::advance (uint32_t frames, double sampleRate) noexcept
{
    if (! received || ! hasSpeed || speed == 0.0 || ! (sampleRate > 0.0))
        return;

    const double moved = (double) frames * speed;
    frame += moved;
    barBeat += moved * beatsPerMinute / (60.0 * sampleRate);

    // A whole bar at a time: a long block at a high tempo may cross more than one.
    if (barBeat >= beatsPerBar)
    {
        const double bars = std::floor (barBeat / beatsPerBar);
        barBeat -= bars * beatsPerBar;
        bar += (int64_t) bars;
    }
    else if (barBeat < 0.0)
    {
        const double bars = std::ceil (-barBeat / beatsPerBar);
        barBeat += bars * beatsPerBar;
        bar -= (int64_t) bars;
    }
}

bool Lv2Transport::toHostPosition (HostPosition& position, double sampleRate) const noexcept
{
    if (! received || ! (sampleRate > 0.0))
        return false;

    position.tempoBpm = beatsPerMinute;
    position.timeSigNumerator = hasMeter ? (int32_t) beatsPerBar : 4;
    position.timeSigDenominator = hasMeter ? beatUnit : 4;
    position.timeSeconds = hasFrame ? frame / sampleRate : 0.0;

    // Quarter notes from the bar count and the beat in the bar; the bar's
    // start likewise (a steady meter from the start is assumed, as the
    // position gives no history).
    const double quartersPerBeat = 4.0 / (double) (hasMeter ? beatUnit : 4);
    const double perBar = hasMeter ? beatsPerBar : 4.0;
    const double barStartBeats = hasBar ? (double) bar * perBar : 0.0;
    position.ppqPosition = (barStartBeats + barBeat) * quartersPerBeat;
    position.barStartPpq = barStartBeats * quartersPerBeat;

    position.smpteFrameRate = 99;
    position.smpteStartSeconds = 0.0;
    position.recording = false;
    position.playing = hasSpeed && speed != 0.0;
    return true;
}
