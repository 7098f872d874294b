#pragma once

#include "dsp/EngineControls.h"
#include "dsp/qComb.h"
#include "dsp/qDelay.h"
#include "dsp/qFilter2p.h"
#include "dsp/TimeChange.h"

#include <cstdint>

// The complete stereo delay: two independent lines (pre-delay, feedback comb,
// switchable low-pass -> high-pass -> band-pass chain), then a pan stage that
// mixes each line into both outputs. The engine holds no dry signal.
//
// update() sets everything from one EngineControls. The setters it calls
// are public too, and take the processor's normalised 0 ... 1 control values
// (the tempo in BPM); a switch is on only for exactly 1.0. Each setter reads
// the other settings as they stand when it runs, so the order of the calls
// matters: setDelayLeft uses the sync/dotted/triplet switches and tempo
// already set, setPreDelayLeft the ping-pong switch and the left delay time
// already set. Setters never clear a delay line or a filter history.
//
// The parts keep the settings, coefficients and delay memory; the running
// state of both lines (write position, feedback terms, filter histories)
// is kept side by side so the two lines are processed together.
class qDelaySyncCS : public qEffect
{
public:
    qDelaySyncCS();
    ~qDelaySyncCS() override;

    // One interleaved stereo frame (left, right) in place; `channels` is not
    // read. Bypassed: the frame is returned unchanged and nothing advances.
    float* processFrame (float* frame, int channels) override;

    // numFrames interleaved stereo frames (L0 R0 L1 R1 ...) in place; exactly
    // the same samples and state as numFrames calls of processFrame, at about
    // half the cost per frame (the running state stays in registers).
    float* processFrames (float* frames, int numFrames);

    // The same, with the input taken from one array per side (they may be
    // the same array) and the output written interleaved to `frames`, which
    // must not overlap the input. Bypassed: the input, interleaved.
    float* processFrames (const float* left, const float* right, float* frames, int numFrames);

    // Every setter below, in one fixed order: the sync, dotted and triplet
    // switches, the tempo and the ping-pong switch first, then the delay
    // times made from them, then the pre-delays (the left one in ping-pong
    // is half the left delay time). Every setter thus sees the controls of
    // this same update: one update leaves the engine where a further one
    // with the same controls changes nothing, and a change takes effect at
    // the first frame run after it.
    void update (const EngineControls& controls);

    // How delay-time changes sound (dsp/TimeChange.h). Jump, the default, is
    // the whole-sample read above and its samples never depend on the other
    // modes. In fade and glide the lines run frame by frame while a read
    // position or a gain is still on its way, and as above once all have
    // arrived. A new mode starts from where the lines read now.
    void setTimeMode (TimeMode mode) noexcept;
    TimeMode getTimeMode() const noexcept        { return timeMode; }

    // Stores the rate and hands it to all ten parts. Unusable rates are
    // ignored (see qEffect::setSampleRate).
    void setSampleRate (float newRate) override;

    // The length of the four delay lines (all four have the same), and the
    // length they need for the longest delay at a rate (see qDelay::lengthFor).
    int getLineLength() const noexcept           { return lines[0].preDelay.getLength(); }
    static int lineLengthFor (float rate) noexcept;

    // Memory for the four lines, zeroed; allocates, so it is made off the
    // audio thread and handed in with adoptLineMemory.
    struct LineMemory
    {
        qDelay::Ring rings[4];
    };

    static LineMemory makeLineMemory (int length);

    // The lines take the memory's rings (four of one length, or nothing is
    // done) and give theirs back in `memory`, for the caller to free. The
    // lines start silent: write position, fed-back terms and filter
    // histories are cleared with them. No allocation.
    void adoptLineMemory (LineMemory& memory) noexcept;

    // Forgets the signal: every delay line, the fed-back terms and the
    // filter histories back to silence, as after construction. Settings,
    // coefficients and the bypass flag stay. No allocation; the time is that
    // of zeroing the lines.
    void reset() noexcept;

