#pragma once
#include <juce_events/juce_events.h>
#include <array>
#include "core/HostPosition.h"
#include "processor/ParameterTable.h"

class AudioFilterBase;
class AudioFilterEditor;

/** All the editor may ask of the processor: what to show (one consistent
    snapshot, the host position, a value), the size to open at and to
    remember, a user's value set through the host, the brackets of a gesture,
    and the change messages to follow. The processor implements it; the
    editor sees nothing else of it. */
class EditorLink
{
public:
    /** The host position and every parameter value of one moment. */
    struct Snapshot
    {
        HostPosition position;
        std::array<float, ParameterTable::numParameters> values {};
    };

    struct Size
    {
        int width, height;
    };

    /** Makes the processor's editor: the processor's contract side and this link. */
    using EditorFactory = AudioFilterEditor* (*) (AudioFilterBase& processor, EditorLink& link);

    virtual Snapshot getEditorSnapshot() = 0;
    virtual HostPosition getHostPositionSnapshot() = 0;
    virtual float getParameter (int index) = 0;

    virtual Size getEditorSize() const noexcept = 0;
    virtual void rememberEditorSize (int width, int height) noexcept = 0;

    /** A user's change: set, and passed to the host for its automation. */
    virtual void setFromEditor (int index, float value) = 0;
    virtual void beginEditorGesture() = 0;
    virtual void endEditorGesture() = 0;

    /** How delay-time changes sound (core/TimeModeText.h: 0 jump, 1 fade,
        2 glide), and the user's choice of it from the editor's menu. */
    virtual int getTimeMode() const noexcept = 0;
    virtual void chooseTimeMode (int mode) = 0;

    /** Sends a change message whenever what the editor shows may have changed. */
    virtual juce::ChangeBroadcaster& changeMessages() noexcept = 0;

protected:
    ~EditorLink() = default;
};
