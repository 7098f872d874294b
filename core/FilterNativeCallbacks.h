#pragma once
#include "core/HostPosition.h"

/** The way back from a processor to whatever hosts it: each front door
    implements it (the VST 2.4 wrapper, the VST3 component, the CLAP
    instance, the LV2 instance), and tests may provide their own. */
class FilterNativeCallbacks
{
public:
    virtual ~FilterNativeCallbacks() = default;

    /** Fills the record from the host's time information; false when the host gives none. */
    virtual bool queryHostPosition (HostPosition& position) = 0;

    /** Sets the parameter on the processor, then tells the host so it can record automation. */
    virtual void reportParameterChange (int index, float value) = 0;

    /** A user gesture (a knob drag, a switch click) starts or ends. Every
        parameter reported in between is bracketed for the host, so it can
        record touch automation and undo the gesture as one step. Gestures
        may nest; the outermost end closes them. */
    virtual void beginParameterGesture() {}
    virtual void endParameterGesture() {}

    /** The user chose how delay-time changes sound (core/TimeModeText.h:
        0 jump, 1 fade, 2 glide); the processor holds the choice already. A
        door that shows the choice to its host as a parameter reports it as
        one gesture; one that does not has nothing to do. */
    virtual void reportTimeModeChoice (int /*mode*/) {}
};