    // v seconds; in ping-pong mode the left one takes half the left delay
    // time as it stands and the right one 0, whatever v is.
    void setPreDelayLeft (float v);
    void setPreDelayRight (float v);

    // v seconds, or in sync mode the note value syncDivisor (v) of a
    // four-beat bar at the tempo (x 1.5 dotted, else x 2/3 triplet).
    void setDelayLeft (float v);
    void setDelayRight (float v);

    // Unscaled; 1.0 repeats without decay. A gain beyond -1 ... 1 (which only
    // a damaged preset can hold) grows until the line is full of infinities
    // that nothing clears, so it is limited to that range; NaN counts as 0.
    void setFeedbackLeft (float g);
    void setFeedbackRight (float g);

    void setSyncAndTempo (float v, float bpm);
    void setDotted (float v);
    void setTriplet (float v);       // ignored while dotted is on
    void setPingPong (float v);
    void setFilterOnLeft (float v);
    void setFilterOnRight (float v);
    void setFilterLPLeft (float v);
    void setFilterLPRight (float v);
    void setFilterHPLeft (float v);
    void setFilterHPRight (float v);
    void setFilterBPLeft (float v);
    void setFilterBPRight (float v);

    // Low-pass to note (1 - v) * 127, high- and band-pass to note v * 127.
    // A value that is not finite counts as 0 (NaN would stay in the filter
    // history for good).
    void setFilterFreqLeft (float v);
    void setFilterFreqRight (float v);

    // Resonance v * 0.95 for all three filters of the line. v is kept to
    // 0 ... 1 (NaN counts as 0): beyond the top the filters turn unstable.
    void setFilterResLeft (float v);
    void setFilterResRight (float v);

    // Share of the line sent to the other side; a value that is not finite
    // counts as 0.
    void setPanLeft (float p);
    void setPanRight (float p);

    // Seconds a control value stands for as a delay time, given the sync
    // switches and tempo as they stand now (what setDelayLeft would store).
    float delayTimeFor (float v) const;

    float getDelayTimeLeft() const noexcept      { return lines[0].comb.getDelayTime(); }
    float getDelayTimeRight() const noexcept     { return lines[1].comb.getDelayTime(); }
    float getPreDelayTimeLeft() const noexcept   { return lines[0].preDelay.getDelayTime(); }
    float getPreDelayTimeRight() const noexcept  { return lines[1].preDelay.getDelayTime(); }
    float getFeedbackLeft() const noexcept       { return lines[0].comb.getFeedback(); }
    float getFeedbackRight() const noexcept      { return lines[1].comb.getFeedback(); }
    float getTempo() const noexcept              { return tempo; }
    bool isSynced() const noexcept               { return delaySync; }
    bool isDotted() const noexcept               { return delayDotted; }
    bool isTriplet() const noexcept              { return delayTriplet; }
    bool isPingPong() const noexcept             { return pingPong; }

private:
    static bool isOn (float v) noexcept          { return v == 1.0f; }
    void prepare() noexcept;

    // The frequency or resonance control value (as limited) the filters of
    // a line last formed their coefficients from at the current sample rate.
    struct ControlCache
    {
        float value = 0.0f;
        bool known = false;

        bool holds (float v) const noexcept;   // same bits, and known
        void remember (float v) noexcept;
    };

    // One delay line: its parts in chain order, its switches and its pan.
    struct Line
    {
        qDelay preDelay;
        qComb comb;
        qLP2p lowPass;
        qHP2p highPass;
        qBP2p bandPass;
        bool filterOn = false;
        bool kindOn[3] = {};            // low-pass, high-pass, band-pass
        float pan = 0.0f;
        ControlCache frequencyControl, resonanceControl;

        const qFilter2p& filter (int kind) const noexcept;
        qFilter2p& filter (int kind) noexcept;
        bool runs (int kind) const noexcept   { return filterOn && kindOn[kind]; }
    };

    // Each setter marks the run settings for preparing again only when what
    // they are made from has changed.
    void setTime (qDelay& line, float seconds) noexcept;
    void setSwitch (bool& field, float v) noexcept;
    void setFeedback (Line& line, float g) noexcept;
    void setFrequency (Line& line, float v) noexcept;
    void setResonance (Line& line, float v) noexcept;
    void setPan (Line& line, float p) noexcept;

