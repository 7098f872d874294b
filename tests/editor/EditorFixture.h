#pragma once
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <stdexcept>
#include <string>
#include "editor/DemoEditorComponent.h"
#include "vst2/JuceVSTWrapper.h"
#include "processor/DemoJuceFilter.h"
#include "tests/editor/TestHost.h"

namespace juce
{
    // Polls JUCE's message queue (and X connection) once; declared in no public header.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

/** The editor's children by component ID: the parameter identifier for
    knobs and switches (".synced" for the seven-step delay knobs), a name for
    the rest. EditorLayoutTest checks the creation order of all of them. */
using ChildId = const char*;

inline constexpr ChildId backgroundPanel    = "BackgroundPanel";
inline constexpr ChildId linkModePanel      = "LinkModePanel";
inline constexpr ChildId powerButton        = "fOnButton";
inline constexpr ChildId leftSelButton      = "fLeftSelButton";
inline constexpr ChildId rightSelButton     = "fRightSelButton";
inline constexpr ChildId stereoSelButton    = "fStereoSelButton";
inline constexpr ChildId stereoModeButton   = "fStereoModeButton";
inline constexpr ChildId linkModeButton     = "fLinkModeButton";
inline constexpr ChildId pingPongModeButton = "fPingPongModeButton";
inline constexpr ChildId delaySyncButton    = "fDelaySyncButton";
inline constexpr ChildId delayTripletButton = "fDelayTripletButton";
inline constexpr ChildId delayDotButton     = "fDelayDotButton";
inline constexpr ChildId filterOnButton     = "fFilterOnButton";
inline constexpr ChildId filterLPButton     = "fFilterLPButton";
inline constexpr ChildId filterHPButton     = "fFilterHPButton";
inline constexpr ChildId filterOnButtonB    = "fFilterOnButtonB";
inline constexpr ChildId filterLPButtonB    = "fFilterLPButtonB";
inline constexpr ChildId filterHPButtonB    = "fFilterHPButtonB";
inline constexpr ChildId delaySyncKnob      = "fDelayLeft.synced";
inline constexpr ChildId delayKnob          = "fDelayLeft";
inline constexpr ChildId delayDisplay       = "DelayDisplay";
inline constexpr ChildId feedbackKnob       = "fFeedbackLeft";
inline constexpr ChildId feedbackDisplay    = "FeedbackDisplay";
inline constexpr ChildId panKnob            = "fPanLeft";
inline constexpr ChildId panDisplay         = "PanDisplay";
inline constexpr ChildId frequencyKnob      = "fFilterFreqLeft";
inline constexpr ChildId frequencyDisplay   = "FrequencyDisplay";
inline constexpr ChildId resonanceKnob      = "fFilterResLeft";
inline constexpr ChildId resonanceDisplay   = "ResonanceDisplay";
inline constexpr ChildId dryWetKnob         = "fMixLeft";
inline constexpr ChildId dryWetDisplay      = "DryWetDisplay";
inline constexpr ChildId outputKnob         = "fOutputLeft";
inline constexpr ChildId outputDisplay      = "OutputDisplay";
inline constexpr ChildId delaySyncKnobB     = "fDelayRight.synced";
inline constexpr ChildId delayKnobB         = "fDelayRight";
inline constexpr ChildId delayDisplayB      = "DelayDisplayB";
inline constexpr ChildId feedbackKnobB      = "fFeedbackRight";
inline constexpr ChildId feedbackDisplayB   = "FeedbackDisplayB";
inline constexpr ChildId panKnobB           = "fPanRight";
inline constexpr ChildId panDisplayB        = "PanDisplayB";
inline constexpr ChildId frequencyKnobB     = "fFilterFreqRight";
inline constexpr ChildId frequencyDisplayB  = "FrequencyDisplayB";
inline constexpr ChildId resonanceKnobB     = "fFilterResRight";
inline constexpr ChildId resonanceDisplayB  = "ResonanceDisplayB";
inline constexpr ChildId dryWetKnobB        = "fMixRight";
inline constexpr ChildId dryWetDisplayB     = "DryWetDisplayB";
inline constexpr ChildId outputKnobB        = "fOutputRight";
inline constexpr ChildId outputDisplayB     = "OutputDisplayB";
inline constexpr ChildId delayArrow         = "DelayArrow";
inline constexpr ChildId delayArrowB        = "DelayArrowB";
inline constexpr ChildId panNeedle          = "PanNeedle";
inline constexpr ChildId panNeedleB         = "PanNeedleB";
inline constexpr ChildId lowPassShape       = "LowPassShape";
inline constexpr ChildId lowPassShapeB      = "LowPassShapeB";
inline constexpr ChildId highPassShape      = "HighPassShape";
inline constexpr ChildId highPassShapeB     = "HighPassShapeB";
inline constexpr ChildId feedbackIcon       = "FeedbackIcon";
inline constexpr ChildId feedbackIconB      = "FeedbackIconB";
inline constexpr ChildId outputIcon         = "OutputIcon";
inline constexpr ChildId outputIconB        = "OutputIconB";
inline constexpr ChildId dryWetIcon         = "DryWetIcon";
inline constexpr ChildId dryWetIconB        = "DryWetIconB";
inline constexpr ChildId tempoLabel         = "TempoLabel";
inline constexpr ChildId timeSigLabel       = "TimeSigLabel";
inline constexpr ChildId delayModeLabel     = "DelayModeLabel";
inline constexpr ChildId modeIndicator      = "ModeIndicator";
inline constexpr ChildId infoHotSpot        = "InfoHotSpot";
inline constexpr ChildId aboutPanel         = "AboutPanel";
inline constexpr ChildId versionLabel       = "VersionLabel";

constexpr int numChildren = 69;

/** A real processor inside a real VST wrapper with the recording test host,
    and the editor the processor creates for it. The test's thread is the
    JUCE message thread. */
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    vst::AEffect* effect()          { return wrapper->getAeffect(); }
    DemoJuceFilter& filter()        { return static_cast<DemoJuceFilter&> (wrapper->getProcessor()); }