    bool pingPong = false;
    bool delaySync = false;
    bool delayDotted = false;
    bool delayTriplet = false;
    float tempo = 120.0f;

    Line lines[2];                      // left, right

    // Lane 0 is the left line, lane 1 the right one; a pair of filter types
    // that follow each other in the chain takes lanes 2 and 3 as well.
    struct alignas (16) Lanes { float v[4]; };

    struct StageSettings
    {
        TwoPoleTerms<Lanes> terms;
        Lanes active;               // all-ones bits in lanes that run it
    };

    // Everything that stays fixed between setter calls. Only filter types
    // that at least one line runs take part, in chain order ("in use").
    struct Settings
    {
        StageSettings single[3];    // each type in use, lanes 0 and 1
        StageSettings pair;         // the first two in use, side by side
        int stageIndex[3];          // 0 low-pass, 1 high-pass, 2 band-pass
        int stagesInUse;
        bool linesDiffer;           // some type runs in one line only
        Lanes feedback;
        Lanes panOwn, panOther;     // see prepare()
        int distance[4];            // pre-delay L, R, comb L, R
        int length;                 // of every ring
    };

    // What the lines carry from frame to frame, by filter type.
    struct State
    {
        TwoPoleHistory<Lanes> history[3];
        Lanes feedbackSample;
        int writeIndex;             // shared: all four rings advance together
    };

    template <int Stages, bool Masked>
    void runOneFrame (float* frame) noexcept;

    // The runs read their input through `input` (see qDelaySyncCS.cpp) and
    // write the output frames interleaved to `frames`.
    template <typename Input>
    void run (const Input& input, float* frames, int numFrames) noexcept;

    // The filters and the pan over numFrames frames whose comb outputs
    // `lines` delivers: lines (count, body, first) runs the pre-delays and
    // the combs (the fed-back term included) and hands each frame's comb
    // outputs with the pan shares of that frame to body (n, x, own, other),
    // those of frame 0 to first (x, own, other).
    template <typename Lines>
    void runFilters (Lines&& lines, float* frames, int numFrames) noexcept;

    template <int Stages, bool Masked, typename Lines>
    void runSideBySide (Lines&& lines, float* frames, int numFrames) noexcept;

    template <int Stages, bool Masked, typename Lines>
    void runPipelined (Lines&& lines, float* frames, int numFrames) noexcept;

    // Fade and glide: whether a read position or a gain is still on its way
    // to the settings (a mode just chosen, a reset or a new rate first
    // settles them where the settings are).
    bool timeChanging() noexcept;

    template <typename Input>
    void runChanging (const Input& input, float* frames, int numFrames) noexcept;

    template <int Stages, bool Masked, typename Input>
    void runChangingFrames (const Input& input, float* frames, int numFrames) noexcept;

    // The lines of a run of two or more frames while a change is under way,
    // for runFilters: the readers and the gains are carried in registers
    // through the run and stored back at its end, to where the frame-by-frame
    // reads (runChangingFrames) would have left them.
    template <typename Input, typename Body, typename First>
    void runFadingLines (const Input& input, int count, Body&& body, First&& first) noexcept;

    template <typename Input, typename Body, typename First>
    void runGlidingLines (const Input& input, int count, Body&& body, First&& first) noexcept;

    void gainTargets (float (&targets)[6]) const noexcept;

private:
    Settings settings {};
    State state {};
    bool settingsDirty = true;
    bool untouched = true;             // nothing has run since construction or the last reset

    // Fade and glide: the four rings' read positions (in the order of
    // Settings::distance), feedback L R, pan own L R, pan other L R.
    TimeMode timeMode = TimeMode::jump;
    RingReader readers[4];
    GainFollower<6> gains;
    timechange::Rates timeRates = timechange::Rates::forSampleRate (44100.0f);
    bool timeSettlePending = true;
};