    /** The processor's editor, created through the processor contract. */
    DemoEditorComponent& openEditor();
    void closeEditor();

    /** Runs every pending message (change messages, async slider updates,
        repaints) until the queue is empty. */
    static void pump();

    /** Pumps for a while so timers (the processor's change forwarding) fire. */
    static void pumpFor (int milliseconds);

    // Host-side operations, through the effect record as a host makes them.
    void hostSetsParameter (int index, float value)  { effect()->setParameter (effect(), index, value); }
    float parameter (int index)                      { return effect()->getParameter (effect(), index); }
    void hostSelectsProgram (int program);
    std::vector<char> hostGetsChunk (bool preset);
    void hostSetsChunk (std::vector<char> chunk, bool preset);
    /** One block of processReplacing, on the calling thread or on a thread of its own. */
    void hostProcessesBlock (bool onAudioThread = false);

    /** The child with this component ID, checked to be a T. */
    template <typename T>
    T& child (ChildId id)
    {
        auto* c = editor != nullptr ? editor->findChildWithID (id) : nullptr;

        if (c == nullptr)
            throw std::runtime_error (std::string ("no child ") + id);

        if (auto* t = dynamic_cast<T*> (c))
            return *t;

        throw std::runtime_error (std::string ("child ") + id + " has another class");
    }

    juce::String text (ChildId label)     { return child<juce::Label> (label).getText(); }
    double knob (ChildId id);             // a film strip's own value
    double button (ChildId id);           // a switch's own value
    bool visible (ChildId id)             { return child<juce::Component> (id).isVisible(); }

    std::unique_ptr<JuceVSTWrapper> wrapper;
    DemoEditorComponent* editor = nullptr;
};
